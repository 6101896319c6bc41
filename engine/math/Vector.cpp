/*
 * Implements the vector operations that need roots, trigonometry or text output. The three types
 * share one pattern: normalising gives zero for very short vectors, Lerp clamps t and forwards to
 * the unclamped form, and MoveTowards steps along the normalised difference. Angles meet in
 * AngleFromDot, two-dimensional damping borrows the Vector3 version, and Slerp and RotateTowards
 * turn directions through SlerpDirection and a quaternion. The only thing carried from call to
 * call is the SmoothDamp velocity, which the caller owns and passes back in.
 */
#include "engine/math/Vector.h"

#include <cmath>
#include <ostream>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/text/Format.h"

namespace vorn {

namespace {
constexpr float kNormalizeEpsilon = 1e-5f;

// Angle between two vectors given their dot product and squared lengths, in degrees.
float AngleFromDot(double dot, double sqrA, double sqrB) {
    const double denominator = std::sqrt(sqrA * sqrB);
    // A zero-length vector has no direction, so its angle to anything is reported as 0.
    if (denominator < 1e-15) return 0.0f;
    double c = dot / denominator;
    // Rounding can take the cosine of parallel vectors slightly past 1, where acos gives NaN.
    c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
    return static_cast<float>(std::acos(c) * (180.0 / 3.14159265358979323846));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Vector2
// ---------------------------------------------------------------------------------------------
float Vector2::magnitude() const {
    return std::sqrt(sqrMagnitude());
}

Vector2 Vector2::normalized() const {
    const float m = magnitude();
    // Dividing by a tiny length would blow rounding noise up to a full-size direction. A NaN
    // length fails the comparison too and gives zero.
    return m > kNormalizeEpsilon ? *this / m : zero;
}

float Vector2::Distance(const Vector2& a, const Vector2& b) {
    return (a - b).magnitude();
}

Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    const Vector2 to = target - current;
    const float sq = to.sqrMagnitude();
    // Squaring hides the sign, so a negative delta is tested separately, or -5 would count as a
    // reach of 5. The zero test comes first and guards the division below for negative deltas.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    // From (0, 0) towards (3, 4) by 2, the direction is (0.6, 0.8) and the result (1.2, 1.6).
    return current + to / std::sqrt(sq) * maxDistanceDelta;
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    return AngleFromDot(double(from.x) * to.x + double(from.y) * to.y,
                        double(from.x) * from.x + double(from.y) * from.y,
                        double(to.x) * to.x + double(to.y) * to.y);
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    // This is the z of the cross product: right to up gives 1, hence +90. For opposite vectors it
    // is zero, and the sign is whatever Mathf::Sign returns for that.
    const float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
    return Angle(from, to) * sign;
}

Vector2 Vector2::Min(const Vector2& a, const Vector2& b) {
    // fmin ignores a NaN when the other operand is a number, so one bad component does not spread.
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)};
}
Vector2 Vector2::Max(const Vector2& a, const Vector2& b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
    const float sq = v.sqrMagnitude();
    // The strict test keeps a zero vector away from the division. With a limit of 2.5, (3, 4)
    // becomes (1.5, 2).
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vector2 Vector2::Reflect(const Vector2& direction, const Vector2& normal) {
    // The normal must have unit length: (1, -1) against (0, 1) has dot -1 and becomes (1, 1).
    return direction - 2.0f * Dot(normal, direction) * normal;
}

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    // z is zero in the position, target and velocity, so the three-dimensional result stays in the
    // plane and dropping z loses nothing.
    Vector3 v3(velocity);
    const Vector3 r =
        Vector3::SmoothDamp(Vector3(current), Vector3(target), v3, smoothTime, maxSpeed, deltaTime);
    velocity = Vector2(v3);
    return Vector2(r);
}

std::ostream& operator<<(std::ostream& os, const Vector2& v) {
    return os << '(' << FormatFloat(v.x) << ", " << FormatFloat(v.y) << ')';
}

// ---------------------------------------------------------------------------------------------
// Vector3
// ---------------------------------------------------------------------------------------------
float Vector3::magnitude() const {
    return std::sqrt(sqrMagnitude());
}

Vector3 Vector3::normalized() const {
    const float m = magnitude();
    return m > kNormalizeEpsilon ? *this / m : zero;
}

float Vector3::Distance(const Vector3& a, const Vector3& b) {
    return (a - b).magnitude();
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 to = target - current;
    const float sq = to.sqrMagnitude();
    // Returning the target itself, not current plus a rounded step, makes arrival exact.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + to / std::sqrt(sq) * maxDistanceDelta;
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    // Double keeps large inputs finite: a component of 1e20 squares to 1e40, beyond the range of
    // float.
    const double dot = double(from.x) * to.x + double(from.y) * to.y + double(from.z) * to.z;
    const double sa = double(from.x) * from.x + double(from.y) * from.y + double(from.z) * from.z;
    const double sb = double(to.x) * to.x + double(to.y) * to.y + double(to.z) * to.z;
    return AngleFromDot(dot, sa, sb);
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // Only the side of the axis matters, not its length. Forward to right about up has its cross
    // product along up, so the result is +90.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    const float sq = Dot(onNormal, onNormal);
    if (sq < Mathf::Epsilon) return zero;
    // Dividing by the squared length allows a normal of any usable length: (3, 4, 0) onto (2, 0,
    // 0) is 2 * 6 / 4 = 3 along x.
    return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    const float sq = Dot(planeNormal, planeNormal);
    // With a near-zero normal nothing is removed, matching Project, which returns zero then; the
    // two results still add up to v.
    if (sq < Mathf::Epsilon) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sq);
}

