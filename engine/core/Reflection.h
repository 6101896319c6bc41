// Reflection: each type registers its name, factory, fields and methods once. The same
// tables load content, copy objects in Instantiate, answer the automation driver's property
// reads and call methods by name (Invoke, content-wired events, animation events).
//
//   class Spinner : public Script {
//   public:
//       float speed = 90;
//       Ref<Transform> target;
//       static void Reflect(Reflector& r) {
//           Script::Reflect(r);          // base fields first
//           r.Field("speed", &Spinner::speed);
//           r.Field("target", &Spinner::target);
//           r.Method("Stop", &Spinner::Stop);
//       }
//   };
//   VORN_COMPONENT(Spinner)                     // in the .cpp
//
// Plain serialisable structs (inside lists of a component) have
//   static void Reflect(StructReflector<Pool>& r) { r.Field("tag", &Pool::tag); ... }
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/ContentError.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace vorn {

using Json = nlohmann::json;

class GameObject;
class Component;

// Argument of a method called by name.
using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

// Maps objects of a copied hierarchy to their copies (Instantiate).
struct Remap {
    // Objects outside the copied hierarchy are absent from the map and come back unchanged, so a
    // copied reference to them still points at the same object. With no map, everything maps to
    // itself.
    const std::unordered_map<const Object*, Object*>* map = nullptr;
    Object* Map(Object* o) const {
        if (!map || !o) return o;
        auto it = map->find(o);
        return it == map->end() ? o : it->second;
    }
};

// State while reading a document: file, JSON path, and how references resolve.
class LoadContext {
public:
    explicit LoadContext(std::string file) : file_(std::move(file)) {}
    virtual ~LoadContext() = default;

    const std::string& file() const { return file_; }
    std::string Path() const;
    // Throws instead of returning, so the code after a failed check can rely on the checked
    // condition without an else or a return.
    [[noreturn]] void Fail(const std::string& what) const;

    // A path of names from a root object of the same document ("Player/Body/Hand").
    virtual GameObject* FindObject(std::string_view path) const { return nullptr; }
    // Resource by path (prefab or asset record), or null.
    virtual Object* LoadResource(std::string_view path) const;
    // First component on `go` for which `match` (given the component as an Object) is true.
    static Component* FindComponent(GameObject* go, bool (*match)(Object*));

    // Adds one path segment for its lifetime. The destructor pops it, also when a failure unwinds
    // the stack, so scopes must be nested and the context must outlive them. The error text is
    // built before the unwinding and still holds the segment.
    struct Scope {
        Scope(LoadContext& c, std::string seg) : c_(c) { c_.segments_.push_back(std::move(seg)); }
        Scope(LoadContext& c, size_t index) : Scope(c, std::to_string(index)) {}
        ~Scope() { c_.segments_.pop_back(); }
        LoadContext& c_;
    };

private:
    std::string file_;
    std::vector<std::string> segments_;
};

// ---- codecs: read from JSON, write to JSON, copy with remapping -------------------------

template <class T, class Enable = void>
struct Codec;  // undefined: a field type without a codec does not compile

// Fills out[0] to out[n-1] from a JSON array of exactly n numbers; the caller's buffer must have
// room for them. The last argument is the error text for a value that is not an array or has
// another length.
void ReadNumberArray(const Json& j, float* out, int n, LoadContext& ctx, const char* what);

template <>
struct Codec<bool> {
    static void Read(const Json& j, bool& v, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.Fail("expected true or false");
        v = j.get<bool>();
    }
    static Json Write(const bool& v) { return v; }
    static void Copy(const bool& s, bool& d, const Remap&) { d = s; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        using L = std::numeric_limits<T>;
        // The JSON parser stores integers without a minus sign as unsigned, so 300 takes this
        // branch; for a uint8_t it exceeds 255 and fails.
        if (j.is_number_unsigned()) {
            const uint64_t u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(L::max())) ctx.Fail("integer out of range");
            v = static_cast<T>(u);
        } else if (j.is_number_integer()) {
            const int64_t i = j.get<int64_t>();
            // The upper bound is tested only when i is positive, because a negative value cast to
            // uint64_t would become huge and be refused. For unsigned types, -1 fails on the
            // second test.
            if ((L::is_signed && i < static_cast<int64_t>(L::min())) || (!L::is_signed && i < 0) ||
                (i > 0 && static_cast<uint64_t>(i) > static_cast<uint64_t>(L::max())))
                ctx.Fail("integer out of range");
            v = static_cast<T>(i);
        } else if (j.is_number_float()) {
            // A whole float (3.0) is accepted when it fits.
            const double d = j.get<double>();
            if (!(d >= static_cast<double>(L::min()) && d <= static_cast<double>(L::max())) || d != static_cast<double>(static_cast<int64_t>(d)))
                ctx.Fail("expected an integer");
            v = static_cast<T>(d);
        } else {
            ctx.Fail("expected an integer");
        }
    }
    static Json Write(const T& v) { return v; }
    static void Copy(const T& s, T& d, const Remap&) { d = s; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        if (!j.is_number()) ctx.Fail("expected a number");
        v = j.get<T>();
    }
    static Json Write(const T& v) { return v; }
    static void Copy(const T& s, T& d, const Remap&) { d = s; }
};

