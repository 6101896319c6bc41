#include "framework/core/VornExtensions.h"

#include <cmath>

namespace vorn {

std::string VornExtensions::ToPlatformName(std::string_view name) {
    std::string out = "Android_";
    out += name;
    return out;
}

bool VornExtensions::IsTargetVisible(const Vector3& p, const Vector2& screenSize) {
    return p.z > 0 && p.x > 0 && p.x < screenSize.x && p.y > 0 && p.y < screenSize.y;
}

void VornExtensions::GetArrowIndicatorPositionAndAngle(Vector3& screenPosition, float& angle,
                                                       const Vector3& screenCentre,
                                                       const Vector3& screenBounds) {
    Vector3 p = screenPosition - screenCentre;
    // Behind the camera the projection is mirrored through the centre.
    if (p.z < 0) p = p * -1.0f;
    angle = std::atan2(p.y, p.x);
    // The point along the direction on the rectangle's border: y = tan(angle) * x at the side
    // edge unless that leaves the half-height, then the top or bottom edge. Worked from the
    // offset itself, since tan() near a right angle is too coarse to keep its sign.
    const float ax = std::fabs(p.x), ay = std::fabs(p.y);
    if (ax == 0 && ay == 0) {
        p = Vector3(screenBounds.x, 0, 0);
    } else if (ay * screenBounds.x > ax * screenBounds.y) {
        p = Vector3(p.x * screenBounds.y / ay, p.y > 0 ? screenBounds.y : -screenBounds.y, 0);
    } else {
        p = Vector3(p.x > 0 ? screenBounds.x : -screenBounds.x, p.y * screenBounds.x / ax, 0);
    }
    screenPosition = p + screenCentre;
}

}  // namespace vorn
