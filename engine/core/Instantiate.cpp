#include "engine/core/Instantiate.h"

#include "engine/core/ContentBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace vorn {
namespace detail {

const std::vector<std::unique_ptr<GameObject>>& AllObjects() { return Runtime::Current().allObjects(); }

void SetTemplate(GameObject* root, bool isTemplate) { ContentBuilder::SetTemplate(root, isTemplate); }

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

Component* MatchingComponent(const Component* original, GameObject* cloneRoot, const GameObject* originalRoot) {
    std::vector<int> path;
    for (const Transform* t = original->transform(); t && t != originalRoot->transform(); t = t->parent())
        path.push_back(t->GetSiblingIndex());
    GameObject* go = cloneRoot;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        Transform* child = go->transform()->GetChild(*it);
        if (!child) return nullptr;
        go = child->gameObject();
    }
    const auto& srcComps = original->gameObject()->components();
    for (size_t i = 0; i < srcComps.size(); ++i)
        if (srcComps[i].get() == original)
            return i < go->components().size() ? go->components()[i].get() : nullptr;
    return nullptr;
}

}  // namespace detail

namespace {
GameObject* Place(const GameObject* original, Transform* parent, const Vector3* position, const Quaternion* rotation,
                  bool worldPositionStays) {
    if (!original) {
        Log::Error("The Object you want to instantiate is null.");
        return nullptr;
    }
    Runtime& rt = Runtime::Current();
    Scene* scene = parent ? parent->gameObject()->scene() : rt.activeScene();
    GameObject* root = detail::CloneHierarchy(original, scene, true, nullptr);
    root->SetName(original->name() + "(Clone)");
    if (parent) {
        if (worldPositionStays && !position) {
            const Vector3 p = root->transform()->position();
            const Quaternion q = root->transform()->rotation();
            root->transform()->SetParent(parent, false);
            root->transform()->SetPositionAndRotation(p, q);
        } else {
            root->transform()->SetParent(parent, false);
        }
    }
    if (position) root->transform()->SetPositionAndRotation(*position, *rotation);
    const bool parentTemplate = parent && parent->gameObject()->isTemplate();
    if (!parentTemplate) {
        detail::SetTemplate(root, false);
        if (root->activeSelf() && (!parent || parent->gameObject()->activeInHierarchy())) rt.ActivateHierarchy(root);
    }
    return root;
}
}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    return Place(original, parent, nullptr, nullptr, worldPositionStays);
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return Place(original, parent, &position, &rotation, false);
}

void DontDestroyOnLoad(Object* target) {
    if (!target) return;
    GameObject* go = dynamic_cast<GameObject*>(target);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(target)) go = c->gameObject();
    if (!go) return;
    Runtime::Current().MoveToPersistent(go);
}

}  // namespace vorn
