// GameObject: a named node of the scene with a Transform and components.
//   GameObject* go = GameObject::Create("Door");
//   auto* door = go->AddComponent<Door>();        // Awake + OnEnable run here
//   go->SetActive(false);                          // OnDisable, routines stop
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Script.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeOf.h"

namespace vorn {

class GameObject final : public Object {
public:
    // A new active object at the origin in the active scene (or under `parent`).
    static GameObject* Create(std::string name = "New Game Object", Transform* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) {
        name_ = std::move(name);
        if (transform_ && transform_->parent_) transform_->parent_->HierarchyChanged();
    }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    // A prefab template: never awake, never ticked, only copied.
    bool isTemplate() const { return template_; }

    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
        static_assert(!std::is_same_v<T, Transform>, "every object already has a Transform");
        TypeInfo& info = TypeOf<T>();
        return static_cast<T*>(AddComponentInternal(std::unique_ptr<Component>(new T()), info));
    }
    // By registered type (content, tools). Null and an error line for unknown or abstract types.
    Component* AddComponent(const TypeInfo& type);

    // The first component in list order that is a T (T may be a base class or an interface).
    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_same_v<T, Transform>) return transform_;  // always the first
        for (const auto& c : components_)
            if (auto* t = detail::ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls a registered method by name on every component that has it. Returns whether any had it.
    bool SendMessage(std::string_view method, const Value& arg = {});

    // Searches active objects of the loaded scenes.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Runtime;
    friend class Transform;
    friend class Behaviour;
    friend class ContentBuilder;
    friend class SceneManager;
    GameObject(std::string name);
    Component* AddComponentInternal(std::unique_ptr<Component> c, const TypeInfo& info);
    void RemoveComponent(Component* c);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool template_ = false;
    bool destroying_ = false;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    size_t runtimeIndex_ = 0;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !template_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto visit = [&](auto& self, const GameObject* go) -> void {
        if (!includeInactive && !go->activeInHierarchy_ && !go->template_) return;
        for (const auto& c : go->components_)
            if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
        for (Transform* child : go->transform_->children()) self(self, child->gameObject());
    };
    visit(visit, this);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!includeInactive && !go->activeInHierarchy_ && !go->template_) continue;
        if (auto* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}

}  // namespace vorn

