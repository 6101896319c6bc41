// RaycastHitObstacles: the crosshair at the screen centre turns red while the view's centre
// points at an object tagged "Items" within distanceRaycast.
#pragma once

#include "engine/math/Geometry.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Graphic.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class RaycastHitObstacles : public TickBehaviour {
public:
    Ref<Image> imgBullsEye;
    float distanceRaycast = 10;
    int layerMask = Physics::DefaultRaycastLayers;
    Ref<Transform> selectionItem;
    Ray ray;
    RaycastHit hit;

    void OnUpdate() override { ShootRaycast(); }
    void ShootRaycast();
    void ChangeColorBullsEye(bool state);

    static void Reflect(Reflector& r);
};

}  // namespace vorn
