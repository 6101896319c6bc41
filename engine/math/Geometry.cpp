/*
 * Implements the larger operations of the geometry types; the short accessors they rest on sit
 * inline in the header. Planes store a unit normal and an offset, and the side tests and ray casts
 * read both. Boxes store center and half size, so most queries first derive the min and max
 * corners, and edits that move corners go back through SetMinMax. Matrices wrap a column-major glm
 * matrix and treat vectors as columns, so rotation() can recover what TRS put in by way of
 * lossyScale(). Apart from the setters and the growing methods of Bounds, methods leave their
 * object unchanged.
 */
#include "engine/math/Geometry.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>
#include <limits>
#include <ostream>

#include "engine/math/Mathf.h"
#include "engine/text/Format.h"

namespace vorn {

std::ostream& operator<<(std::ostream& os, const Ray& r) {
    return os << "Origin: " << r.origin << ", Dir: " << r.direction;
}

// ---------------------------------------------------------------------------------------------
// Plane
// ---------------------------------------------------------------------------------------------
Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c) {
    Set3Points(a, b, c);
}

void Plane::SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint) {
    normal = inNormal.normalized();
    // Uses the stored unit normal rather than inNormal, whose length would otherwise scale the
    // offset. Normal (0,2,0) through (0,3,0) gives (0,1,0) and distance -3.
    distance = -Vector3::Dot(normal, inPoint);
}

void Plane::Set3Points(const Vector3& a, const Vector3& b, const Vector3& c) {
    // The order of the points picks the front: swapping b and c reverses the normal. Collinear
    // points have a zero cross product and so define no plane.
    normal = Vector3::Cross(b - a, c - a).normalized();
    distance = -Vector3::Dot(normal, a);
}

bool Plane::SameSide(const Vector3& a, const Vector3& b) const {
    const float da = GetDistanceToPoint(a), db = GetDistanceToPoint(b);
    // A point exactly on the plane counts as being on the back, which agrees with GetSide.
    return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float vdot = Vector3::Dot(ray.direction, normal);
    // Putting origin + t * direction into the plane equation gives t * vdot = ndot. From (0,5,0)
    // straight down onto the plane y = 0, vdot is -1 and ndot is -5, so enter is 5.
    const float ndot = -Vector3::Dot(ray.origin, normal) - distance;
    // Against zero, Approximately leaves only its tiny absolute tolerance, so a nearly parallel
    // ray still passes and can report a very large distance.
    if (Mathf::Approximately(vdot, 0.0f)) {
        enter = 0.0f;
        return false;
    }
    enter = ndot / vdot;
    // An origin lying on the plane gives enter 0 and also returns false.
    return enter > 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Bounds
// ---------------------------------------------------------------------------------------------
void Bounds::SetMinMax(const Vector3& mn, const Vector3& mx) {
    // The extents come first because the center is derived from them. The corners are not sorted:
    // if mn exceeds mx on an axis, that extent turns negative and Contains rejects every point.
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
}

bool Bounds::Contains(const Vector3& p) const {
    const Vector3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    const Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

void Bounds::Encapsulate(const Vector3& p) {
    // Rebuilding from corners moves the center too: an x range of 0 to 2 that takes in 4 becomes 0
    // to 4, with center 2 and extent 2.
    SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p));
}

void Bounds::Encapsulate(const Bounds& b) {
    // Two opposite corners are enough, because both boxes are aligned to the same axes.
    Encapsulate(b.center - b.extents);
    Encapsulate(b.center + b.extents);
}

void Bounds::Expand(float amount) {
    // Halved because extents are half sizes: an amount of 2 moves each face out by 1 while the
    // center stays. A negative amount shrinks the box and can drive the extents below zero.
    extents += Vector3(amount, amount, amount) * 0.5f;
}
void Bounds::Expand(const Vector3& amount) {
    extents += amount * 0.5f;
}