template <>
struct Codec<std::string> {
    static void Read(const Json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) ctx.Fail("expected a text");
        v = j.get<std::string>();
    }
    static Json Write(const std::string& v) { return v; }
    static void Copy(const std::string& s, std::string& d, const Remap&) { d = s; }
};

// Vectors are arrays in x, y, z, w order with an exact length, so [1, 2, 3] fails for a Vector2.
// The numbers go through a local buffer, so a failure leaves the field as it was.
template <>
struct Codec<Vector2> {
    static void Read(const Json& j, Vector2& v, LoadContext& ctx) {
        float f[2];
        ReadNumberArray(j, f, 2, ctx, "expected [x, y]");
        v = Vector2(f[0], f[1]);
    }
    static Json Write(const Vector2& v) { return Json::array({v.x, v.y}); }
    static void Copy(const Vector2& s, Vector2& d, const Remap&) { d = s; }
};

template <>
struct Codec<Vector3> {
    static void Read(const Json& j, Vector3& v, LoadContext& ctx) {
        float f[3];
        ReadNumberArray(j, f, 3, ctx, "expected [x, y, z]");
        v = Vector3(f[0], f[1], f[2]);
    }
    static Json Write(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }
    static void Copy(const Vector3& s, Vector3& d, const Remap&) { d = s; }
};

