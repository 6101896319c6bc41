/*
 * Turns a progress value from 0 to 1 into a point on a link's path. The member functions read the
 * markers afresh on each call, so moved markers take effect at once, and isCurve selects which of
 * the two static functions does the arithmetic. The custom variants replace one end of the path
 * with the caller's position and leave the markers alone.
 */
#include "game/bots/SplineLink.h"

namespace vorn {

void SplineLink::Reflect(Reflector& r) {
    Script::Reflect(r);
    r.Field("start", &SplineLink::start)
        .Field("middle", &SplineLink::middle)
        .Field("end", &SplineLink::end)
        .Field("showGizmos", &SplineLink::showGizmos)
        .Field("isCurve", &SplineLink::isCurve);
}

// A missing marker falls back to this object's own position, so the path can always be evaluated.
Vector3 SplineLink::Marker(const Ref<Transform>& t) const { return t ? t->position() : transform()->position(); }

Vector3 SplineLink::CalculatePosition(float value01, const Vector3& startPos, const Vector3& endPos,
                                      const Vector3& midPos) {
    const float t = Mathf::Clamp01(value01);
    // In one dimension, start 0, middle 2, end 2 and t 0.5 give lerp(1, 2, 0.5) = 1.5: the curve
    // is drawn towards the middle without touching it.
    return Vector3::Lerp(Vector3::Lerp(startPos, midPos, t), Vector3::Lerp(midPos, endPos, t), t);
}

Vector3 SplineLink::Polyline(float t, const Vector3& startPos, const Vector3& midPos, const Vector3& endPos,
                             const Vector3& splitEnd) {
    t = Mathf::Clamp01(t);
    const float a = Vector3::Distance(startPos, midPos);
    const float b = Vector3::Distance(midPos, splitEnd);
    // Zero-length legs: the split falls at the end of whichever leg has length.
    if (a + b <= 0) return t < 1 ? startPos : endPos;
    // s is the share of the time spent on the first leg. Legs of 3 and 1 give s = 0.75, so t =
    // 0.375 is halfway along the first leg and t = 0.875 halfway along the second.
    const float s = a / (a + b);
    // When start and middle coincide, s is 0 and t / s must not be computed; the answer is then
    // the middle point.
    if (t <= s) return s <= 0 ? midPos : Vector3::Lerp(startPos, midPos, Mathf::Clamp01(t / s));
    const float rest = b / (a + b);
    return rest <= 0 ? endPos : Vector3::Lerp(midPos, endPos, Mathf::Clamp01((t - s) / rest));
}

Vector3 SplineLink::CalculatePosition(float interpolationAmount01) const {
    const Vector3 s = Marker(start), m = Marker(middle), e = Marker(end);
    return isCurve ? CalculatePosition(interpolationAmount01, s, e, m) : Polyline(interpolationAmount01, s, m, e, e);
}

Vector3 SplineLink::CalculatePositionCustomStart(float interpolationAmount01, const Vector3& startPosition) const {
    const Vector3 m = Marker(middle), e = Marker(end);
    return isCurve ? CalculatePosition(interpolationAmount01, startPosition, e, m)
                   : Polyline(interpolationAmount01, startPosition, m, e, e);
}

Vector3 SplineLink::CalculatePositionCustomEnd(float interpolationAmount01, const Vector3& endPosition) const {
    const Vector3 s = Marker(start), m = Marker(middle);
    // The time split stays fixed while the second leg stretches to endPosition, so an end farther
    // away than the marker is approached faster.
    return isCurve ? CalculatePosition(interpolationAmount01, s, endPosition, m)
                   : Polyline(interpolationAmount01, s, m, endPosition, Marker(end));
}

void SplineLink::SetPoints(const Vector3& startPoint, const Vector3& midPointPosition, const Vector3& endPoint) {
    // All or nothing: one missing marker leaves the other two unmoved.
    if (!start || !middle || !end) return;
    start->SetPosition(startPoint);
    middle->SetPosition(midPointPosition);
    end->SetPosition(endPoint);
}

VORN_COMPONENT(SplineLink)

}  // namespace vorn
