// Component: a part of a GameObject. Transform, colliders, renderers and every behaviour
// derive from it. Lifecycle hooks are called by the engine (see Runtime.h for the order).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace vorn {

class GameObject;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Registered type (name, fields, methods); unregistered types get a stand-in entry.
    const TypeInfo& type() const { return *type_; }

    // Lifecycle. Awake once when the object is first active in the hierarchy; OnEnable and
    // OnDisable as it becomes live or stops being live; OnDestroy at destruction (after Awake).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Hierarchy messages to live components: this object got another parent; a child of this
    // object was added, removed or moved among its siblings.
    virtual void OnTransformParentChanged() {}
    virtual void OnTransformChildrenChanged() {}

    // True while enabled and on an object active in the hierarchy.
    bool isLive() const { return live_; }
    bool awakeCalled() const { return awakeCalled_; }

    static void Reflect(Reflector&) {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Runtime;
    // The flags first: they fill the object header's tail, next to the table pointer, so a
    // dispatch loop reading `live_` touches the cache line it loads for the call anyway.
    bool awakeCalled_ = false;
    bool live_ = false;
    bool destroying_ = false;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
};

}  // namespace vorn
