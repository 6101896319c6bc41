/*
 * Copies object hierarchies and puts the copies into a scene. A copy stays a template while its
 * fields are filled in and it is named, parented and positioned; only then does it become live
 * and, where its parent allows, active. Its hooks therefore see the finished object. The game
 * object and component forms share this one path and differ in the pose they pass and in what they
 * return.
 */
#include "engine/core/Instantiate.h"

#include "engine/core/ContentBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace vorn {
namespace detail {

const std::vector<std::unique_ptr<GameObject>>& AllObjects() { return Runtime::Current().allObjects(); }

void SetTemplate(GameObject* root, bool isTemplate) { ContentBuilder::SetTemplate(root, isTemplate); }

// Works in two passes. CloneNode first builds the objects and collects the component pairs, then
// the fields are copied. By then the map is complete, so a reference from an early object to a
// later one can be redirected. Clearing the template mark at the end leaves activation to the
// caller.
GameObject* CloneHierarchy(const GameObject* original, Scene* scene, bool asTemplate,
                           std::unordered_map<const Object*, Object*>* outMap) {
    std::unordered_map<const Object*, Object*> local;
    auto& map = outMap ? *outMap : local;
    std::vector<std::pair<const Component*, Component*>> pairs;
    GameObject* root = ContentBuilder::CloneNode(original, nullptr, scene, map, pairs);
    const Remap remap{&map};
    for (auto& [s, d] : pairs)
        for (const FieldInfo& f : s->type().fields) f.copy(s, d, remap);
    if (!asTemplate) SetTemplate(root, false);
    return root;
}

}  // namespace detail

namespace {
// `want`: a component of `original` whose copy goes to `copyOfWant`, taken before any hook runs.
GameObject* Place(const GameObject* original, Transform* parent, const Vector3* position, const Quaternion* rotation,
                  bool worldPositionStays, const Component* want = nullptr, Ref<Component>* copyOfWant = nullptr) {
    if (!original) {
        Log::Error("The Object you want to instantiate is null.");
        return nullptr;
    }
    Runtime& rt = Runtime::Current();
    Scene* scene = parent ? parent->gameObject()->scene() : rt.activeScene();
    std::unordered_map<const Object*, Object*> map;
    GameObject* root = detail::CloneHierarchy(original, scene, true, &map);
    if (want && copyOfWant) {
        auto it = map.find(want);
        *copyOfWant = it == map.end() ? nullptr : dynamic_cast<Component*>(it->second);
    }
    root->SetName(original->name() + "(Clone)");
    if (parent) {
        // The world pose is read while the copy has no parent and written back afterwards. With a
        // copy at (1, 0, 0) and an unrotated, unscaled parent at (10, 0, 0), it stays at world (1,
        // 0, 0); the other branch keeps (1, 0, 0) as the local position, which is world (11, 0,
        // 0).
        if (worldPositionStays && !position) {
            const Vector3 p = root->transform()->position();
            const Quaternion q = root->transform()->rotation();
            root->transform()->SetParent(parent, false);
            root->transform()->SetPositionAndRotation(p, q);
        } else {
            root->transform()->SetParent(parent, false);
        }
    }
    // Applied after parenting because the pose is in world space. Whoever passes a position must
    // pass a rotation too, as both are dereferenced.
    if (position) root->transform()->SetPositionAndRotation(*position, *rotation);
    // A copy placed under a template becomes part of it, so it keeps its template mark and is not
    // activated.
    const bool parentTemplate = parent && parent->gameObject()->isTemplate();
    if (!parentTemplate) {
        detail::SetTemplate(root, false);
        if (root->activeSelf() && (!parent || parent->gameObject()->activeInHierarchy())) rt.ActivateHierarchy(root);
    }
    return root;
}
}  // namespace

Component* detail::InstantiateComponent(const Component* original, Transform* parent, const Vector3* position,
                                        const Quaternion* rotation) {
    if (!original) {
        Log::Error("The Object you want to instantiate is null.");
        return nullptr;
    }
    Ref<Component> copy;
    // The component's whole game object is copied, children included, and the counterpart of the
    // component is handed back through the Ref.
    Place(original->gameObject(), parent, position, rotation, false, original, &copy);
    return copy.get();  // null too when a hook of the copy destroyed it at once
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    return Place(original, parent, nullptr, nullptr, worldPositionStays);
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return Place(original, parent, &position, &rotation, false);
}

void KeepAcrossLoads(Object* target) {
    if (!target) return;
    GameObject* go = dynamic_cast<GameObject*>(target);
    // A component stands for the game object it sits on; a target of another kind is ignored.
    if (!go)
        if (auto* c = dynamic_cast<Component*>(target)) go = c->gameObject();
    if (!go) return;
    Runtime::Current().MoveToPersistent(go);
}

}  // namespace vorn
