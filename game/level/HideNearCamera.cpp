/*
 * Shows or hides each renderer by the distance from the camera to its world box, and avoids most
 * of that work on frames where little changed. OnLateUpdate gathers the renderers again after a
 * hierarchy or component change, then picks one of two paths. CheckAll tests every box and
 * rebuilds the union of the plain ones; the quiet path trusts that union and tests only the
 * effects. Transform watches fill moved_, which forces the full path.
 */
#include "game/level/HideNearCamera.h"

#include <typeinfo>

#include "engine/core/ComponentWrites.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace vorn {

void HideNearCamera::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("radius", &HideNearCamera::radius);
}

namespace {
constexpr int kFramesBetweenBoxChecks = 30;
}  // namespace

HideNearCamera::~HideNearCamera() { DropWatches(); }

// Must run before entries_ is cleared or destroyed: the transforms hold raw pointers to watches
// the entries own, and moved_ points to them as well.
void HideNearCamera::DropWatches() {
    for (Entry& e : entries_)
        if (e.watch && e.watch->watched) e.watch->watched->RemoveWatch(e.watch.get());
    moved_.clear();
}

void HideNearCamera::OnLateUpdate() {
    const Camera* cam = Camera::main();
    if (!cam) return;
    const Vector3 eye = cam->transform()->position();
    // Inactive children too: an effect shown later starts hidden when the camera is in it.
    const uint32_t hv = transform()->hierarchyVersion();
    const uint64_t cw = ComponentWrites();
    if (hv != hierarchyVersion_ || cw != componentWrites_) {
        hierarchyVersion_ = hv;
        componentWrites_ = cw;
        DropWatches();
        entries_.clear();
        Collect(gameObject());
        effects_.clear();
        for (size_t i = 0; i < entries_.size(); ++i)
            if (!entries_[i].plain) effects_.push_back(i);
        hasUnion_ = false;
    }
    // The counter goes up only if the tests before it pass. After a full check it allows 29 quiet
    // frames (1 to 29), and the 30th runs CheckAll again.
    const bool quiet = hasUnion_ && moved_.empty() && ++sinceCheck_ < kFramesBetweenBoxChecks &&
                       !Hides(plainUnion_, eye, radius);
    if (!quiet) {
        CheckAll(eye);
        return;
    }
    // Every plain box lies in the union, out of the camera's reach: all of them are shown, and
    // still are unless some behaviour was switched since they were.
    if (Behaviour::enabledWrites() != enabledWrites_) {
        for (Entry& e : entries_)
            if (Renderer* r = e.renderer.get(); r && e.plain && !r->enabled()) r->SetEnabled(true);
    }
    for (size_t i : effects_) {
        Renderer* r = entries_[i].renderer.get();
        if (!r) continue;
        const bool show = !Hides(r->bounds(), eye, radius);
        if (r->enabled() != show) r->SetEnabled(show);
    }
    // Read last, so the SetEnabled calls made above are not taken for someone else's change on the
    // next frame.
    enabledWrites_ = Behaviour::enabledWrites();
}

void HideNearCamera::CheckAll(const Vector3& eye) {
    // The flags are reset together with the queue, while its pointers are still at hand.
    for (TransformWatch* w : moved_) w->pending = false;
    moved_.clear();
    sinceCheck_ = 0;
    hasUnion_ = false;
    for (Entry& e : entries_) {
        Renderer* r = e.renderer.get();
        if (!r) continue;
        Bounds box;
        if (e.plain) {
            const Mesh* mesh = e.filter ? e.filter->mesh() : nullptr;
            const Bounds local = e.filter ? (mesh ? mesh->bounds() : Bounds()) : r->localBounds();
            const uint32_t v = e.transform->version();
            // A new entry's version starts at ~0u, which makes its first pass work out the box.
            // Later passes reuse e.world until the transform version or the local box differs.
            if (v != e.version || local != e.local) {
                e.version = v;
                e.local = local;
                e.world = r->bounds();
            }
            box = e.world;
            if (hasUnion_) {
                plainUnion_.Encapsulate(box);
            } else {
                plainUnion_ = box;
                hasUnion_ = true;
            }
        } else {
            box = r->bounds();
        }
        const bool show = !Hides(box, eye, radius);
        if (r->enabled() != show) r->SetEnabled(show);
    }
    // A little larger than the union (its corners are rounded when it grows), so a box on its
    // edge is never left outside.
    if (hasUnion_) plainUnion_.Expand(0.01f);
    // This value makes the next quiet frame go through the plain renderers once and show those
    // hidden here.
    enabledWrites_ = ~0ull;  // some plain ones may be hidden
}

void HideNearCamera::Collect(const GameObject* go) {
    for (const auto& c : go->components())
        if (auto* r = dynamic_cast<Renderer*>(c.get())) {
            Entry& e = entries_.emplace_back();
            e.renderer = r;
            e.transform = go->transform();
            // Compares exact types, so a class derived from MeshRenderer counts as an effect and
            // has its bounds read every frame.
            e.plain = typeid(*r) == typeid(MeshRenderer) || typeid(*r) == typeid(SkinnedMeshRenderer);
            if (typeid(*r) == typeid(MeshRenderer)) e.filter = go->GetComponent<MeshFilter>();
            if (e.plain) {
                // Allocated on its own so its address stays the same when entries_ grows and moves
                // its elements.
                e.watch = std::make_unique<TransformWatch>();
                e.watch->queue = &moved_;
                e.watch->owner = this;
                go->transform()->AddWatch(e.watch.get());
            }
        }
    for (Transform* child : go->transform()->children()) Collect(child->gameObject());
}

VORN_COMPONENT(HideNearCamera)

}  // namespace vorn
