/*
 * Holds the non-template half of the record codec: the path that warnings quote, the JSON text
 * builder, the scalar and vector codecs, and parsing. On reading, codecs walk a parsed tree, and
 * members are wrapped in a Push and a Pop so that a warning names the right place; a mismatch
 * warns through the shared context and leaves the target as it was. On writing, values go straight
 * into text without a tree, so the order of calls on the writer is the order of the output. The
 * writer does not check nesting: a Begin needs its matching End, and a Key needs one value after
 * it.
 */
#include "framework/data/JsonRecord.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/text/Format.h"

namespace vorn {

// --- context ---

void RecordContext::Push(std::string_view segment) {
    // The mark is the length before the segment, so Pop can cut the path back whatever the segment
    // held. With path "/Items" the mark is 6; Push(2) gives "/Items/2" and Pop resizes to 6.
    marks_.push_back(path_.size());
    path_ += '/';
    // JSON pointer escapes, so a path names a member even when its name holds '/' or '~'.
    for (char c : segment) {
        // A member "a/b" appears as "/a~1b", while one really named "a~1b" appears as "/a~01b", so
        // the two stay apart.
        if (c == '~')
            path_ += "~0";
        else if (c == '/')
            path_ += "~1";
        else
            path_ += c;
    }
}

void RecordContext::Push(size_t index) {
    marks_.push_back(path_.size());
    path_ += '/';
    path_ += std::to_string(index);
}

void RecordContext::Pop() {
    // An unmatched Pop does nothing; back() on an empty vector would be undefined.
    if (marks_.empty()) return;
    path_.resize(marks_.back());
    marks_.pop_back();
}

// JsonRecord::Read returns this count, and a count above zero makes PlayerPrefsData keep a copy of
// the stored text, so a warning given while reading does more than log.
void RecordContext::Warn(std::string_view what) {
    ++warnings_;
    Log::Warning("[VORN] |" + source_ + "| " + (path_.empty() ? std::string("/") : path_) + ": " +
                 std::string(what));
}

// --- writer ---

void RecordWriter::Separate() {
    // Runs before a value or member name and adds the comma it needs. A value right after a key
    // takes none. For {"a":1,"b":2}, "a" clears the object's first flag, 1 only clears afterKey_,
    // and "b" finds the flag false and adds the comma.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

void RecordWriter::BeginObject() {
    // Must come before the push: the comma belongs to the enclosing container, so that container's
    // flag has to be the one tested.
    Separate();
    out_ += '{';
    first_.push_back(true);
}

void RecordWriter::EndObject() {
    out_ += '}';
    first_.pop_back();
}

void RecordWriter::BeginArray() {
    Separate();
    out_ += '[';
    first_.push_back(true);
}

void RecordWriter::EndArray() {
    out_ += ']';
    first_.pop_back();
}

void RecordWriter::Key(std::string_view name) {
    // String supplies the quotes, the escaping and the comma. afterKey_ is set only afterwards, or
    // String's own Separate would use it up and drop the comma before the name.
    String(name);
    out_ += ':';
    afterKey_ = true;
}

void RecordWriter::Null() {
    Separate();
    out_ += "null";
}

void RecordWriter::Bool(bool v) {
    Separate();
    out_ += v ? "true" : "false";
}

void RecordWriter::Int(int64_t v) {
    Separate();
    out_ += std::to_string(v);
}

void RecordWriter::Float(float v) {
    Separate();
    out_ += FormatFloat(v);
}

void RecordWriter::Double(double v) {
    Separate();
    out_ += FormatFloat(v);
}

void RecordWriter::String(std::string_view v) {
    Separate();
    // Invalid UTF-8 becomes U+FFFD rather than failing the whole record.
    out_ += RecordJson(std::string(v)).dump(-1, ' ', false, RecordJson::error_handler_t::replace);
}

// --- scalars ---

namespace detail {

// The names carry their article because they end up in messages such as "expected a number, got a
// string".
std::string_view JsonTypeName(const RecordJson& j) {
    switch (j.type()) {
        case RecordJson::value_t::null:
            return "null";
        case RecordJson::value_t::boolean:
            return "a boolean";
        case RecordJson::value_t::number_integer:
        case RecordJson::value_t::number_unsigned:
            return "an integer";
        case RecordJson::value_t::number_float:
            return "a number";
        case RecordJson::value_t::string:
            return "a string";
        case RecordJson::value_t::array:
            return "an array";
        case RecordJson::value_t::object:
            return "an object";
        default:
            return "an unusable value";
    }
}

}  // namespace detail

namespace {

// The result is always false, so a codec can warn and report failure in one return statement.
bool WrongType(const RecordJson& j, const char* expected, RecordContext& ctx) {
    ctx.Warn(std::string("expected ") + expected + ", got " + std::string(detail::JsonTypeName(j)) +
             "; kept the default");
    return false;
}

// A finite value for a float field, or a warning.
template <class F>
bool ReadFloating(const RecordJson& j, F& v, RecordContext& ctx) {
    if (!j.is_number()) return WrongType(j, "a number", ctx);
    const double d = j.get<double>();
    const F f = static_cast<F>(d);
    // Both forms are tested because 1e39 is finite as a double but infinite as a float. v is
    // assigned only after this, so a failed read keeps the default.
    if (!std::isfinite(d) || !std::isfinite(f)) {
        ctx.Warn("number out of range; kept the default");
        return false;
    }
    v = f;
    return true;
}

template <class F>
F FiniteOr(F v, F fallback, RecordContext& ctx) {
    if (std::isfinite(v)) return v;
    ctx.Warn("a non-finite number cannot be saved; wrote the default");
    // A record may itself declare a non-finite default; 0 is written then, which keeps the output
    // valid JSON.
    return std::isfinite(fallback) ? fallback : F(0);
}

}  // namespace

bool RecordCodec<bool>::Read(const RecordJson& j, bool& v, RecordContext& ctx) {
    // Strict: 0 and 1 are numbers here and leave the default in place.
    if (!j.is_boolean()) return WrongType(j, "a boolean", ctx);
    v = j.get<bool>();
    return true;
}

bool RecordCodec<int>::Read(const RecordJson& j, int& v, RecordContext& ctx) {
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    // Unsigned comes first because is_number_integer is also true for unsigned values, and one
    // above the int64_t range would come out wrong in the signed read. 3000000000 exceeds
    // 2147483647 and warns here.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) {
            ctx.Warn("integer out of range; kept the default");
            return false;
        }
        v = static_cast<int>(u);
        return true;
    }
    if (j.is_number_integer()) {
        const int64_t i = j.get<int64_t>();
        if (i < lo || i > hi) {
            ctx.Warn("integer out of range; kept the default");
            return false;
        }
        v = static_cast<int>(i);
        return true;
    }
    if (j.is_number_float()) {
        // 3.0 is an integer written by a float-minded writer; 3.5 is not.
        const double d = j.get<double>();
        // The range is checked before the cast, since converting a double that does not fit an int
        // is undefined. A whole number beyond it, such as 3e9, falls through to the wrong-type
        // warning.
        if (std::isfinite(d) && d == std::trunc(d) && d >= lo && d <= hi) {
            v = static_cast<int>(d);
            return true;
        }
    }
    return WrongType(j, "an integer", ctx);
}

