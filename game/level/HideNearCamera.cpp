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
    for (Renderer* r : gameObject()->GetComponentsInChildren<Renderer>(true)) {
        const bool show = !Hides(r->bounds(), eye, radius);
        if (r->enabled() != show) r->SetEnabled(show);
    }
}

VORN_COMPONENT(HideNearCamera)

}  // namespace vorn
