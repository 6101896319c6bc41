// Instantiate: a deep copy of an object and its children. The root is named "<name>(Clone)";
// reflected fields are copied, and references into the copied hierarchy point at the copy.
// An active copy runs Awake and OnEnable before Instantiate returns.
#pragma once

#include "engine/core/GameObject.h"

namespace vorn {

GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Copies the component's object and returns the copy's matching component.
template <class T>
T* Instantiate(const T* original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr);

// Marks a root object (and its children) to survive scene loads.
void KeepAcrossLoads(Object* target);

// Live objects of the loaded scenes with a component T.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
template <class T>
T* FindObjectOfType(bool includeInactive = false);

namespace detail {
// Copy of `original` as a template (never live) or as a normal object, with the copy map.
GameObject* CloneHierarchy(const GameObject* original, Scene* scene, bool asTemplate,
                           std::unordered_map<const Object*, Object*>* map);
void SetTemplate(GameObject* root, bool isTemplate);
const std::vector<std::unique_ptr<GameObject>>& AllObjects();
// Copies the component's object and returns the copy of that very component (found through the
// copy map, so components that could not be copied shift nothing); null if it was not copied.
Component* InstantiateComponent(const Component* original, Transform* parent, const Vector3* position,
                                const Quaternion* rotation);
}  // namespace detail

template <class T>
T* Instantiate(const T* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    return static_cast<T*>(detail::InstantiateComponent(original, parent, &position, &rotation));
}

template <class T>
T* Instantiate(const T* original, Transform* parent) {
    return static_cast<T*>(detail::InstantiateComponent(original, parent, nullptr, nullptr));
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (const auto& go : detail::AllObjects()) {
        if (go->isTemplate() || (!includeInactive && !go->activeInHierarchy())) continue;
        for (const auto& c : go->components())
            if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    for (const auto& go : detail::AllObjects()) {
        if (go->isTemplate() || (!includeInactive && !go->activeInHierarchy())) continue;
        for (const auto& c : go->components())
            if (auto* t = detail::ComponentAs<T>(c.get())) return t;
    }
    return nullptr;
}

}  // namespace vorn