Vector3 Bounds::ClosestPoint(const Vector3& p) const {
    const Vector3 mn = min(), mx = max();
    // The axes are independent in an aligned box, so clamping each coordinate separately yields
    // the nearest point.
    return {Mathf::Clamp(p.x, mn.x, mx.x), Mathf::Clamp(p.y, mn.y, mx.y), Mathf::Clamp(p.z, mn.z, mx.z)};
}

float Bounds::SqrDistance(const Vector3& p) const {
    // Zero for a point inside. A point 3 beyond one face and 4 beyond another gives 25.
    return (ClosestPoint(p) - p).sqrMagnitude();
}

bool Bounds::IntersectRay(const Ray& ray) const {
    float d;
    return IntersectRay(ray, d);
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    // Slabs: the ray is inside the box between the last entry and the first exit.
    const Vector3 mn = min(), mx = max();
    // The interval starts as the whole line, and each axis then narrows it.
    float tmin = -std::numeric_limits<float>::infinity();
    float tmax = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        const float o = ray.origin[i], d = ray.direction[i];
        // A ray parallel to this slab never crosses its faces, so the origin alone decides.
        // Dividing here could give 0/0 for an origin on a face.
        if (std::fabs(d) < 1e-12f) {
            if (o < mn[i] || o > mx[i]) return false;
            continue;
        }
        // For a box from -1 to 1 and a ray from x = -3 along +x, t0 is 2 and t1 is 4, so the
        // reported distance is 2.
        float t0 = (mn[i] - o) / d, t1 = (mx[i] - o) / d;
        // A negative direction component meets the max face first.
        if (t0 > t1) std::swap(t0, t1);
        tmin = Mathf::Max(tmin, t0);
        tmax = Mathf::Min(tmax, t1);
        if (tmin > tmax) return false;
    }
    // The box lies wholly behind the origin. On this and the other false returns, distance is left
    // unwritten.
    if (tmax < 0.0f) return false;
    distance = Mathf::Max(tmin, 0.0f);
    return true;
}

bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
}

std::ostream& operator<<(std::ostream& os, const Bounds& b) {
    return os << "Center: " << b.center << ", Extents: " << b.extents;
}

// ---------------------------------------------------------------------------------------------
// Rect
// ---------------------------------------------------------------------------------------------
bool Rect::Contains(const Vector2& p) const {
    // Sorting the edges handles negative sizes: x 5 with width -2 covers 3 up to, but not
    // including, 5. A rect with zero width or height contains nothing.
    const float x0 = Mathf::Min(xMin(), xMax()), x1 = Mathf::Max(xMin(), xMax());
    const float y0 = Mathf::Min(yMin(), yMax()), y1 = Mathf::Max(yMin(), yMax());
    return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
}

bool Rect::Overlaps(const Rect& o) const {
    const float ax0 = Mathf::Min(xMin(), xMax()), ax1 = Mathf::Max(xMin(), xMax());
    const float ay0 = Mathf::Min(yMin(), yMax()), ay1 = Mathf::Max(yMin(), yMax());
    const float bx0 = Mathf::Min(o.xMin(), o.xMax()), bx1 = Mathf::Max(o.xMin(), o.xMax());
    const float by0 = Mathf::Min(o.yMin(), o.yMax()), by1 = Mathf::Max(o.yMin(), o.yMax());
    // The comparisons are strict, yet a zero-size rect strictly inside another still overlaps it,
    // although it contains no point.
    return bx1 > ax0 && bx0 < ax1 && by1 > ay0 && by0 < ay1;
}

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(x:" << FormatFloat(r.x) << ", y:" << FormatFloat(r.y) << ", width:" << FormatFloat(r.width)
              << ", height:" << FormatFloat(r.height) << ')';
}

