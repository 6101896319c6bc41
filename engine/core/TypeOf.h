// TypeOf<T>(): the type table of T, built on first use (factory, hooks, fields from
// T::Reflect, inherited when T declares none). VORN_COMPONENT / VORN_ASSET register the name
// that content uses.
#pragma once

#include <string>
#include <typeinfo>

#include "engine/core/Script.h"
#include "engine/core/Reflection.h"

namespace vorn {

class Asset;
std::string DemangledName(const std::type_info& t);

template <class T>
TypeInfo& TypeOf() {
    static TypeInfo* info = [] {
        auto* i = new TypeInfo;  // lives as long as the program: type tables are never dropped
        i->name = DemangledName(typeid(T));
        i->isComponent = std::is_base_of_v<Component, T>;
        i->isAsset = std::is_base_of_v<Asset, T>;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            i->factory = []() -> Object* { return new T(); };
        i->engineHooks = EngineHooksOf<T>();
        // `void ValidateContent(LoadContext&) const`: called once the whole document is read,
        // at the component's JSON path; it fails the load with ctx.Fail.
        if constexpr (requires(const T& t, LoadContext& c) { t.ValidateContent(c); })
            i->validate = [](const Object* o, LoadContext& c) { static_cast<const T*>(o)->ValidateContent(c); };
        Reflector r(*i);
        T::Reflect(r);
        return i;
    }();
    return *info;
}

// Customisation point: higher layers overload it (found by argument-dependent lookup) to
// add their own per-type data at registration.
inline void OnTypeRegistered(const void*, TypeInfo&) {}

template <class T>
bool RegisterType(const char* name) {
    TypeInfo& info = TypeOf<T>();
    info.name = name;
    info.registered = true;
    OnTypeRegistered(static_cast<const T*>(nullptr), info);
    TypeRegistry::Add(&info);
    return true;
}

#define VORN_CONCAT_INNER(a, b) a##b
#define VORN_CONCAT(a, b) VORN_CONCAT_INNER(a, b)
// Registers a component or asset type under its class name (or an explicit name).
#define VORN_REGISTER_NAMED(T, NAME) \
    static const bool VORN_CONCAT(vorn_registered_, __COUNTER__) = ::vorn::RegisterType<T>(NAME);
#define VORN_COMPONENT(T) VORN_REGISTER_NAMED(T, #T)
#define VORN_ASSET(T) VORN_REGISTER_NAMED(T, #T)

}  // namespace vorn
