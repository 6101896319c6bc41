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
                                                       const Vector3& screenCentre, const Vector3& screenBounds) {
    Vector3 p = screenPosition - screenCentre;
    // Behind the camera the projection is mirrored through the centre.
    if (p.z < 0) p = p * -1.0f;
    angle = std::atan2(p.y, p.x);
    const float slope = std::tan(angle);
    p.x = p.x > 0 ? screenBounds.x : -screenBounds.x;
    p.y = slope * p.x;
    if (p.y > screenBounds.y) {
        p.y = screenBounds.y;
        p.x = p.y / slope;
    } else if (p.y < -screenBounds.y) {
        p.y = -screenBounds.y;
        p.x = p.y / slope;
    }
    screenPosition = p + screenCentre;
}

}  // namespace vorn
