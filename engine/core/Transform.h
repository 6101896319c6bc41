// Transform: position, rotation and scale in a parent-child hierarchy. World values are
// cached and recomputed lazily when a transform or one of its parents changes.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Geometry.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace vorn {

enum class Space { World, Self };

class Transform;

// A mirror's note on one transform (the physics world keeps one per collider and body): the
// first write to the transform or to any parent since the mirror last caught up (a placement,
// scale, reparenting) sets `pending` and appends the note to `queue`, so the mirror's sync
// visits only what changed. The mirror clears `pending` when it has read the transform.
struct TransformWatch {
    std::vector<TransformWatch*>* queue = nullptr;
    void* owner = nullptr;
    bool pending = false;
    Transform* watched = nullptr;  // null once the transform is gone
    TransformWatch* next = nullptr;
};

class Transform final : public Component {
public:
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);

    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    // Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }
    void SetUp(const Vector3& u) { SetRotation(Quaternion::FromToRotation(Vector3::up, u)); }
    void SetRight(const Vector3& r) { SetRotation(Quaternion::FromToRotation(Vector3::right, r)); }

    // Hierarchy. Children keep their order; roots are ordered within their scene.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    // Direct child by name, or a path of names ("Body/Hand"); null if absent.
    Transform* Find(std::string_view path) const;
    // Destroys every child object (deferred like Destroy).
    void DestroyChildren();

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& d, Space space = Space::Self);
    void Rotate(const Vector3& euler, Space space = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::up);
    void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up) { LookAt(target->position(), worldUp); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    // Bumped whenever the world placement may have changed (own write or a parent's);
    // physics and rendering compare it to pick up moves made by code.
    uint32_t version() const;
    bool hasChanged = false;
    // Grows whenever a child is attached, detached or renamed anywhere below (animators rebind
    // their curve paths when it moves).
    uint32_t hierarchyVersion() const { return hierarchyVersion_; }
    // Grows with every placement write, parent change and layer change of any object in any
    // runtime: mirrors of the scene (physics) skip their sync pass while it stands still.
    static uint64_t worldWrites() { return s_worldWrites; }
    // For other state such a mirror copies (layers, collider shapes, body kinds).
    static void NoteWorldWrite() {
        ++s_worldWrites;
        ++s_stateWrites;
    }
    // Grows only through NoteWorldWrite: what watches do not report.
    static uint64_t stateWrites() { return s_stateWrites; }

    // Watches on this transform (see TransformWatch); a watch is on one transform at a time.
    void AddWatch(TransformWatch* w);
    void RemoveWatch(TransformWatch* w);
    ~Transform() override;

    static void Reflect(Reflector& r);

private:
    friend class GameObject;
    friend class Runtime;
    friend class ContentBuilder;
    void MarkDirty();        // own placement written
    void InvalidateWorld();  // a parent's placement changed
    void UpdateWorld() const;
    void AttachTo(Transform* parent, int index);
    void Detach();
    void HierarchyChanged();  // this transform and its parents
    int NotifyWatches();      // the watches of this subtree; returns how many
    void AddWatchedBelow(int n);  // this transform and its parents

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool worldDirty_ = true;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_ = Vector3::one;
    uint32_t localVersion_ = 0;
    uint32_t hierarchyVersion_ = 0;
    TransformWatch* watches_ = nullptr;
    int watchedBelow_ = 0;  // watches on this transform and below, or more (see NotifyWatches)
    inline static uint64_t s_worldWrites = 0;
    inline static uint64_t s_stateWrites = 0;
};

}  // namespace vorn
