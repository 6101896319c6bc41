// VornExtensions: small helpers of the framework services.
//   Resources::Load<TextAsset>(VornExtensions::ToPlatformName("Info"));   // "Android_Info"
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace vorn {

class VornExtensions {
public:
    // Platform resources carry the prefix of the store build they were made for.
    static std::string ToPlatformName(std::string_view name);

    // True for a null or empty value, or one equal to its type's default.
    static bool IsNullOrEmpty(const std::string& input) { return input.empty(); }
    static bool IsNullOrEmpty(const char* input) { return !input || !*input; }
    template <class T>
    static bool IsNullOrEmpty(const T* input) {
        return input == nullptr;
    }
    template <class T>
    static bool IsNullOrEmpty(const std::shared_ptr<T>& input) {
        return input == nullptr;
    }
    template <class T>
    static bool IsNullOrEmpty(const std::optional<T>& input) {
        return !input.has_value();
    }
    template <class T>
    static bool IsNullOrEmpty(const std::vector<T>& input) {
        return input.empty();
    }
    template <class T>
    static bool IsNullOrEmpty(const T& input) {
        return input == T{};
    }

    static bool IsInBuildSetting() { return true; }

    // The camera's world-to-screen projection of the point (any camera type with
    // WorldToScreenPoint).
    template <class Camera>
    static Vector3 GetScreenPosition(const Camera* mainCamera, const Vector3& targetPosition) {
        return mainCamera ? mainCamera->WorldToScreenPoint(targetPosition) : Vector3{};
    }
    // In front of the camera and inside the screen of the given size in pixels.
    static bool IsTargetVisible(const Vector3& screenPosition, const Vector2& screenSize);
    // Puts an off-screen indicator on the border of the rectangle of half-size screenBounds
    // around screenCentre, pointing at the target; angle gets the direction in radians.
    static void GetArrowIndicatorPositionAndAngle(Vector3& screenPosition, float& angle,
                                                  const Vector3& screenCentre, const Vector3& screenBounds);
};

}  // namespace vorn
