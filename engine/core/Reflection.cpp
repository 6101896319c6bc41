/*
 * Does the part of reflection that needs complete object types: turning JSON into live objects or
 * resources, writing references back as paths, and keeping the table of registered types. Errors
 * go through LoadContext::Fail, which throws with the file and the JSON path built up by the open
 * scopes, so reading stops at the first error.
 */
#include "engine/core/Reflection.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"

namespace vorn {

// Demangles the type name and drops a leading vorn::, so vorn::Spinner becomes Spinner; if
// demangling fails, the raw name is used.
std::string DemangledName(const std::type_info& t) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> p(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && p ? p.get() : t.name();
    if (name.rfind("vorn::", 0) == 0) name = name.substr(6);
    return name;
}

// Segments pools, 2 and tag give /pools/2/tag; at the root the path is empty.
std::string LoadContext::Path() const {
    std::string p;
    for (const auto& s : segments_) p += "/" + s;
    return p;
}

void LoadContext::Fail(const std::string& what) const { throw ContentError(file_, Path(), what); }

Object* LoadContext::LoadResource(std::string_view path) const { return Resources::LoadObject(path); }

Component* LoadContext::FindComponent(GameObject* go, bool (*match)(Object*)) {
    for (const auto& c : go->components())
        if (match(static_cast<Object*>(c.get()))) return c.get();
    return nullptr;
}

void ReadNumberArray(const Json& j, float* out, int n, LoadContext& ctx, const char* what) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) ctx.Fail(what);
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            // The index joins the path just for this failure, so the error names the element.
            LoadContext::Scope s(ctx, static_cast<size_t>(i));
            ctx.Fail("expected a number");
        }
        out[i] = j[i].get<float>();
    }
}

void Codec<Color>::Read(const Json& j, Color& v, LoadContext& ctx) {
    if (j.is_string()) {
        if (!Color::TryParseHtml(j.get<std::string>(), v)) ctx.Fail("unknown colour '" + j.get<std::string>() + "'");
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Fail("expected [r, g, b], [r, g, b, a] or \"#RRGGBB\"");
    // Alpha stays 1 when only three numbers are given.
    float f[4] = {0, 0, 0, 1};
    ReadNumberArray(j, f, static_cast<int>(j.size()), ctx, "expected a colour");
    v = Color(f[0], f[1], f[2], f[3]);
}

namespace detail {

// The JSON form decides where to look: an object must carry a resource path, while a plain text is
// a resource path if preferResource is set and a hierarchy path otherwise. When a component is
// wanted, the first match on the game object or prefab found is returned. Null gives null;
// whatever cannot be resolved fails.
Object* ResolveReference(const Json& j, LoadContext& ctx, bool (*isType)(Object*), bool (*matchComponent)(Object*),
                         bool preferResource) {
    if (j.is_null()) return nullptr;
    auto checkResource = [&](const std::string& path) -> Object* {
        Object* o = ctx.LoadResource(path);
        if (!o) ctx.Fail("no resource '" + path + "'");
        // A resource that is not a game object falls through to the plain type check.
        if (matchComponent) {
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                Component* c = LoadContext::FindComponent(go, matchComponent);
                if (!c) ctx.Fail("prefab '" + path + "' has no component of the expected type");
                return c;
            }
        }
        if (!isType(o)) ctx.Fail("resource '" + path + "' is not of the expected type");
        return o;
    };
    if (j.is_object()) {
        auto it = j.find("resource");
        if (it == j.end() || !it->is_string()) ctx.Fail("expected {\"resource\": path}, a path or null");
        return checkResource(it->get<std::string>());
    }
    if (!j.is_string()) ctx.Fail("expected a reference (a path, {\"resource\": path} or null)");
    const std::string path = j.get<std::string>();
    if (preferResource) return checkResource(path);
    GameObject* go = ctx.FindObject(path);
    if (!go) ctx.Fail("no object at path '" + path + "'");
    if (matchComponent) {
        Component* c = LoadContext::FindComponent(go, matchComponent);
        if (!c) ctx.Fail("object '" + path + "' has no component of the expected type");
        return c;
    }
    if (!isType(go)) ctx.Fail("object '" + path + "' is not of the expected type");
    return go;
}

// Walks up to the root, putting each parent's name in front, so the result reads Player/Body/Hand.
static std::string HierarchyPath(const GameObject* go) {
    std::string p = go->name();
    for (const Transform* t = go->transform()->parent(); t; t = t->parent()) p = t->name() + "/" + p;
    return p;
}

Json WriteReference(const Object* o) {
    if (!o) return nullptr;
    if (auto* go = dynamic_cast<const GameObject*>(o)) return HierarchyPath(go);
    // A component is written as its object's path; reading that back finds the first component of
    // the field's type there.
    if (auto* c = dynamic_cast<const Component*>(o)) return HierarchyPath(c->gameObject());
    if (auto* a = dynamic_cast<const Asset*>(o)) return Json{{"resource", a->name()}};
    return nullptr;
}

Value ValueFromJson(const Json& j, LoadContext& ctx) {
    if (j.is_null()) return {};
    if (j.is_boolean()) return j.get<bool>();
    // Tested before general numbers, so 3 becomes an int and 3.0 a float.
    if (j.is_number_integer()) return j.get<int>();
    if (j.is_number()) return j.get<float>();
    if (j.is_string()) return j.get<std::string>();
    if (j.is_object() && j.contains("object")) {
        Ref<Object> r;
        LoadContext::Scope s(ctx, "object");
        Object* o = ResolveReference(
            j["object"], ctx, [](Object*) { return true; }, nullptr, false);
        return Ref<Object>(o);
    }
    ctx.Fail("expected a bool, number, text or {\"object\": path}");
}

}  // namespace detail

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

namespace {
// A function-local static is built on first use, so types can be added during the static
// initialisation of other source files.
std::vector<TypeInfo*>& Types() {
    static std::vector<TypeInfo*> types;
    return types;
}
}  // namespace

TypeInfo* TypeRegistry::Find(std::string_view name) {
    for (TypeInfo* t : Types())
        if (t->name == name) return t;
    return nullptr;
}

void TypeRegistry::Add(TypeInfo* info) {
    for (TypeInfo* t : Types())
        if (t == info) return;
    Types().push_back(info);
}

std::vector<TypeInfo*> TypeRegistry::All() { return Types(); }

}  // namespace vorn
