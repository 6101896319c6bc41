// Vector2, Vector3, Vector4: small value types in the reference engine's shape.
// Left-handed, y up, z forward, x right; angles in degrees.
//   Vector3 p = Vector3::forward * 2.0f + Vector3::up;
//   float d = Vector3::Distance(p, Vector3::zero);   Vector3 n = p.normalized();
// == and != are approximate (squared distance below 1e-10), as the reference engine compares.
// Conversions from glm types are implicit; ToGlm() goes the other way.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <iosfwd>

namespace vorn {

// Vector2 and Vector3 convert into each other, so one must be named before it is defined. A
// reference parameter is all that an incomplete type allows here.
struct Vector3;
struct Vector4;

// ---------------------------------------------------------------------------------------------
// Vector2
// ---------------------------------------------------------------------------------------------
struct Vector2 {
    float x = 0, y = 0;

    // The member initialisers make a default-constructed vector zero, so no component is left
    // unset.
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Not explicit, so a glm::vec2 can be passed wherever a Vector2 is expected.
    constexpr Vector2(const glm::vec2& v) : x(v.x), y(v.y) {}
    // Only declared here because the body reads members of Vector3, which is still incomplete; the
    // definition is at the end of the header. The conversion is implicit, so z can be lost without
    // a cast in sight.
    constexpr Vector2(const Vector3& v);  // drops z
    glm::vec2 ToGlm() const { return glm::vec2(x, y); }

    // Index 0 is x and every other value is y, so an index outside the range still lands on a
    // component.
    float& operator[](int i) { return i == 0 ? x : y; }
    constexpr float operator[](int i) const { return i == 0 ? x : y; }
    void Set(float x_, float y_) {
        x = x_;
        y = y_;
    }

    float magnitude() const;
    // Saves the root when only comparing lengths; compare it with a squared limit. Components
    // beyond about 1.8e19 overflow it to infinity.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const;  // zero when the magnitude is below 1e-5
    // Changes the vector in place, unlike normalized(); a very short vector becomes zero, so the
    // result is not guaranteed to have length 1.
    void Normalize() { *this = normalized(); }

    // Positive when the vectors point to the same side, zero when they are perpendicular: (1, 2)
    // and (3, 4) give 3 + 8 = 11.
    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b);
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t);  // t clamped to [0,1]
    // t outside [0, 1] extrapolates: from 0 to 10, t = 1.5 gives 15. At t = 1 rounding can leave
    // the result slightly off b.
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Lands exactly on target once it is within reach; a negative delta moves away from it.
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
    // The order of the arguments does not matter, and a zero-length vector gives 0.
    static float Angle(const Vector2& from, const Vector2& to);        // degrees, [0,180]
    static float SignedAngle(const Vector2& from, const Vector2& to);  // degrees, counter-clockwise positive
    // Multiplies component by component and returns a vector, unlike Dot, which sums the products.
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 Min(const Vector2& a, const Vector2& b);
    static Vector2 Max(const Vector2& a, const Vector2& b);
    // Keeps the direction and returns vectors within the limit unchanged.
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
    // A quarter turn counter-clockwise with the length kept: (1, 0) becomes (0, 1).
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    // normal must be a unit vector, because its length is not divided out.
    static Vector2 Reflect(const Vector2& direction, const Vector2& normal);
    // velocity is both input and output: keep one variable for each damped value and pass it again
    // on the next call. Starting it at zero means starting at rest.
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity,
                              float smoothTime, float maxSpeed, float deltaTime);

    constexpr Vector2 operator-() const { return {-x, -y}; }
    // Returns the vector itself, so compound assignments can be chained as with built-in types.
    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // There is no zero test; dividing by zero gives infinities or NaN, so callers check the length
    // beforehand.
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    // Only declared here, because a class cannot hold a constexpr object of its own still
    // incomplete type. The values follow at the end of the header.
    static const Vector2 zero, one, up, down, left, right;
};