template <>
struct Codec<Vector4> {
    static void Read(const Json& j, Vector4& v, LoadContext& ctx) {
        float f[4];
        ReadNumberArray(j, f, 4, ctx, "expected [x, y, z, w]");
        v = Vector4(f[0], f[1], f[2], f[3]);
    }
    static Json Write(const Vector4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
    static void Copy(const Vector4& s, Vector4& d, const Remap&) { d = s; }
};

// Rotations are authored as Euler angles in degrees.
template <>
struct Codec<Quaternion> {
    static void Read(const Json& j, Quaternion& v, LoadContext& ctx) {
        float f[3];
        ReadNumberArray(j, f, 3, ctx, "expected Euler angles [x, y, z]");
        v = Quaternion::Euler(f[0], f[1], f[2]);
    }
    // Goes back through Euler angles, so the numbers may differ from the authored ones while
    // describing the same rotation.
    static Json Write(const Quaternion& v) {
        Vector3 e = v.eulerAngles();
        return Json::array({e.x, e.y, e.z});
    }
    static void Copy(const Quaternion& s, Quaternion& d, const Remap&) { d = s; }
};

// Colours: [r, g, b], [r, g, b, a] in 0..1, or "#RRGGBB[AA]" / a colour name.
template <>
struct Codec<Color> {
    static void Read(const Json& j, Color& v, LoadContext& ctx);
    static Json Write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
    static void Copy(const Color& s, Color& d, const Remap&) { d = s; }
};

// Enumerations: an integer, or a name when the enum has an EnumNames specialisation
// (VORN_ENUM_NAMES at global scope, with the enum's qualified name).
template <class E>
struct EnumNames {
    static constexpr bool available = false;
};
// Specialises EnumNames for E from a list of name and value pairs. It must be expanded before the
// codec or a field of type E is first instantiated, since a specialisation that comes later is
// ill-formed. One value may have several names: reading accepts each of them, writing uses the
// first.
#define VORN_ENUM_NAMES(E, ...)                                                        \
    template <>                                                                        \
    struct vorn::EnumNames<E> {                                                        \
        static constexpr bool available = true;                                        \
        static const std::vector<std::pair<const char*, E>>& List() {                  \
            static const std::vector<std::pair<const char*, E>> list{__VA_ARGS__};     \
            return list;                                                               \
        }                                                                              \
    };

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const Json& j, E& v, LoadContext& ctx) {
        // Integers work for every enum, with or without names.
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int64_t>());
            return;
        }
        if constexpr (EnumNames<E>::available) {
            if (j.is_string()) {
                for (auto& [n, e] : EnumNames<E>::List())
                    if (j.get<std::string>() == n) {
                        v = e;
                        return;
                    }
                ctx.Fail("unknown value '" + j.get<std::string>() + "'");
            }
        }
        ctx.Fail("expected an enumeration value");
    }
    // A named value is written as its first listed name and any other as its number; both forms
    // can be read back.
    static Json Write(const E& v) {
        if constexpr (EnumNames<E>::available) {
            for (auto& [n, e] : EnumNames<E>::List())
                if (e == v) return n;
        }
        return static_cast<int64_t>(v);
    }
    static void Copy(const E& s, E& d, const Remap&) { d = s; }
};

template <class T>
struct Codec<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail("expected a list");
        // Clearing first makes resize build fresh elements; without it, struct elements would keep
        // old values for members the content leaves out.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope s(ctx, i);
            Codec<T>::Read(j[i], v[i], ctx);
        }
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(Codec<T>::Write(e));
        return a;
    }
    // Copies element by element instead of assigning the whole vector, so that references inside
    // the elements are remapped too.
    static void Copy(const std::vector<T>& s, std::vector<T>& d, const Remap& r) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) Codec<T>::Copy(s[i], d[i], r);
    }
};

template <class T>
struct Codec<std::map<std::string, T>> {
    static void Read(const Json& j, std::map<std::string, T>& v, LoadContext& ctx) {
        if (!j.is_object()) ctx.Fail("expected an object");
        v.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadContext::Scope s(ctx, it.key());
            Codec<T>::Read(it.value(), v[it.key()], ctx);
        }
    }
    static Json Write(const std::map<std::string, T>& v) {
        Json o = Json::object();
        for (const auto& [k, e] : v) o[k] = Codec<T>::Write(e);
        return o;
    }
    static void Copy(const std::map<std::string, T>& s, std::map<std::string, T>& d, const Remap& r) {
        // Keys the source does not have must go, so the target is emptied first.
        d.clear();
        for (const auto& [k, e] : s) Codec<T>::Copy(e, d[k], r);
    }
};

// Object references. In a document: a path of names ("Player/Body"), or
// {"resource": "Effects/Smoke"} for a prefab or asset record; null for none.
// For asset types a plain text is the resource path.
namespace detail {
// The type tests come in as plain function pointers, so one compiled function serves every Ref<T>;
// matchComponent is null when T is not a component.
Object* ResolveReference(const Json& j, LoadContext& ctx, bool (*isType)(Object*), bool (*matchComponent)(Object*),
                         bool preferResource);
Json WriteReference(const Object* o);
}  // namespace detail