bool RecordCodec<float>::Read(const RecordJson& j, float& v, RecordContext& ctx) {
    return ReadFloating(j, v, ctx);
}

void RecordCodec<float>::Write(const float& v, const float& fallback, RecordWriter& w, RecordContext& ctx) {
    w.Float(FiniteOr(v, fallback, ctx));
}

bool RecordCodec<double>::Read(const RecordJson& j, double& v, RecordContext& ctx) {
    return ReadFloating(j, v, ctx);
}

void RecordCodec<double>::Write(const double& v, const double& fallback, RecordWriter& w,
                                RecordContext& ctx) {
    w.Double(FiniteOr(v, fallback, ctx));
}

bool RecordCodec<std::string>::Read(const RecordJson& j, std::string& v, RecordContext& ctx) {
    // A string that was never set is written as null by some writers: same as its default.
    if (j.is_null()) return true;
    if (!j.is_string()) return WrongType(j, "a string", ctx);
    v = j.get<std::string>();
    return true;
}

// Parts are read independently: a missing one keeps its value silently, a bad one keeps it with a
// warning, and the read still returns true. {"x":1,"y":"a"} over (0, 5, 0) gives (1, 5, 0) and one
// warning.
bool RecordCodec<Vector3>::Read(const RecordJson& j, Vector3& v, RecordContext& ctx) {
    if (!j.is_object()) return WrongType(j, "an object", ctx);
    const char* names[3] = {"x", "y", "z"};
    float* parts[3] = {&v.x, &v.y, &v.z};
    for (int i = 0; i < 3; ++i) {
        const auto it = j.find(names[i]);
        if (it == j.end()) continue;
        ctx.Push(names[i]);
        ReadFloating(*it, *parts[i], ctx);
        ctx.Pop();
    }
    return true;
}

void RecordCodec<Vector3>::Write(const Vector3& v, const Vector3& fallback, RecordWriter& w,
                                 RecordContext& ctx) {
    const char* names[3] = {"x", "y", "z"};
    const float parts[3] = {v.x, v.y, v.z};
    const float defaults[3] = {fallback.x, fallback.y, fallback.z};
    w.BeginObject();
    for (int i = 0; i < 3; ++i) {
        w.Key(names[i]);
        ctx.Push(names[i]);
        // Each part has its own fallback, so a NaN in y leaves x and z as they are.
        w.Float(FiniteOr(parts[i], defaults[i], ctx));
        ctx.Pop();
    }
    w.EndObject();
}

// --- parsing ---

bool JsonRecord::Parse(std::string_view text, RecordJson& out, std::string& error) {
    // The library throws on malformed text; the exception ends here as a message. out is assigned
    // only once parsing has succeeded.
    try {
        out = RecordJson::parse(text.begin(), text.end());
        return true;
    } catch (const RecordJson::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace vorn