// The arithmetic operators are free functions, so implicit conversions such as the one from
// glm::vec2 apply to the left operand as well as the right.
constexpr Vector2 operator+(const Vector2& a, const Vector2& b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator*(const Vector2& a, float s) {
    return {a.x * s, a.y * s};
}
// The scalar-first form lets expressions such as 2.0f * Dot(normal, direction) * normal in Reflect
// read in the usual order.
constexpr Vector2 operator*(float s, const Vector2& a) {
    return {a.x * s, a.y * s};
}
constexpr Vector2 operator/(const Vector2& a, float s) {
    return {a.x / s, a.y / s};
}
constexpr bool operator==(const Vector2& a, const Vector2& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    // The limit is on the squared distance, so vectors closer than about 0.00001 are equal. This
    // is not transitive, since a chain of equal neighbours can drift apart, which makes it
    // unsuitable for hashing or sorted keys.
    return dx * dx + dy * dy < 9.99999944e-11f;
}
constexpr bool operator!=(const Vector2& a, const Vector2& b) {
    // Defined through == so the two cannot disagree. A vector with a NaN component fails the
    // comparison and is therefore unequal even to itself.
    return !(a == b);
}
std::ostream& operator<<(std::ostream& os, const Vector2& v);

// ---------------------------------------------------------------------------------------------
// Vector3
// ---------------------------------------------------------------------------------------------
struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Leaves the vector in the z = 0 plane, the same result as converting a Vector2.
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0) {}
    // The implicit widening that Vector2::SmoothDamp uses to reach the Vector3 version.
    constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0) {}
    constexpr Vector3(const glm::vec3& v) : x(v.x), y(v.y), z(v.z) {}
    glm::vec3 ToGlm() const { return glm::vec3(x, y, z); }

    // Any index other than 0 or 1 lands on z. The non-const form returns a reference, so v[2] = 1
    // writes to the vector.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    void Set(float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
    }

    float magnitude() const;
    // Also the cheap test for a zero vector: normalized() returns exact zero for short input,
    // which makes this exactly 0.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const;  // zero when the magnitude is below 1e-5
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // Swapping the operands flips the sign: up crossed with forward is right, while forward
    // crossed with up is left. The length is the product of both lengths and the sine between
    // them, so parallel vectors give zero.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // The static forms forward to the members, so both spellings give the same result.
    static float Magnitude(const Vector3& v) { return v.magnitude(); }
    static constexpr float SqrMagnitude(const Vector3& v) { return v.sqrMagnitude(); }
    // Returns a new vector and leaves v alone, while the member Normalize() without arguments
    // changes its object.
    static Vector3 Normalize(const Vector3& v) { return v.normalized(); }
    static float Distance(const Vector3& a, const Vector3& b);
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);  // t clamped to [0,1]
    // Slerp and SlerpDirection fall back on this where an angle or an axis cannot be found
    // reliably.
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Steps by at most maxDistanceDelta and never overshoots; a negative delta moves away.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
    static float Angle(const Vector3& from, const Vector3& to);  // degrees, [0,180]
    // Angle from `from` to `to`, negative when the turn is clockwise seen from the tip of axis.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    // onNormal need not be unit length; a near-zero one gives the zero vector.
    static Vector3 Project(const Vector3& v, const Vector3& onNormal);
    // The part of v that Project leaves out, so the two results add up to v. A near-zero normal
    // returns v unchanged.
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
    static Vector3 Reflect(const Vector3& direction, const Vector3& normal);
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    // Stretches each axis by its own factor: (1, 2, 3) with (2, 1, 0) gives (2, 2, 0).
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    // Works on each component separately, so the result may equal neither input: (1, 5, 0) and (2,
    // 3, 0) give (1, 3, 0).
    static Vector3 Min(const Vector3& a, const Vector3& b);
    static Vector3 Max(const Vector3& a, const Vector3& b);
    // Spherical interpolation of directions (lengths interpolate linearly); t clamped.
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
    // Rotates current towards target by at most maxRadiansDelta, length by at most maxMagnitudeDelta.
    static Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                                 float maxMagnitudeDelta);
    // Critically damped spring per axis (same rules as Mathf::SmoothDamp, speed limit on the length).
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                              float smoothTime, float maxSpeed, float deltaTime);

    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    // These become constant expressions through the definitions below, and up also serves as a
    // default argument of Quaternion::LookRotation.
    static const Vector3 zero, one, up, down, left, right, forward, back;
};

