// JsonRecord: plain saved records to and from JSON text, leniently.
//
// A record lists its public fields once, in declaration order, through a static Fields:
//
//   struct ProfileRate {
//       bool IsRated = false;
//       int NumberShowRate = 0;
//       template <class V> static void Fields(V& v) {
//           v("IsRated", &ProfileRate::IsRated)("NumberShowRate", &ProfileRate::NumberShowRate);
//       }
//   };
//   std::string text = JsonRecord::Write(profile, "rate_data");   // {"IsRated":false,"NumberShowRate":0}
//   ProfileRate loaded;  auto r = JsonRecord::Read(text, loaded, "rate_data");
//
// Form: one object per record, members named as the fields and in field order; bool, int
// (int32), float, double, std::string, Vector3 ({"x","y","z"}), std::vector<E>, nested records
// and std::optional<Record> (a record or null, as list entries may be).
// Reading never rejects a record that is a JSON object: absent members keep the record's
// defaults, unknown members are ignored, and a member of the wrong JSON type (or out of
// range) keeps its default with a warning. Writing gives numbers in shortest round-trip form;
// a non-finite float cannot be held by JSON and is written as the field's default, with a
// warning. Warnings read "[VORN] |<source>| <json path>: <what>".
//
// The strict content reflection (engine/core/Reflection.h) rejects unknown members; saved
// data must instead survive old and new builds, hence this separate codec.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math/Vector.h"

namespace vorn {

using RecordJson = nlohmann::json;

// Where a value sits while it is read or written, for warnings; counts them.
class RecordContext {
public:
    explicit RecordContext(std::string_view source) : source_(source) {}
    void Push(std::string_view segment);
    void Push(size_t index);
    void Pop();
    void Warn(std::string_view what);
    int warnings() const { return warnings_; }
    const std::string& source() const { return source_; }

private:
    std::string source_;
    std::vector<size_t> marks_;
    std::string path_;
    int warnings_ = 0;
};

// Compact JSON text, written in the order values are given.
class RecordWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view name);
    void Null();
    void Bool(bool v);
    void Int(int64_t v);
    void Float(float v);
    void Double(double v);
    void String(std::string_view v);
    const std::string& text() const { return out_; }

private:
    void Separate();
    std::string out_;
    std::vector<bool> first_;  // per open container: no element written yet
    bool afterKey_ = false;
};

template <class T>
struct RecordCodec;

// Scalar codecs: Read returns false (value untouched, warning given) for a wrong type.
template <>
struct RecordCodec<bool> {
    static bool Read(const RecordJson& j, bool& v, RecordContext& ctx);
    static void Write(const bool& v, const bool&, RecordWriter& w, RecordContext&) { w.Bool(v); }
};

template <>
struct RecordCodec<int> {
    static bool Read(const RecordJson& j, int& v, RecordContext& ctx);
    static void Write(const int& v, const int&, RecordWriter& w, RecordContext&) { w.Int(v); }
};

template <>
struct RecordCodec<float> {
    static bool Read(const RecordJson& j, float& v, RecordContext& ctx);
    static void Write(const float& v, const float& fallback, RecordWriter& w, RecordContext& ctx);
};

template <>
struct RecordCodec<double> {
    static bool Read(const RecordJson& j, double& v, RecordContext& ctx);
    static void Write(const double& v, const double& fallback, RecordWriter& w, RecordContext& ctx);
};

template <>
struct RecordCodec<std::string> {
    static bool Read(const RecordJson& j, std::string& v, RecordContext& ctx);
    static void Write(const std::string& v, const std::string&, RecordWriter& w, RecordContext&) {
        w.String(v);
    }
};

template <>
struct RecordCodec<Vector3> {
    static bool Read(const RecordJson& j, Vector3& v, RecordContext& ctx);
    static void Write(const Vector3& v, const Vector3& fallback, RecordWriter& w, RecordContext& ctx);
};

namespace detail {

template <class T>
struct ReadFields {
    const RecordJson& j;
    T& value;
    RecordContext& ctx;
    template <class M>
    ReadFields& operator()(const char* name, M T::*member) {
        const auto it = j.find(name);
        if (it != j.end()) {
            ctx.Push(name);
            RecordCodec<M>::Read(*it, value.*member, ctx);
            ctx.Pop();
        }
        return *this;
    }
};

template <class T>
struct WriteFields {
    const T& value;
    const T& fallback;
    RecordWriter& w;
    RecordContext& ctx;
    template <class M>
    WriteFields& operator()(const char* name, M T::*member) {
        w.Key(name);
        ctx.Push(name);
        RecordCodec<M>::Write(value.*member, fallback.*member, w, ctx);
        ctx.Pop();
        return *this;
    }
};

template <class T>
concept HasFields = requires(ReadFields<T>& r) {
    T::Fields(r);
};

std::string_view JsonTypeName(const RecordJson& j);

}  // namespace detail