// An incomplete base is enough for std::is_base_of; T itself must be complete where the codec
// below is instantiated.
class Asset;

template <class T>
struct Codec<Ref<T>> {
    static void Read(const Json& j, Ref<T>& v, LoadContext& ctx) {
        // Stays null unless T is Component or derives from it; then the components of the
        // referenced object are searched instead of testing the object itself.
        bool (*matchComponent)(Object*) = nullptr;
        if constexpr (std::is_base_of_v<Component, T>)
            matchComponent = [](Object* c) { return dynamic_cast<T*>(c) != nullptr; };
        Object* o = detail::ResolveReference(
            j, ctx, [](Object* x) { return dynamic_cast<T*>(x) != nullptr; }, matchComponent,
            std::is_base_of_v<Asset, T>);
        v = dynamic_cast<T*>(o);
    }
    static Json Write(const Ref<T>& v) { return detail::WriteReference(v.get()); }
    // A destroyed target reads as null through get, so the copy holds null; otherwise the mapped
    // object is stored.
    static void Copy(const Ref<T>& s, Ref<T>& d, const Remap& r) {
        d = dynamic_cast<T*>(r.Map(s.get()));
    }
};

// ---- type tables ---------------------------------------------------------------------------

// What a field holds, for tools that edit fields by hand (the debug inspector): the JSON form
// alone cannot tell a colour from a 4-vector.
enum class FieldKind : uint8_t { Other, Bool, Integer, Float, Text, Vector2, Vector3, Vector4, Rotation, Color, Enum, Reference, List };

namespace detail {
// Ref and the list types have template arguments, so std::is_same against one type cannot
// recognise them; these traits match them by partial specialisation.
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};
template <class T>
struct IsList<std::map<std::string, T>> : std::true_type {};

// Picks the kind at compile time; the first matching branch wins. Bool must come before the
// integral test, because std::is_integral is true for bool as well. String-keyed maps count as
// List, and plain structs end as Other.
template <class F>
constexpr FieldKind KindOf() {
    if constexpr (std::is_same_v<F, bool>) return FieldKind::Bool;
    else if constexpr (std::is_enum_v<F>) return FieldKind::Enum;
    else if constexpr (std::is_integral_v<F>) return FieldKind::Integer;
    else if constexpr (std::is_floating_point_v<F>) return FieldKind::Float;
    else if constexpr (std::is_same_v<F, std::string>) return FieldKind::Text;
    else if constexpr (std::is_same_v<F, Vector2>) return FieldKind::Vector2;
    else if constexpr (std::is_same_v<F, Vector3>) return FieldKind::Vector3;
    else if constexpr (std::is_same_v<F, Vector4>) return FieldKind::Vector4;
    else if constexpr (std::is_same_v<F, Quaternion>) return FieldKind::Rotation;
    else if constexpr (std::is_same_v<F, Color>) return FieldKind::Color;
    else if constexpr (IsRef<F>::value) return FieldKind::Reference;
    else if constexpr (IsList<F>::value) return FieldKind::List;
    else return FieldKind::Other;
}
}  // namespace detail

// One field with its type erased. The functions take an Object and cast it, without a run-time
// check, to the class that holds the field, so they must be called only with objects of that class
// or of one derived from it.
struct FieldInfo {
    std::string name;
    std::function<void(const Json&, Object*, LoadContext&)> read;
    std::function<Json(const Object*)> write;
    std::function<void(const Object*, Object*, const Remap&)> copy;
    FieldKind kind = FieldKind::Other;
    std::vector<std::string> choices;  // an enumeration's value names, when it has them
};

struct MethodInfo {
    std::string name;
    // Methods take at most one argument; one without parameters ignores the Value it is given.
    std::function<void(Object*, const Value&)> invoke;
};

