// Quaternion: rotations, left-handed, angles in degrees.
// Euler(x, y, z) turns z degrees about Z, then x about X, then y about Y (all world axes), so
// Euler(x, y, z) == Euler(0, y, 0) * Euler(x, 0, 0) * Euler(0, 0, z).
//   Quaternion q = Quaternion::Euler(0, 90, 0);   Vector3 r = q * Vector3::forward;  // (1, 0, 0)
//   Vector3 e = q.eulerAngles();                   // each angle in [0, 360)
// == is true when the dot product exceeds 1 - 1e-6 (q and -q are the same rotation but compare
// unequal, as in the reference engine); Angle() treats them as equal.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <iosfwd>

#include "engine/math/Vector.h"

namespace vorn {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Quaternion(const glm::quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    glm::quat ToGlm() const { return glm::quat(w, x, y, z); }

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    void Set(float x_, float y_, float z_, float w_) {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }

    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    // Decomposes in the same z, x, y order; each angle in [0, 360), x in [0,90] or [270,360).
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }

    static Quaternion AngleAxis(float angleDegrees, const Vector3& axis);  // identity for a zero axis
    void ToAngleAxis(float& angleDegrees, Vector3& axis) const;            // angle in [0, 360]

    // +Z along forward, +Y as close to up as possible. A zero forward gives identity (and a log
    // line); forward parallel to up, or a zero up, gives FromToRotation(Vector3::forward, forward).
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up);
    void SetLookRotation(const Vector3& forward, const Vector3& up = Vector3::up) {
        *this = LookRotation(forward, up);
    }
    // Shortest rotation taking direction from onto direction to (180 degrees about an axis
    // perpendicular to from, preferring world up, when they are opposite).
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }

    // The rotation whose matrix has these orthonormal columns (images of right, up, forward).
    static Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward);

    static Quaternion Inverse(const Quaternion& q);
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Angle(const Quaternion& a, const Quaternion& b);  // degrees, [0, 180]

    // Interpolations take the shorter way; t is clamped except in the Unclamped forms.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);  // normalised result
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Turns from towards to by at most maxDegreesDelta (negative turns away).
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

    static Quaternion Normalize(const Quaternion& q);  // identity when the length is ~0
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    static const Quaternion identity;
};

// Hamilton product: (a * b) applies b first, then a.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
Vector3 operator*(const Quaternion& q, const Vector3& v);  // rotates v
constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
    return Quaternion::Dot(a, b) > 1.0f - 1e-6f;
}
constexpr bool operator!=(const Quaternion& a, const Quaternion& b) {
    return !(a == b);
}
std::ostream& operator<<(std::ostream& os, const Quaternion& q);

inline constexpr Quaternion Quaternion::identity{0, 0, 0, 1};

}  // namespace vorn
