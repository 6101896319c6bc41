/*
 * Builds, converts, applies and blends rotations. Euler angles, an axis with an angle, a basis or
 * a pair of directions become a quaternion, mostly through double arithmetic narrowed to float at
 * the end. LookRotation finishes in FromBasis or FromToRotation, and RotateTowards measures with
 * Angle before handing over to SlerpUnclamped, which passes nearly equal inputs to LerpUnclamped.
 * Blends and basis conversions end in Normalize, which answers a degenerate length with identity.
 * Nothing is remembered between calls.
 */
#include "engine/math/Quaternion.h"

#include <cmath>
#include <ostream>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/text/Format.h"

namespace vorn {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

// Angle in degrees into [0, 360); values that round up to 360 in float become 0.
float WrapDegrees(double deg) {
    // fmod keeps the sign of its input, so -450 becomes -90 here and 270 after the next line.
    deg = std::fmod(deg, 360.0);
    if (deg < 0.0) deg += 360.0;
    float f = static_cast<float>(deg);
    // A tiny negative angle such as -1e-9 is 359.999999999 in double, which the cast rounds to
    // 360.0f and would break the half-open range.
    if (f >= 360.0f) f = 0.0f;
    return f;
}

// The result is not normalised. A factor of -1 gives the same rotation with the opposite sign,
// which the interpolations use to pick the shorter way.
Quaternion Scaled(const Quaternion& q, float s) {
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}
Quaternion Added(const Quaternion& a, const Quaternion& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    // A quaternion stores sines and cosines of half the turn: Euler(0, 90, 0) has hy at 45 degrees
    // and gives (0, 0.7071, 0, 0.7071).
    const double hx = x * kDegToRad * 0.5, hy = y * kDegToRad * 0.5, hz = z * kDegToRad * 0.5;
    const double sx = std::sin(hx), cx = std::cos(hx);
    const double sy = std::sin(hy), cy = std::cos(hy);
    const double sz = std::sin(hz), cz = std::cos(hz);
    // qy * qx * qz expanded, in double so that round trips stay tight.
    const double qx = cy * sx * cz + sy * cx * sz;
    const double qy = sy * cx * cz - cy * sx * sz;
    const double qz = cy * cx * sz - sy * sx * cz;
    const double qw = cy * cx * cz + sy * sx * sz;
    return {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), static_cast<float>(qw)};
}

Vector3 Quaternion::eulerAngles() const {
    double qx = x, qy = y, qz = z, qw = w;
    const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    // An all-zero quaternion has no direction to normalise, so it reports zero angles instead of
    // dividing by zero.
    if (n < 1e-20) return Vector3::zero;
    qx /= n;
    qy /= n;
    qz /= n;
    qw /= n;
    // Rotation matrix R = Ry * Rx * Rz; m12 = -sin(x).
    const double m12 = 2.0 * (qy * qz - qw * qx);
    double ex, ey, ez;
    // Near x = 90 or -90 both arguments of the two atan2 calls shrink towards zero and y and z
    // become noise. The limit lies about 0.026 degrees from the pole and also keeps asin inside
    // its domain.
    if (std::fabs(m12) < 0.9999999) {
        ex = std::asin(-m12);
        ey = std::atan2(2.0 * (qx * qz + qw * qy), 1.0 - 2.0 * (qx * qx + qy * qy));  // m02, m22
        ez = std::atan2(2.0 * (qx * qy + qw * qz), 1.0 - 2.0 * (qx * qx + qz * qz));  // m10, m11
    } else {
        // Looking straight up or down: y and z turn about the same axis, so put it all in y.
        ex = m12 < 0 ? kPi / 2 : -kPi / 2;
        // Only the combined turn survives here: Euler(90, 30, 10) comes back as about (90, 20, 0),
        // and at x = -90 the two angles add instead.
        ey = std::atan2(-2.0 * (qx * qz - qw * qy), 1.0 - 2.0 * (qy * qy + qz * qz));  // -m20, m00
        ez = 0.0;
    }
    return {WrapDegrees(ex * kRadToDeg), WrapDegrees(ey * kRadToDeg), WrapDegrees(ez * kRadToDeg)};
}

Quaternion Quaternion::AngleAxis(float angleDegrees, const Vector3& axis) {
    const double len = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (len < 1e-12) return identity;
    const double h = angleDegrees * kDegToRad * 0.5;
    // Dividing by the length here means the axis need not be unit: 180 degrees about (0, 2, 0)
    // gives s = 0.5 and y = 1.
    const double s = std::sin(h) / len;
    return {static_cast<float>(axis.x * s), static_cast<float>(axis.y * s), static_cast<float>(axis.z * s),
            static_cast<float>(std::cos(h))};
}

void Quaternion::ToAngleAxis(float& angleDegrees, Vector3& axis) const {
    const Quaternion q = normalized();
    // Rounding can leave w just outside [-1, 1], where acos returns NaN.
    const double cw = q.w < -1.0f ? -1.0 : (q.w > 1.0f ? 1.0 : double(q.w));
    angleDegrees = static_cast<float>(2.0 * std::acos(cw) * kRadToDeg);
    const double s = std::sqrt(1.0 - cw * cw);
    // At a turn of about 0 or 360 degrees the vector part is too small to give a direction, so a
    // fixed unit axis stands in.
    if (s < 1e-6) {
        axis = Vector3::right;
    } else {
        axis = Vector3(static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s));
    }
}