struct TypeInfo {
    std::string name;
    bool registered = false;
    bool isComponent = false;
    bool isAsset = false;
    Object* (*factory)() = nullptr;  // null for abstract types
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    uint32_t engineHooks = 0;  // which Script hooks the type overrides
    uint32_t userFlags = 0;    // set by higher layers at registration (the tick scheduler's masks)
    // Checks across fields and components once a document is read (ValidateContent).
    void (*validate)(const Object*, LoadContext&) = nullptr;

    // The pointer leads into the fields vector, so registering another field may invalidate it;
    // null when the name is unknown.
    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
};

namespace detail {
// A content-authored fixed argument.
Value ValueFromJson(const Json& j, LoadContext& ctx);

// Converts a Value to the parameter type of a method. A value of the wrong kind does not fail but
// gives a default: empty text, zero or null. Bools and numbers convert to each other, so for an
// int parameter true gives 1 and 2.7 gives 2.
template <class A>
A FromValue(const Value& v) {
    if constexpr (std::is_same_v<A, std::string>) {
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        return {};
    } else if constexpr (std::is_arithmetic_v<A>) {
        if (auto* b = std::get_if<bool>(&v)) return static_cast<A>(*b);
        if (auto* i = std::get_if<int>(&v)) return static_cast<A>(*i);
        if (auto* f = std::get_if<float>(&v)) return static_cast<A>(*f);
        return A{};
    } else if constexpr (std::is_enum_v<A>) {
        if (auto* i = std::get_if<int>(&v)) return static_cast<A>(*i);
        return A{};
    } else if constexpr (std::is_pointer_v<A>) {
        if (auto* r = std::get_if<Ref<Object>>(&v)) return dynamic_cast<A>(r->get());
        return nullptr;
    } else {
        // The condition depends on A, so the assertion fires only when a method with an
        // unsupported parameter type is registered; a plain false could be rejected even without
        // one.
        static_assert(sizeof(A) == 0, "unsupported method argument type");
    }
}
}  // namespace detail

// Fills a TypeInfo while a type's Reflect runs. Calls return the Reflector, so registrations can
// be chained. A name registered again replaces the earlier entry, so a derived class that calls
// its base's Reflect first can then override a base field or method.
class Reflector {
public:
    explicit Reflector(TypeInfo& info) : info_(info) {}

    // C is deduced from the member pointer: naming an inherited member through a derived class
    // gives the base that declares it, so the casts in the closures still reach the right
    // subobject.
    template <class C, class F>
    Reflector& Field(std::string name, F C::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.kind = detail::KindOf<F>();
        if constexpr (std::is_enum_v<F>) {
            // List exists only when available is true, so this has to be a constexpr if: a plain
            // if would not compile for an enum without names.
            if constexpr (EnumNames<F>::available)
                for (const auto& [n, e] : EnumNames<F>::List()) f.choices.emplace_back(n);
        }
        f.read = [member](const Json& j, Object* o, LoadContext& ctx) {
            Codec<F>::Read(j, static_cast<C*>(o)->*member, ctx);
        };
        f.write = [member](const Object* o) { return Codec<F>::Write(static_cast<const C*>(o)->*member); };
        f.copy = [member](const Object* s, Object* d, const Remap& r) {
            Codec<F>::Copy(static_cast<const C*>(s)->*member, static_cast<C*>(d)->*member, r);
        };
        Replace(info_.fields, std::move(f));
        return *this;
    }

