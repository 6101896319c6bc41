/*
 * Stores each transform's local placement and derives the world placement from it on demand.
 * Placement writes end in MarkDirty, which raises the version counters, marks the subtree's cached
 * values stale and queues watches; reads of world values go through UpdateWorld, which refreshes
 * parents first. World-space setters convert to local space and use the local setters. Hierarchy
 * changes run Detach and then AttachTo, which keep child lists, scene roots and watch counts in
 * step, and SetParent wraps them with placement conversion, messages and activation.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"

namespace vorn {
namespace {
// An axis with zero scale yields 0 instead of infinity or NaN: (4, 6, 5) divided by (2, 0, 1)
// gives (2, 0, 5).
Vector3 SafeDivide(const Vector3& v, const Vector3& s) {
    auto d = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

void Transform::Reflect(Reflector&) {}

void Transform::MarkDirty() {
    ++localVersion_;
    ++s_worldWrites;
    InvalidateWorld();
    // Done even if the world values were already stale: a mirror may have cleared `pending` since,
    // and its watch must then be queued again.
    if (watchedBelow_) NotifyWatches();
}

// ---- watches --------------------------------------------------------------------------------

Transform::~Transform() {
    // With `watched` null, a later AddWatch of the same note elsewhere does not call RemoveWatch
    // on this destroyed transform.
    for (TransformWatch* w = watches_; w; w = w->next) w->watched = nullptr;
}

// Counts below may run high (a removed watch lowers only its own transform's, so that removal
// never walks parents that may be going too); each walk puts the walked subtree right.
int Transform::NotifyWatches() {
    int n = 0;
    for (TransformWatch* w = watches_; w; w = w->next) {
        ++n;
        // A watch still pending is counted but not appended again, so it is queued once until its
        // mirror clears the flag.
        if (!w->pending) {
            w->pending = true;
            w->queue->push_back(w);
        }
    }
    for (Transform* c : children_)
        if (c->watchedBelow_) n += c->NotifyWatches();
    watchedBelow_ = n;
    return n;
}

void Transform::AddWatchedBelow(int n) {
    for (Transform* t = this; t; t = t->parent_) t->watchedBelow_ += n;
}

void Transform::AddWatch(TransformWatch* w) {
    // The list runs through the watch's own `next`, so a watch can be in one list only and must
    // leave the old one first.
    if (w->watched) w->watched->RemoveWatch(w);
    w->watched = this;
    w->next = watches_;
    watches_ = w;
    AddWatchedBelow(1);
}

void Transform::RemoveWatch(TransformWatch* w) {
    if (w->watched != this) return;
    // Walking the links rather than the nodes lets the head be removed the same way as a later
    // entry.
    for (TransformWatch** p = &watches_; *p; p = &(*p)->next)
        if (*p == w) {
            *p = w->next;
            break;
        }
    w->watched = nullptr;
    w->next = nullptr;
    --watchedBelow_;
}

void Transform::InvalidateWorld() {
    // Set ahead of the early return, so a write to an already stale transform still raises the
    // flag.
    hasChanged = true;
    // A dirty transform's children are dirty already (a clean one implies clean parents).
    if (worldDirty_) return;
    worldDirty_ = true;
    for (Transform* c : children_) c->InvalidateWorld();
}

// The sum of the local counters up the chain: it grows whenever this transform or any parent
// is written, whether or not the world placement was recomputed in between.
uint32_t Transform::version() const {
    // A parent's write raises the totals of all its descendants without visiting them. Own counter
    // 3 under a parent at 5 gives 8; SetParent then adds 9, so even under a parent at 0 the total
    // is at least 12. The sum is unsigned and can wrap, so compare it for being different, not
    // larger.
    uint32_t v = 0;
    for (const Transform* t = this; t; t = t->parent_) v += t->localVersion_;
    return v;
}

void Transform::UpdateWorld() const {
    if (!worldDirty_) return;
    if (parent_) {
        // The parent must be current before its values are used; this also keeps the rule that a
        // clean transform has clean parents. With an unrotated parent at x = 10 and scale 2, a
        // child at local x = 1 lands at 10 + 2 * 1 = 12.
        parent_->UpdateWorld();
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
        worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * Vector3::Scale(parent_->worldScale_, localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    worldDirty_ = false;
}

Vector3 Transform::position() const {
    UpdateWorld();
    return worldPosition_;
}

Quaternion Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

Vector3 Transform::lossyScale() const {
    UpdateWorld();
    return worldScale_;
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    // Quaternion::Normalize step by step into the member: the call returned the value in two
    // halves that were stored and read back whole, a stall on every write (same bits).
    const float m = std::sqrt(Quaternion::Dot(q, q));
    // Dividing by a zero, infinite or NaN length would spread bad values to every child, so such a
    // rotation becomes identity. A valid one such as (0, 0, 0, 2) has length 2 and is stored as
    // (0, 0, 0, 1).
    if (m < Mathf::Epsilon || !std::isfinite(m)) {
        localRotation_ = Quaternion::identity;
    } else {
        localRotation_.x = q.x / m;
        localRotation_.y = q.y / m;
        localRotation_.z = q.z / m;
        localRotation_.w = q.w / m;
    }
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::SetPosition(const Vector3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so the parent's inverse has to multiply from the left.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    UpdateWorld();
    return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, p);
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    UpdateWorld();
    // Undoes TransformPoint in reverse order: translation, rotation, then scale. At x = 10 with
    // scale 2 and no rotation, world x = 14 gives (14 - 10) / 2 = 2.
    return SafeDivide(Quaternion::Inverse(worldRotation_) * (p - worldPosition_), worldScale_);
}

Vector3 Transform::TransformVector(const Vector3& v) const { return rotation() * Vector3::Scale(lossyScale(), v); }

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return SafeDivide(Quaternion::Inverse(rotation()) * v, lossyScale());
}

void Transform::Translate(const Vector3& d, Space space) {
    // In Self space the offset is rotated but not scaled, so the distance moved is in world units
    // whatever the scale.
    SetPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}

void Transform::Rotate(const Vector3& euler, Space space) {
    const Quaternion q = Quaternion::Euler(euler);
    // Multiplying on the right turns about the transform's own axes; the world case multiplies on
    // the left.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space space) {
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else
        SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    // The offset from the pivot is turned and added back: a position of (3, 0, 0) turned 180
    // degrees about the y axis through (1, 0, 0) goes to (-1, 0, 0). The object's own rotation
    // then turns by the same amount.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    const Vector3 dir = target - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation is kept.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Matrix4x4 Transform::localToWorldMatrix() const {
    // Multiplies local matrices up the chain instead of using the cached world values. Under a
    // rotated child of an unevenly scaled parent the product can hold shear, which a separate
    // rotation and scale cannot, so it may differ from TransformPoint there.
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

// ---- hierarchy --------------------------------------------------------------------------

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform child out of bounds");
        return nullptr;
    }
    return children_[index];
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

void Transform::HierarchyChanged() {
    for (Transform* t = this; t; t = t->parent_) ++t->hierarchyVersion_;
}

void Transform::Detach() {
    if (parent_) {
        // The counts and versions above are updated while parent_ still leads to them. The
        // object's scene_ is kept, which is how AttachTo with a null parent finds the root list to
        // join.
        parent_->HierarchyChanged();
        if (watchedBelow_) parent_->AddWatchedBelow(-watchedBelow_);
        std::erase(parent_->children_, this);
        parent_ = nullptr;
    } else if (Scene* s = gameObject()->scene_) {
        s->RemoveRoot(gameObject());
    }
}

void Transform::AttachTo(Transform* parent, int index) {
    GameObject* go = gameObject();
    if (parent) {
        auto& list = parent->children_;
        // A negative or too large index means the end: with three children, -1 and 7 both become
        // 3.
        index = (index < 0 || index > static_cast<int>(list.size())) ? static_cast<int>(list.size()) : index;
        list.insert(list.begin() + index, this);
        parent_ = parent;
        parent->HierarchyChanged();
        if (watchedBelow_) parent->AddWatchedBelow(watchedBelow_);
        Scene* scene = parent->gameObject()->scene_;
        auto setScene = [&](auto& self, Transform* t) -> void {
            t->gameObject()->scene_ = scene;
            for (Transform* c : t->children_) self(self, c);
        };
        // The whole subtree takes the new parent's scene, as each object stores its own scene
        // pointer.
        setScene(setScene, this);
    } else if (Scene* s = go->scene_) {
        auto& list = s->Roots();
        index = (index < 0 || index > static_cast<int>(list.size())) ? static_cast<int>(list.size()) : index;
        list.insert(list.begin() + index, go);
    }
}

namespace {
void SendParentChanged(Transform* t) {
    const auto& comps = t->gameObject()->components();
    // The size is read again on each pass because a handler may add components.
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i]->isLive()) comps[i]->OnTransformParentChanged();
}
void SendChildrenChanged(Transform* t) {
    if (!t) return;
    const auto& comps = t->gameObject()->components();
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i]->isLive()) comps[i]->OnTransformChildrenChanged();
}
}  // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    Transform* oldParent = parent_;
    // IsChildOf is true for the transform itself too, so this also refuses making it its own
    // parent. A cycle would make every walk up the parents endless.
    if (parent && parent->IsChildOf(this)) {
        Log::Error("cannot make '" + name() + "' a child of its own descendant '" + parent->name() + "'");
        return;
    }
    // Read before Detach, while the old parent chain still defines the world placement.
    const Vector3 wp = position();
    const Quaternion wr = rotation();
    const Vector3 ws = lossyScale();
    // A new chain could sum to an old total: jump past every total seen so far.
    localVersion_ += version() + 1;
    ++s_worldWrites;
    Detach();
    AttachTo(parent, -1);
    if (worldPositionStays) {
        if (parent) {
            // The fields are written directly so that one MarkDirty below covers all three. Under
            // an unrotated parent at x = 10 with scale 2, world x = 14 and scale 1 become local x
            // = 2 and scale 0.5. Without worldPositionStays the local values stay and the object
            // moves with its new parent.
            localRotation_ = (Quaternion::Inverse(parent->rotation()) * wr).normalized();
            localScale_ = SafeDivide(ws, parent->lossyScale());
            localPosition_ = parent->InverseTransformPoint(wp);
        } else {
            localRotation_ = wr;
            localScale_ = ws;
            localPosition_ = wp;
        }
    }
    worldDirty_ = false;  // force a full re-mark of the subtree
    MarkDirty();
    SendParentChanged(this);
    SendChildrenChanged(oldParent);
    SendChildrenChanged(parent);

    GameObject* go = gameObject();
    // Templates and objects being destroyed get the messages above but no change of activation.
    if (go->template_ || go->destroying_) return;
    // A root counts as having an active parent, so an object with activeSelf set that leaves an
    // inactive parent for the root is activated here.
    const bool parentActive = parent ? parent->gameObject()->activeInHierarchy() : true;
    const bool now = go->activeSelf() && parentActive;
    if (now != go->activeInHierarchy()) {
        Runtime& rt = Runtime::Current();
        if (now)
            rt.ActivateHierarchy(go);
        else
            rt.DeactivateHierarchy(go);
    }
}

int Transform::GetSiblingIndex() const {
    const auto find = [this](const auto& list, auto item) {
        auto it = std::find(list.begin(), list.end(), item);
        return it == list.end() ? 0 : static_cast<int>(it - list.begin());
    };
    if (parent_) return find(parent_->children_, this);
    if (Scene* s = gameObject()->scene_) return find(s->Roots(), gameObject());
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    Transform* p = parent_;
    const int before = GetSiblingIndex();
    Detach();
    // The index counts positions after removal: moving A to 1 in [A, B, C] leaves [B, C] and then
    // gives [B, A, C]. Negatives are raised to 0 because AttachTo would take them as the end.
    AttachTo(p, index < 0 ? 0 : index);
    if (GetSiblingIndex() != before) SendChildrenChanged(p);
}

// Far above any real child count, so AttachTo clamps it to the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Takes the first child with a matching name at each level and never goes back: with two children
// named "Body", "Body/Hand" fails if only the second has a "Hand". An empty path returns this
// transform, and a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

void Transform::DestroyChildren() {
    // Destroy is deferred, so children_ does not change during this loop.
    for (Transform* c : children_) Object::Destroy(c->gameObject());
}

}  // namespace vorn
