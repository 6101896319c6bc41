#include "game/level/HideNearCamera.h"

#include "engine/render/Camera.h"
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
    // Gathered again each frame (children come and go) into the same list.
    renderers_.clear();
    Collect(gameObject(), renderers_);
    for (Renderer* r : renderers_) {
        const bool show = !Hides(r->bounds(), eye, radius);
        if (r->enabled() != show) r->SetEnabled(show);
    }
    renderers_.clear();
}

void HideNearCamera::Collect(const GameObject* go, std::vector<Renderer*>& out) {
    for (const auto& c : go->components())
        if (auto* r = dynamic_cast<Renderer*>(c.get())) out.push_back(r);
    for (Transform* child : go->transform()->children()) Collect(child->gameObject(), out);
}

VORN_COMPONENT(HideNearCamera)

}  // namespace vorn