    template <class C>
    Reflector& Method(std::string name, void (C::*fn)()) {
        Replace(info_.methods, MethodInfo{std::move(name), [fn](Object* o, const Value&) { (static_cast<C*>(o)->*fn)(); }});
        return *this;
    }
    // Const and reference are stripped from the parameter type, so a method taking const
    // std::string& gets a converted std::string that lives until the call ends.
    template <class C, class A>
    Reflector& Method(std::string name, void (C::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        Replace(info_.methods, MethodInfo{std::move(name), [fn](Object* o, const Value& v) {
                                              (static_cast<C*>(o)->*fn)(detail::FromValue<Arg>(v));
                                          }});
        return *this;
    }

    TypeInfo& info() { return info_; }

private:
    // A replaced entry keeps its position, so the order stays that of first registration.
    // Registering speed, target and then speed again leaves two entries, with the newer speed in
    // first place.
    template <class I>
    static void Replace(std::vector<I>& list, I item) {
        for (auto& e : list)
            if (e.name == item.name) {
                e = std::move(item);
                return;
            }
        list.push_back(std::move(item));
    }
    TypeInfo& info_;
};

// Fields of plain structs stored by value inside components.
template <class S>
class StructReflector {
public:
    // The counterpart of FieldInfo for structs that are not Objects: the functions take S
    // directly, so no cast is needed.
    struct Entry {
        std::string name;
        std::function<void(const Json&, S&, LoadContext&)> read;
        std::function<Json(const S&)> write;
        std::function<void(const S&, S&, const Remap&)> copy;
    };
    template <class F>
    StructReflector& Field(std::string name, F S::*member) {
        entries.push_back({std::move(name),
                           [member](const Json& j, S& s, LoadContext& c) { Codec<F>::Read(j, s.*member, c); },
                           [member](const S& s) { return Codec<F>::Write(s.*member); },
                           [member](const S& a, S& b, const Remap& r) { Codec<F>::Copy(a.*member, b.*member, r); }});
        return *this;
    }
    std::vector<Entry> entries;
};

// True for types with a static Reflect that accepts a StructReflector, and selects the struct
// codec below. A component's Reflect takes a Reflector and so does not match.
template <class S>
concept ReflectedStruct = requires(StructReflector<S>& r) { S::Reflect(r); };

// Builds the table for S on the first call and shares it afterwards, so a struct needs no
// registration of its own.
template <class S>
const StructReflector<S>& StructFields() {
    static const StructReflector<S> fields = [] {
        StructReflector<S> r;
        S::Reflect(r);
        return r;
    }();
    return fields;
}

// Struct fields: absent members keep their defaults; unknown members are an error in content.
template <ReflectedStruct S>
struct Codec<S> {
    // Looping over the JSON members, not over the table, is what leaves absent fields untouched
    // and lets a misspelt one be reported under its own path, such as /pools/0/tga.
    static void Read(const Json& j, S& v, LoadContext& ctx) {
        if (!j.is_object()) ctx.Fail("expected an object");
        const auto& f = StructFields<S>();
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadContext::Scope s(ctx, it.key());
            bool known = false;
            for (const auto& e : f.entries)
                if (e.name == it.key()) {
                    e.read(it.value(), v, ctx);
                    known = true;
                    break;
                }
            if (!known) ctx.Fail("unknown field '" + it.key() + "'");
        }
    }
    static Json Write(const S& v) {
        Json o = Json::object();
        for (const auto& e : StructFields<S>().entries) o[e.name] = e.write(v);
        return o;
    }
    // Only registered fields are copied; other members of the target keep what they had.
    static void Copy(const S& s, S& d, const Remap& r) {
        for (const auto& e : StructFields<S>().entries) e.copy(s, d, r);
    }
};

// ---- registry ------------------------------------------------------------------------------

class TypeRegistry {
public:
    // Searches by exact name and gives null when no type has it. With equal names, the type added
    // first is returned.
    static TypeInfo* Find(std::string_view name);
    // Stores the pointer, not a copy, so the TypeInfo must live as long as lookups may return it.
    // Adding the same one twice leaves one entry.
    static void Add(TypeInfo* info);
    // Returns a copy of the list in order of addition, so a caller may loop over it while types
    // are being added.
    static std::vector<TypeInfo*> All();
};

}  // namespace vorn