Quaternion Quaternion::FromBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
    // Columns r, u, f: m00 = r.x, m01 = u.x, m02 = f.x, and so on.
    const double m00 = r.x, m01 = u.x, m02 = f.x;
    const double m10 = r.y, m11 = u.y, m12 = f.y;
    const double m20 = r.z, m21 = u.z, m22 = f.z;
    // For a rotation matrix the trace equals 4w² - 1. Each branch takes its root from a component
    // that is large enough to divide by, since a small s would magnify rounding errors.
    const double trace = m00 + m11 + m22;
    double qx, qy, qz, qw;
    if (trace > 0.0) {
        // s is four times w: the identity basis has trace 3, so s = 4 and w = 1.
        const double s = std::sqrt(trace + 1.0) * 2.0;
        qw = 0.25 * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        // Here s is four times x. A half turn about X has diagonal (1, -1, -1), so s = 4, x = 1
        // and w = 0.
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    return Normalize(
        {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), static_cast<float>(qw)});
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.normalized();
    // The exact comparison works because normalized() returns the zero vector for lengths up to
    // 1e-5.
    if (f.sqrMagnitude() == 0.0f) {
        Log::Info("Look rotation viewing vector is zero");
        return identity;
    }
    // The operand order fixes the handedness: up (0, 1, 0) crossed with forward (0, 0, 1) gives
    // right (1, 0, 0).
    Vector3 r = Vector3::Cross(up, f);
    const float rl = r.magnitude();
    if (rl < 1e-6f) return FromToRotation(Vector3::forward, f);  // up parallel to forward, or zero
    r = r / rl;
    // Up is rebuilt from f and r, so a tilted input still gives an orthonormal basis. Both are
    // perpendicular units, hence no further normalising.
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity;
    const float d = Vector3::Dot(a, b);
    // Directions within about 0.03 degrees count as the same.
    if (d >= 1.0f - 1e-7f) return identity;
    if (d <= -1.0f + 1e-6f) {
        // Opposite: half a turn about an axis perpendicular to `from`, world up when possible so
        // that forward -> back is a plain yaw.
        Vector3 axis = Vector3::up - a * Vector3::Dot(a, Vector3::up);
        // When `from` is nearly vertical, removing its part from world up leaves almost nothing,
        // so right is used as the starting axis.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::right - a * Vector3::Dot(a, Vector3::right);
        axis.Normalize();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    const Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin(angle) and w is 1 + cos(angle). Their ratio is the tangent
    // of the half angle, so normalising gives the half-angle form without trigonometry.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    const float n = Dot(q, q);
    if (n < Mathf::Epsilon) return identity;
    // Dividing by the squared length inverts non-unit input as well: (0, 0, 0, 2) gives (0, 0, 0,
    // 0.5).
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const float d = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    // Turns below about 0.16 degrees report exactly 0, which RotateTowards relies on to finish on
    // its target.
    return d > 1.0f - 1e-6f ? 0.0f : static_cast<float>(std::acos(d) * 2.0 * kRadToDeg);
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
    Quaternion b = bIn;
    double cosom = Dot(a, b);
    if (cosom < 0.0) {  // the shorter way round
        cosom = -cosom;
        b = Scaled(b, -1.0f);
    }
    // The sine used as divisor below goes to zero for close inputs, while a normalised straight
    // blend is nearly identical there.
    if (cosom > 0.9995) return LerpUnclamped(a, b, t);
    const double omega = std::acos(cosom > 1.0 ? 1.0 : cosom);
    const double so = std::sin(omega);
    // The weights are 1 and 0 at t = 0 and equal at t = 0.5, giving a constant turning speed.
    const float wa = static_cast<float>(std::sin((1.0 - t) * omega) / so);
    const float wb = static_cast<float>(std::sin(t * omega) / so);
    return Normalize(Added(Scaled(a, wa), Scaled(b, wb)));
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
    const Quaternion b = Dot(a, bIn) < 0.0f ? Scaled(bIn, -1.0f) : bIn;
    return Normalize(
        {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // Only the upper end is capped: 10 of 40 degrees gives t = 0.25, and a negative delta gives a
    // negative t that extrapolates away.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    const float m = std::sqrt(Dot(q, q));
    // A NaN or overflowed length also ends in identity, so it does not spread into later products.
    if (m < Mathf::Epsilon || !std::isfinite(m)) return identity;
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Vector3 operator*(const Quaternion& q, const Vector3& v) {
    // v + 2w(u x v) + 2u x (u x v), with u the vector part.
    const Vector3 u(q.x, q.y, q.z);
    // Expects a unit q. For 90 degrees about Y and v = (0, 0, 1), t is (1.4142, 0, 0), and the sum
    // below is v + (1, 0, 0) + (0, 0, -1) = (1, 0, 0).
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    return os << '(' << FormatFloat(q.x) << ", " << FormatFloat(q.y) << ", " << FormatFloat(q.z) << ", "
              << FormatFloat(q.w) << ')';
}

}  // namespace vorn
