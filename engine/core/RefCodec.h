// Reading object references from content, once Component and GameObject are complete.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"

namespace vorn {

template <class T>
void Codec<Ref<T>>::Read(const Json& j, Ref<T>& v, LoadContext& ctx) {
    bool (*matchComponent)(Component*) = nullptr;
    if constexpr (std::is_base_of_v<Component, T>)
        matchComponent = [](Component* c) { return dynamic_cast<T*>(c) != nullptr; };
    Object* o = detail::ResolveReference(
        j, ctx, [](Object* x) { return dynamic_cast<T*>(x) != nullptr; }, matchComponent,
        std::is_base_of_v<Asset, T>);
    v = dynamic_cast<T*>(o);
}

}  // namespace vorn
