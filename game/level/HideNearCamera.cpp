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
        entries_.clear();
        Collect(gameObject());
    }
    for (Entry& e : entries_) {
        Renderer* r = e.renderer.get();
        if (!r) continue;
        Bounds box;
        if (e.plain) {
            const Mesh* mesh = e.filter ? e.filter->mesh() : nullptr;
            const Bounds local = e.filter ? (mesh ? mesh->bounds() : Bounds()) : r->localBounds();
            const uint32_t v = e.transform->version();
            if (v != e.version || local != e.local) {
                e.version = v;
                e.local = local;
                e.world = r->bounds();
            }
            box = e.world;
        } else {
            box = r->bounds();
        }
        const bool show = !Hides(box, eye, radius);
        if (r->enabled() != show) r->SetEnabled(show);
    }
}

void HideNearCamera::Collect(const GameObject* go) {
    for (const auto& c : go->components())
        if (auto* r = dynamic_cast<Renderer*>(c.get())) {
            Entry& e = entries_.emplace_back();
            e.renderer = r;
            e.transform = go->transform();
            e.plain = typeid(*r) == typeid(MeshRenderer) || typeid(*r) == typeid(SkinnedMeshRenderer);
            if (typeid(*r) == typeid(MeshRenderer)) e.filter = go->GetComponent<MeshFilter>();
        }
    for (Transform* child : go->transform()->children()) Collect(child->gameObject());
}

VORN_COMPONENT(HideNearCamera)

}  // namespace vorn
