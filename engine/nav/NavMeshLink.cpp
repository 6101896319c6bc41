#include "engine/nav/NavMeshLink.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeOf.h"
#include "engine/nav/NavWorld.h"

namespace vorn {

Vector3 NavMeshLink::worldStart() const {
    return transform()->TransformPoint(startPoint);
}
Vector3 NavMeshLink::worldEnd() const {
    return transform()->TransformPoint(endPoint);
}

void NavMeshLink::OnEnable() {
    NavWorld::Current().AddLink(this);
}

void NavMeshLink::OnDisable() {
    if (NavWorld* w = NavWorld::TryCurrent()) w->RemoveLink(this);
}

void NavMeshLink::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("startPoint", &NavMeshLink::startPoint)
        .Field("endPoint", &NavMeshLink::endPoint)
        .Field("width", &NavMeshLink::width)
        .Field("bidirectional", &NavMeshLink::bidirectional)
        .Field("costModifier", &NavMeshLink::costModifier)
        .Field("area", &NavMeshLink::area)
        .Field("autoUpdate", &NavMeshLink::autoUpdate);
}

VORN_COMPONENT(NavMeshLink)

}  // namespace vorn