// ---------------------------------------------------------------------------------------------
// Matrix4x4
// ---------------------------------------------------------------------------------------------
Matrix4x4::Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
    : m(c0.ToGlm(), c1.ToGlm(), c2.ToGlm(), c3.ToGlm()) {}

void Matrix4x4::SetRow(int i, const Vector4& r) {
    // glm's first index is the column, so a row is written across all four columns.
    m[0][i] = r.x;
    m[1][i] = r.y;
    m[2][i] = r.z;
    m[3][i] = r.w;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
    return glm::translate(glm::mat4(1.0f), v.ToGlm());
}

// The quaternion algebra is the same as glm's, so glm's matrix of it rotates as operator* does.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    // mat4_cast expects a unit quaternion; another length would distort the result.
    return glm::mat4_cast(q.normalized().ToGlm());
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
    return glm::scale(glm::mat4(1.0f), v.ToGlm());
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    glm::mat4 r = glm::mat4_cast(rotation.normalized().ToGlm());
    // Scaling the columns equals Translate * Rotate * Scale without the two products: scale acts
    // on the local axes first, then rotation, then translation. With no rotation, position
    // (10,0,0) and scale 2, the point (1,0,0) lands on (12,0,0).
    r[0] *= scale.x;
    r[1] *= scale.y;
    r[2] *= scale.z;
    r[3] = glm::vec4(position.x, position.y, position.z, 1.0f);
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const glm::vec4 v = m * glm::vec4(p.x, p.y, p.z, 1.0f);
    // With w at zero the point has no finite image, so the undivided components are returned.
    if (v.w == 0.0f) return {v.x, v.y, v.z};
    return {v.x / v.w, v.y / v.w, v.z / v.w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    // Matches MultiplyPoint only while the bottom row is (0,0,0,1), as TRS builds it.
    const glm::vec4 v = m * glm::vec4(p.x, p.y, p.z, 1.0f);
    return {v.x, v.y, v.z};
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& d) const {
    // A w of 0 cancels the translation column.
    const glm::vec4 v = m * glm::vec4(d.x, d.y, d.z, 0.0f);
    return {v.x, v.y, v.z};
}

Matrix4x4 Matrix4x4::inverse() const {
    // The test is exact, so a nearly singular matrix is still inverted, with very large entries.
    // Extremely small scales can underflow to a zero determinant and count as singular.
    if (glm::determinant(m) == 0.0f) return zero;
    return glm::inverse(m);
}

Matrix4x4 Matrix4x4::transpose() const {
    return glm::transpose(m);
}

float Matrix4x4::determinant() const {
    return glm::determinant(m);
}

bool Matrix4x4::isIdentity() const {
    return m == glm::mat4(1.0f);
}

Vector3 Matrix4x4::lossyScale() const {
    Vector3 s(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
    // A negative determinant shows that there is a mirror but not on which axis, so x carries the
    // sign by convention: Scale(1,-1,1) reads back as (-1,1,1).
    if (glm::determinant(glm::mat3(m)) < 0.0f) s.x = -s.x;
    return s;
}

Quaternion Matrix4x4::rotation() const {
    const Vector3 s = lossyScale();
    // A collapsed axis has no direction left, and the divisions below would be by zero.
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return Quaternion::identity;
    // Dividing by the signed x scale turns a mirrored basis back into a proper rotation, which a
    // quaternion can represent.
    const Vector3 r = Vector3(glm::vec3(m[0])) / s.x;
    const Vector3 u = Vector3(glm::vec3(m[1])) / s.y;
    const Vector3 f = Vector3(glm::vec3(m[2])) / s.z;
    return Quaternion::FromBasis(r, u, f);
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    // Applied to a column vector, b acts first and a second.
    return a.m * b.m;
}

Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
    return Vector4(a.m * v.ToGlm());
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    return a.m == b.m;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& mat) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) os << FormatFixed(mat(r, c), 5) << (c < 3 ? "\t" : "\n");
    }
    return os;
}

}  // namespace vorn
