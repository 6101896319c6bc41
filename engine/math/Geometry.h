// Geometry value types: Ray, Plane, Bounds (axis-aligned box), Rect (2D), Matrix4x4.
// All left-handed and consistent with Quaternion: TRS(p, Euler(0,90,0), s) maps forward to right.
//   Ray ray(origin, dir);  float t;  if (bounds.IntersectRay(ray, t)) hit = ray.GetPoint(t);
//   Matrix4x4 m = Matrix4x4::TRS(pos, rot, Vector3::one);  Vector3 w = m.MultiplyPoint3x4(local);
// Matrix4x4 indexes as (row, column) like the reference engine; the glm matrix inside is
// column-major (glm's m[column][row]).
#pragma once

#include <glm/mat4x4.hpp>
#include <iosfwd>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace vorn {

// ---------------------------------------------------------------------------------------------
// Ray
// ---------------------------------------------------------------------------------------------
struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward;  // always normalised

    Ray() = default;
    Ray(const Vector3& origin_, const Vector3& direction_)
        : origin(origin_), direction(direction_.normalized()) {}
    void SetDirection(const Vector3& d) { direction = d.normalized(); }
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};
std::ostream& operator<<(std::ostream& os, const Ray& r);

// ---------------------------------------------------------------------------------------------
// Plane: the points p with Dot(normal, p) + distance == 0.
// ---------------------------------------------------------------------------------------------
struct Plane {
    Vector3 normal = Vector3::up;
    float distance = 0;

    Plane() = default;
    Plane(const Vector3& inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}
    Plane(const Vector3& a, const Vector3& b, const Vector3& c);  // clockwise-seen-from-front order

    void SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint);
    void Set3Points(const Vector3& a, const Vector3& b, const Vector3& c);
    void Flip() {
        normal = -normal;
        distance = -distance;
    }
    Plane flipped() const { return Plane(-normal, -distance); }
    void Translate(const Vector3& t) { distance -= Vector3::Dot(normal, t); }

    float GetDistanceToPoint(const Vector3& p) const { return Vector3::Dot(normal, p) + distance; }
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.0f; }
    bool SameSide(const Vector3& a, const Vector3& b) const;
    Vector3 ClosestPointOnPlane(const Vector3& p) const { return p - normal * GetDistanceToPoint(p); }
    // enter = distance along the ray to the plane. False when parallel (enter = 0) or when the
    // plane is behind the origin (enter is then negative).
    bool Raycast(const Ray& ray, float& enter) const;
};

// ---------------------------------------------------------------------------------------------
// Bounds: axis-aligned box by center and extents (half size).
// ---------------------------------------------------------------------------------------------
struct Bounds {
    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    void SetSize(const Vector3& s) { extents = s * 0.5f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMin(const Vector3& m) { SetMinMax(m, max()); }
    void SetMax(const Vector3& m) { SetMinMax(min(), m); }
    void SetMinMax(const Vector3& min, const Vector3& max);

    bool Contains(const Vector3& p) const;       // faces included
    bool Intersects(const Bounds& other) const;  // touching counts
    void Encapsulate(const Vector3& p);
    void Encapsulate(const Bounds& b);
    void Expand(float amount);  // grows the size by amount on every axis
    void Expand(const Vector3& amount);
    Vector3 ClosestPoint(const Vector3& p) const;  // p itself when inside
    float SqrDistance(const Vector3& p) const;
    bool IntersectRay(const Ray& ray) const;
    // distance: along the ray to the entry point (0 when the origin is inside).
    bool IntersectRay(const Ray& ray, float& distance) const;
};
bool operator==(const Bounds& a, const Bounds& b);
inline bool operator!=(const Bounds& a, const Bounds& b) {
    return !(a == b);
}
std::ostream& operator<<(std::ostream& os, const Bounds& b);

// ---------------------------------------------------------------------------------------------
// Rect: x, y is the minimum corner (bottom-left in screen and UI space).
// ---------------------------------------------------------------------------------------------
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    // The setters keep the opposite edge where it is.
    void SetXMin(float v) {
        const float m = xMax();
        x = v;
        width = m - x;
    }
    void SetYMin(float v) {
        const float m = yMax();
        y = v;
        height = m - y;
    }
    void SetXMax(float v) { width = v - x; }
    void SetYMax(float v) { height = v - y; }

    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }
    void SetPosition(const Vector2& p) {
        x = p.x;
        y = p.y;
    }
    void SetSize(const Vector2& s) {
        width = s.x;
        height = s.y;
    }
    void SetCenter(const Vector2& c) {
        x = c.x - width * 0.5f;
        y = c.y - height * 0.5f;
    }

    // Minimum edges inclusive, maximum edges exclusive; negative sizes are handled.
    bool Contains(const Vector2& p) const;
    bool Overlaps(const Rect& other) const;  // open intervals: touching edges do not overlap
};
constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const Rect& a, const Rect& b) {
    return !(a == b);
}
std::ostream& operator<<(std::ostream& os, const Rect& r);

// ---------------------------------------------------------------------------------------------
// Matrix4x4
// ---------------------------------------------------------------------------------------------
struct Matrix4x4 {
    glm::mat4 m{1.0f};

    Matrix4x4() = default;
    Matrix4x4(const glm::mat4& g) : m(g) {}
    // Columns as the reference engine's constructor takes them.
    Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3);
    const glm::mat4& ToGlm() const { return m; }

    float operator()(int row, int column) const { return m[column][row]; }
    float& operator()(int row, int column) { return m[column][row]; }
    Vector4 GetColumn(int i) const { return Vector4(m[i]); }
    Vector4 GetRow(int i) const { return {m[0][i], m[1][i], m[2][i], m[3][i]}; }
    void SetColumn(int i, const Vector4& c) { m[i] = c.ToGlm(); }
    void SetRow(int i, const Vector4& r);

    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& v);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& v);
    void SetTRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
        *this = TRS(position, rotation, scale);
    }

    Vector3 MultiplyPoint(const Vector3& p) const;     // full projective transform (divides by w)
    Vector3 MultiplyPoint3x4(const Vector3& p) const;  // affine only
    Vector3 MultiplyVector(const Vector3& v) const;    // rotation and scale, no translation

    Matrix4x4 inverse() const;  // zero matrix when singular
    Matrix4x4 transpose() const;
    float determinant() const;
    bool isIdentity() const;
    Vector3 GetPosition() const { return {m[3][0], m[3][1], m[3][2]}; }
    Quaternion rotation() const;  // of the upper 3x3 with the scale divided out
    Vector3 lossyScale() const;   // column lengths, the first negated for a mirrored matrix

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;
};
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, const Vector4& v);
bool operator==(const Matrix4x4& a, const Matrix4x4& b);  // exact
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) {
    return !(a == b);
}
std::ostream& operator<<(std::ostream& os, const Matrix4x4& mat);

inline const Matrix4x4 Matrix4x4::identity{glm::mat4(1.0f)};
inline const Matrix4x4 Matrix4x4::zero{glm::mat4(0.0f)};

}  // namespace vorn