// A record: every listed field, in order.
template <class T>
requires detail::HasFields<T>
struct RecordCodec<T> {
    static bool Read(const RecordJson& j, T& v, RecordContext& ctx) {
        if (!j.is_object()) {
            ctx.Warn(std::string("expected an object, got ") + std::string(detail::JsonTypeName(j)) +
                     "; kept the default");
            return false;
        }
        detail::ReadFields<T> reader{j, v, ctx};
        T::Fields(reader);
        return true;
    }
    static void Write(const T& v, const T&, RecordWriter& w, RecordContext& ctx) {
        // Each field falls back to the record's own default, not to the enclosing one's.
        static const T defaults{};
        w.BeginObject();
        detail::WriteFields<T> writer{v, defaults, w, ctx};
        T::Fields(writer);
        w.EndObject();
    }
};

// A record or null.
template <class T>
struct RecordCodec<std::optional<T>> {
    static bool Read(const RecordJson& j, std::optional<T>& v, RecordContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return true;
        }
        T item{};
        if (!RecordCodec<T>::Read(j, item, ctx)) return false;
        v = std::move(item);
        return true;
    }
    static void Write(const std::optional<T>& v, const std::optional<T>&, RecordWriter& w,
                      RecordContext& ctx) {
        if (!v) {
            w.Null();
            return;
        }
        static const T defaults{};
        RecordCodec<T>::Write(*v, defaults, w, ctx);
    }
};

// A list is replaced as a whole; an entry of the wrong type becomes the entry type's default.
template <class E, class A>
struct RecordCodec<std::vector<E, A>> {
    static bool Read(const RecordJson& j, std::vector<E, A>& v, RecordContext& ctx) {
        if (j.is_null()) {
            // A list that was never created reads as an empty one.
            v.clear();
            return true;
        }
        if (!j.is_array()) {
            ctx.Warn(std::string("expected an array, got ") + std::string(detail::JsonTypeName(j)) +
                     "; kept the default");
            return false;
        }
        std::vector<E, A> items;
        items.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            E item{};
            ctx.Push(i);
            RecordCodec<E>::Read(j[i], item, ctx);
            ctx.Pop();
            items.push_back(std::move(item));
        }
        v = std::move(items);
        return true;
    }
    static void Write(const std::vector<E, A>& v, const std::vector<E, A>&, RecordWriter& w,
                      RecordContext& ctx) {
        static const E entryDefault{};
        w.BeginArray();
        for (size_t i = 0; i < v.size(); ++i) {
            ctx.Push(i);
            if constexpr (std::is_same_v<E, bool>) {
                const bool item = v[i];  // vector<bool> hands out proxies
                RecordCodec<bool>::Write(item, entryDefault, w, ctx);
            } else {
                RecordCodec<E>::Write(v[i], entryDefault, w, ctx);
            }
            ctx.Pop();
        }
        w.EndArray();
    }
};

class JsonRecord {
public:
    struct ReadResult {
        bool parsed = false;  // the text was a JSON object; false leaves the record untouched
        int warnings = 0;     // members that kept their defaults
        std::string error;    // why the text was not usable, when not parsed
    };

    template <class T>
    static std::string Write(const T& record, std::string_view source = "record") {
        RecordContext ctx(source);
        RecordWriter w;
        static const T defaults{};
        RecordCodec<T>::Write(record, defaults, w, ctx);
        return w.text();
    }

    // Reads `text` over `record` (which should hold the defaults).
    template <class T>
    static ReadResult Read(std::string_view text, T& record, std::string_view source = "record") {
        ReadResult result;
        RecordJson j;
        if (!Parse(text, j, result.error)) return result;
        if (!j.is_object()) {
            result.error = "not a JSON object but " + std::string(detail::JsonTypeName(j));
            return result;
        }
        RecordContext ctx(source);
        result.parsed = RecordCodec<T>::Read(j, record, ctx);
        result.warnings = ctx.warnings();
        return result;
    }

    // Parses one JSON document; on failure `error` says why.
    static bool Parse(std::string_view text, RecordJson& out, std::string& error);
};

}  // namespace vorn
