// RaycastHitObstacles: the crosshair at the screen centre turns red while the view's centre
// points at an object tagged "Items" within distanceRaycast. The ray is cast only while a
// collider of an "Items" object is within reach of the camera: elsewhere its nearest hit
// cannot be an item.
#pragma once

#include "engine/math/Geometry.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Graphic.h"
#include "framework/core/TickBehaviour.h"
#include "game/player/ColliderReach.h"

namespace vorn {

class RaycastHitObstacles : public TickBehaviour {
public:
    Ref<Image> imgBullsEye;
    float distanceRaycast = 10;
    int layerMask = Physics::DefaultRaycastLayers;
    Ref<Transform> selectionItem;
    Ray ray;
    RaycastHit hit;  // the item under the crosshair while selectionItem is set

    void OnUpdate() override { ShootRaycast(); }
    void ShootRaycast();
    void ChangeColorBullsEye(bool state);

    static void Reflect(Reflector& r);

private:
    ColliderReach items_ = ColliderReach::Tagged("Items");
};

}  // namespace vorn
