// SplineLink: the path a bot follows across a navigation link (a jump's arc, a ladder's climb),
// on a child of the link object. With isCurve it is the quadratic Bezier from start to end with
// middle as control point; otherwise the polyline start -> middle -> end walked at constant speed.
//   Vector3 p = spline->CalculatePositionCustomStart(t, botStart);   // t in [0, 1]
#pragma once

#include "engine/core/Core.h"

namespace vorn {

class SplineLink : public Script {
public:
    Ref<Transform> start, middle, end;
    bool showGizmos = true;  // editor drawing only
    bool isCurve = true;

    Vector3 CalculatePosition(float interpolationAmount01) const;
    Vector3 CalculatePositionCustomStart(float interpolationAmount01, const Vector3& startPosition) const;
    // In the polyline form the split still comes from the end marker's position.
    Vector3 CalculatePositionCustomEnd(float interpolationAmount01, const Vector3& endPosition) const;
    void SetPoints(const Vector3& startPoint, const Vector3& midPointPosition, const Vector3& endPoint);

    // lerp(lerp(startPos, midPos, t), lerp(midPos, endPos, t), t), t clamped to [0, 1].
    static Vector3 CalculatePosition(float value01, const Vector3& startPos, const Vector3& endPos,
                                     const Vector3& midPos);
    // start -> mid -> end at constant speed; the split between the legs is |start - mid| over
    // |start - mid| + |mid - splitEnd|.
    static Vector3 Polyline(float t, const Vector3& startPos, const Vector3& midPos, const Vector3& endPos,
                            const Vector3& splitEnd);

    static void Reflect(Reflector& r);

private:
    Vector3 Marker(const Ref<Transform>& t) const;
};

}  // namespace vorn