Vector3 Vector3::Reflect(const Vector3& direction, const Vector3& normal) {
    return direction - 2.0f * Dot(normal, direction) * normal;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    const float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vector3 Vector3::Min(const Vector3& a, const Vector3& b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
Vector3 Vector3::Max(const Vector3& a, const Vector3& b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}

namespace {
// Any unit vector perpendicular to the unit vector d.
Vector3 AnyPerpendicular(const Vector3& d) {
    Vector3 p = Vector3::Cross(d, Vector3::up);
    // A direction within about 0.06 degrees of vertical is almost parallel to up, so the cross
    // product with right takes over.
    if (p.sqrMagnitude() < 1e-6f) p = Vector3::Cross(d, Vector3::right);
    return p.normalized();
}

// Turns direction a (unit) towards b (unit) by the fraction t of the angle between them.
Vector3 SlerpDirection(const Vector3& a, const Vector3& b, float t) {
    const float angle = Vector3::Angle(a, b);
    // Nearly equal directions give a cross product too small to serve as an axis, while a
    // normalised straight blend is accurate at that size.
    if (angle < 1e-4f) return Vector3::LerpUnclamped(a, b, t).normalized();
    Vector3 axis = Vector3::Cross(a, b);
    // Past the test above, a vanishing cross product means opposite directions, where a
    // perpendicular axis of any heading gives a valid half turn.
    if (axis.sqrMagnitude() < 1e-10f) axis = AnyPerpendicular(a);
    return Quaternion::AngleAxis(angle * t, axis) * a;
}
}  // namespace

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    const float ma = a.magnitude(), mb = b.magnitude();
    // A near-zero vector has no direction to turn, so the blend is a straight line instead.
    if (ma < kNormalizeEpsilon || mb < kNormalizeEpsilon) return LerpUnclamped(a, b, t);
    // Direction and length blend apart: lengths 2 and 4 at t = 0.5 give length 3.
    return SlerpDirection(a / ma, b / mb, t) * (ma + (mb - ma) * t);
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    const float mc = current.magnitude(), mt = target.magnitude();
    if (mc < kNormalizeEpsilon || mt < kNormalizeEpsilon)
        return MoveTowards(current, target, maxMagnitudeDelta);
    const float angle = Angle(current, target) * Mathf::Deg2Rad;
    // The zero test matters for a negative maxRadiansDelta, which passes the first comparison and
    // would then divide by zero. For other angles a negative delta turns away from the target.
    const float t = angle <= maxRadiansDelta || angle == 0.0f ? 1.0f : maxRadiansDelta / angle;
    // A completed turn takes the target direction directly, without rounding from the quaternion.
    const Vector3 dir = t >= 1.0f ? target / mt : SlerpDirection(current / mc, target / mt, t);
    return dir * Mathf::MoveTowards(mc, mt, maxMagnitudeDelta);
}

Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 const& targetIn, Vector3& velocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of exp(-x): at x = 1 it gives 1 / 2.715 = 0.368. It stays between 0
    // and 1 for non-negative x, so a long frame cannot make the spring explode.
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - targetIn;
    const Vector3 originalTo = targetIn;
    const float maxChange = maxSpeed * smoothTime;
    const float sq = change.sqrMagnitude();
    // Speed is limited by shortening the distance being chased; the working target below is moved
    // closer to match.
    if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
    const Vector3 target = current - change;
    // Must be computed before velocity is overwritten, because both the new velocity and the
    // output use the old one.
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * k;
    Vector3 output = target + (change + temp) * k;
    // Never pass the original target: stop on it.
    if (Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        // Without clearing it, the leftover velocity would carry the next call past the target.
        velocity = zero;
    }
    return output;
}

std::ostream& operator<<(std::ostream& os, const Vector3& v) {
    return os << '(' << FormatFloat(v.x) << ", " << FormatFloat(v.y) << ", " << FormatFloat(v.z) << ')';
}

// ---------------------------------------------------------------------------------------------
// Vector4
// ---------------------------------------------------------------------------------------------
float Vector4::magnitude() const {
    return std::sqrt(sqrMagnitude());
}

Vector4 Vector4::normalized() const {
    const float m = magnitude();
    // w counts towards the length, so (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8).
    return m > kNormalizeEpsilon ? *this / m : zero;
}

float Vector4::Distance(const Vector4& a, const Vector4& b) {
    return (a - b).magnitude();
}

Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    const Vector4 to = target - current;
    const float sq = to.sqrMagnitude();
    // The same arrival rule as the smaller types, with the distance measured over all four
    // components.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + to / std::sqrt(sq) * maxDistanceDelta;
}

Vector4 Vector4::Min(const Vector4& a, const Vector4& b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z), std::fmin(a.w, b.w)};
}
Vector4 Vector4::Max(const Vector4& a, const Vector4& b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z), std::fmax(a.w, b.w)};
}

std::ostream& operator<<(std::ostream& os, const Vector4& v) {
    return os << '(' << FormatFloat(v.x) << ", " << FormatFloat(v.y) << ", " << FormatFloat(v.z) << ", "
              << FormatFloat(v.w) << ')';
}

}  // namespace vorn
