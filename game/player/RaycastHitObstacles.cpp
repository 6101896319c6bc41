/*
 * Casts a ray from the middle of the main camera's view each update and keeps the item it meets in
 * selectionItem, with the crosshair colour following.
 */
#include "game/player/RaycastHitObstacles.h"

#include "engine/render/Camera.h"

namespace vorn {

void RaycastHitObstacles::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("imgBullsEye", &RaycastHitObstacles::imgBullsEye)
        .Field("distanceRaycast", &RaycastHitObstacles::distanceRaycast)
        .Field("layerMask", &RaycastHitObstacles::layerMask);
}

void RaycastHitObstacles::ShootRaycast() {
    // Clearing first means each early return below leaves a white crosshair and no selection.
    ChangeColorBullsEye(false);
    selectionItem = nullptr;
    Camera* cam = Camera::main();
    if (!cam) return;
    ray = cam->ViewportPointToRay(Vector3(0.5f, 0.5f, 0));
    hit = RaycastHit{};
    if (!items_.AnyWithin(ray.origin, distanceRaycast)) return;
    if (!Physics::Raycast(ray, hit, distanceRaycast, layerMask)) return;
    GameObject* go = hit.gameObject();
    // Another object in front, within layerMask, hides the item behind it.
    if (go && go->CompareTag("Items")) {
        selectionItem = go->transform();
        ChangeColorBullsEye(true);
    }
}

void RaycastHitObstacles::ChangeColorBullsEye(bool state) {
    if (imgBullsEye) imgBullsEye->color = state ? Color(1, 0, 0, 1) : Color::white;
}

VORN_COMPONENT(RaycastHitObstacles)

}  // namespace vorn
