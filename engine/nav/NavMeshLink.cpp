/*
 * The setters here store a value and then call UpdateLink, which tells the current NavWorld that
 * links changed, while enabling and disabling add and remove the link there. World endpoints are
 * computed from the transform on every call, so they follow the object.
 */
#include "engine/nav/NavMeshLink.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeOf.h"
#include "engine/nav/NavWorld.h"

namespace vorn {

Vector3 NavMeshLink::worldStart() const {
    return transform()->TransformPoint(startPoint_);
}
Vector3 NavMeshLink::worldEnd() const {
    return transform()->TransformPoint(endPoint_);
}

void NavMeshLink::SetStartPoint(const Vector3& p) {
    startPoint_ = p;
    UpdateLink();
}
void NavMeshLink::SetEndPoint(const Vector3& p) {
    endPoint_ = p;
    UpdateLink();
}
void NavMeshLink::SetWidth(float w) {
    // Negative widths are stored as 0, so -1 becomes 0.
    width_ = w < 0 ? 0 : w;
    UpdateLink();
}
void NavMeshLink::SetBidirectional(bool b) {
    bidirectional_ = b;
    UpdateLink();
}
void NavMeshLink::SetCostModifier(float c) {
    costModifier_ = c;
    UpdateLink();
}
void NavMeshLink::SetArea(int a) {
    area_ = a;
    UpdateLink();
}

void NavMeshLink::UpdateLink() {
    // A link that is not live keeps its new values without notifying the world.
    if (!isLive()) return;
    if (NavWorld* w = NavWorld::TryCurrent()) w->LinkChanged();
}

void NavMeshLink::OnEnable() {
    NavWorld::Current().AddLink(this);
}

void NavMeshLink::OnDisable() {
    // With no current world there is nothing to leave, so disabling does nothing.
    if (NavWorld* w = NavWorld::TryCurrent()) w->RemoveLink(this);
}

void NavMeshLink::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    // These bind the members themselves, so writes through them bypass SetWidth's clamp and
    // UpdateLink.
    r.Field("startPoint", &NavMeshLink::startPoint_)
        .Field("endPoint", &NavMeshLink::endPoint_)
        .Field("width", &NavMeshLink::width_)
        .Field("bidirectional", &NavMeshLink::bidirectional_)
        .Field("costModifier", &NavMeshLink::costModifier_)
        .Field("area", &NavMeshLink::area_)
        .Field("autoUpdate", &NavMeshLink::autoUpdate_);
    r.Method("UpdateLink", &NavMeshLink::UpdateLink);
}

VORN_COMPONENT(NavMeshLink)

}  // namespace vorn
