// ContentBuilder: turns scene and prefab documents into objects, and copies hierarchies.
// Documents are built as templates (nothing awake) and only go live once the whole document
// read without error, so bad content never leaves half a scene behind.
//
// Object form: {"name", "active", "tag", "layer" (name or index), "position", "rotation"
// (Euler degrees), "scale", "components": [{"type": "BoxCollider", <fields>}], "children": [...]}.
// {"prefab": "Player", ...} places a copy of a prefab; its "components" entries then change
// fields of the prefab's components of that type (or add the component).
// References are paths of names from a root of the same document, or {"resource": path}.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"

namespace vorn {

class ContentBuilder {
public:
    // Deepest hierarchy a document may build, prefab copies included (a root is level 1).
    static constexpr int kMaxDepth = 128;

    // Root objects of a scene document, as templates in `scene`. Throws ContentError.
    static std::vector<GameObject*> BuildScene(const Json& doc, const std::string& file, Scene* scene);
    // The root of a prefab document ({"gameObject": {...}}), as a template. Throws ContentError.
    static GameObject* BuildPrefab(const Json& doc, const std::string& file, Scene* templates);

    static GameObject* CloneNode(const GameObject* src, Transform* parent, Scene* scene,
                                 std::unordered_map<const Object*, Object*>& map,
                                 std::vector<std::pair<const Component*, Component*>>& pairs);
    static void SetTemplate(GameObject* root, bool isTemplate);
    static void ReadComponentFields(const Json& j, Component* c, LoadContext& ctx);

    // Writes that skip the lifecycle, for objects still being built.
    static void SetActiveSelfRaw(GameObject* go, bool active) { go->activeSelf_ = active; }
    static void SetLayerRaw(GameObject* go, int layer) {
        go->layer_ = layer;
        Transform::NoteWorldWrite();
    }
    static void SetLocalPositionRaw(Transform* t, const Vector3& p) { t->localPosition_ = p; }
    static void SetLocalRotationRaw(Transform* t, const Quaternion& q) { t->localRotation_ = q; }
    static void SetLocalScaleRaw(Transform* t, const Vector3& s) { t->localScale_ = s; }
    static void MarkDirty(Transform* t) { t->MarkDirty(); }
    static Component* AddComponentRaw(GameObject* go, const TypeInfo& type) {
        return go->AddComponentInternal(std::unique_ptr<Component>(static_cast<Component*>(type.factory())), type);
    }
};

}  // namespace vorn