// Adding a Vector2 to a Vector3 directly is ambiguous, because each converts to the other and both
// overloads fit equally well. Convert one side explicitly to choose the dimension.
constexpr Vector3 operator+(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator*(const Vector3& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator*(float s, const Vector3& a) {
    return {a.x * s, a.y * s, a.z * s};
}
// The divisor is not checked; normalized() and LookRotation test the length before they divide.
constexpr Vector3 operator/(const Vector3& a, float s) {
    return {a.x / s, a.y / s, a.z / s};
}
constexpr bool operator==(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // The same squared limit as for Vector2, now with z included, so a small difference spread
    // over three axes adds up.
    return dx * dx + dy * dy + dz * dz < 9.99999944e-11f;
}
constexpr bool operator!=(const Vector3& a, const Vector3& b) {
    return !(a == b);
}
std::ostream& operator<<(std::ostream& os, const Vector3& v);

// ---------------------------------------------------------------------------------------------
// Vector4
// ---------------------------------------------------------------------------------------------
struct Vector4 {
    // w starts at 0. In homogeneous coordinates that is a direction, so a point needs its w of 1
    // passed in.
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0) {}
    constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0) {}
    // Lets a position be extended with an explicit w, where the conversion from a Vector3 alone
    // sets it to 0.
    constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0), w(0) {}
    constexpr Vector4(const glm::vec4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
    glm::vec4 ToGlm() const { return glm::vec4(x, y, z, w); }
    // Drops w without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6), so a perspective divide has
    // to be done beforehand.
    constexpr operator Vector3() const { return {x, y, z}; }
    constexpr operator Vector2() const { return {x, y}; }

    // Any index other than 0, 1 or 2 lands on w.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    void Set(float x_, float y_, float z_, float w_) {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }

    float magnitude() const;
    // w takes part like the other components, so a point with w = 1 measures longer than its x, y
    // and z alone.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    Vector4 normalized() const;  // zero when the magnitude is below 1e-5
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b);
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t);  // t clamped to [0,1]
    // w is blended with the rest, so mixing a w of 0 with a w of 1 passes through fractional
    // values.
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta);
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    static Vector4 Min(const Vector4& a, const Vector4& b);
    static Vector4 Max(const Vector4& a, const Vector4& b);

    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4& operator+=(const Vector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vector4& operator-=(const Vector4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vector4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    constexpr Vector4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }

    // As in the smaller types, declared const here and given constexpr values once the type is
    // complete.
    static const Vector4 zero, one;
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator*(const Vector4& a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vector4 operator*(float s, const Vector4& a) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vector4 operator/(const Vector4& a, float s) {
    return {a.x / s, a.y / s, a.z / s, a.w / s};
}
constexpr bool operator==(const Vector4& a, const Vector4& b) {
    // The difference is dotted with itself, so a mismatch in w alone is enough to make two vectors
    // unequal.
    const Vector4 d = a - b;
    return Vector4::Dot(d, d) < 9.99999944e-11f;
}
constexpr bool operator!=(const Vector4& a, const Vector4& b) {
    return !(a == b);
}
std::ostream& operator<<(std::ostream& os, const Vector4& v);

// ---------------------------------------------------------------------------------------------
// Definitions that need every type complete
// ---------------------------------------------------------------------------------------------
constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

// inline lets every source file that includes the header share one definition, and constexpr sets
// the values before any dynamic initialisation runs, so other static objects may use them.
inline constexpr Vector2 Vector2::zero{0, 0};
inline constexpr Vector2 Vector2::one{1, 1};
inline constexpr Vector2 Vector2::up{0, 1};
inline constexpr Vector2 Vector2::down{0, -1};
inline constexpr Vector2 Vector2::left{-1, 0};
inline constexpr Vector2 Vector2::right{1, 0};

inline constexpr Vector3 Vector3::zero{0, 0, 0};
inline constexpr Vector3 Vector3::one{1, 1, 1};
// The direction constants fix the axes: x right, y up, z forward. FromToRotation and LookRotation
// depend on them, so changing a sign here would change the rotations they return.
inline constexpr Vector3 Vector3::up{0, 1, 0};
inline constexpr Vector3 Vector3::down{0, -1, 0};
inline constexpr Vector3 Vector3::left{-1, 0, 0};
inline constexpr Vector3 Vector3::right{1, 0, 0};
inline constexpr Vector3 Vector3::forward{0, 0, 1};
inline constexpr Vector3 Vector3::back{0, 0, -1};

inline constexpr Vector4 Vector4::zero{0, 0, 0, 0};
// w is 1 here as well, so the length of this vector is 2.
inline constexpr Vector4 Vector4::one{1, 1, 1, 1};

}  // namespace vorn
