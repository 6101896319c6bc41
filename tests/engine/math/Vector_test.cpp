/*
 * Checks two, three and four component vectors on small inputs that can be worked by hand. Zero
 * and very short vectors get their own cases, since normalizing, projecting and measuring angles
 * would otherwise divide by zero. Directions follow a left-handed frame with z forward, which
 * fixes the sign of cross products and signed angles. Vector3 equality is approximate, so
 * EXPECT_EQ on that type tolerates tiny differences, and ExpectNear is used where a test accepts
 * rounding error.
 */
#include "engine/math/Vector.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/math/Mathf.h"
#include "support/NearVectors.h"

namespace vorn {
namespace {

using test::ExpectNear;

// Evaluated at compile time, so the constants and constructors must stay constexpr. A Vector2
// widens with z = 0.
static_assert(Vector3::forward.z == 1 && Vector3(Vector2(1, 2)).z == 0);
static_assert(Vector3::Cross(Vector3::right, Vector3::up) == Vector3::forward);

TEST(Vector3, ConstantsAndConversions) {
    EXPECT_EQ(Vector3::right + Vector3::left, Vector3::zero);
    EXPECT_EQ(Vector3::up * 2.0f, Vector3(0, 2, 0));
    EXPECT_EQ(2.0f * Vector3::back, Vector3(0, 0, -2));
    // The conversion is implicit and drops z.
    const Vector2 flat = Vector3(1, 2, 3);
    EXPECT_EQ(flat, Vector2(1, 2));
    const glm::vec3 g = Vector3(1, 2, 3).ToGlm();
    EXPECT_EQ(Vector3(g), Vector3(1, 2, 3));
    Vector3 v(1, 2, 3);
    // Writing through the index must reach the named field, so the operator has to return a
    // reference and not a copy.
    v[1] = 5;
    EXPECT_EQ(v.y, 5);
    EXPECT_EQ(v[2], 3);
    std::ostringstream os;
    os << Vector3(1, 0.5f, -2);
    EXPECT_EQ(os.str(), "(1, 0.5, -2)");
}

TEST(Vector3, EqualityIsApproximate) {
    // The limit lies between the two gaps tried: about 0.000001 is equal, 0.0001 is not.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.0001f));
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2.001f, 3));
}

TEST(Vector3, LengthAndNormalize) {
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5);
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).sqrMagnitude(), 25);
    ExpectNear(Vector3(0, 0, 7).normalized(), Vector3::forward);
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero);  // below 1e-5 stays zero
    Vector3 v(0, -2, 0);
    v.Normalize();
    EXPECT_EQ(v, Vector3::down);
    EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 1, 4)), 3);
}

TEST(Vector3, AnglesAreLeftHanded) {
    EXPECT_NEAR(Vector3::Angle(Vector3::forward, Vector3::right), 90, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::forward, Vector3::back), 180, 1e-4f);
    // A zero vector has no direction, so the angle is defined as 0 instead of NaN.
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::right), 0);
    // Turning from forward to right about up is a positive yaw, as Euler(0, 90, 0).
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3(1, 0, 1), Vector3(1, 0, 0)), 45, 1e-4f);
}

TEST(Vector3, MoveTowardsNeverOvershoots) {
    struct Case {
        Vector3 current, target;
        float maxDelta;
        Vector3 out;
    };
    // The gap to (0, 3, 4) is 5 long, so a step of 2.5 covers half of it and gives (0, 1.5, 2).
    // When both points coincide there is no direction to move away in, and the point stays.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},   {{9, 0, 0}, {10, 0, 0}, 3, {10, 0, 0}},
        {{0, 0, 0}, {0, 3, 4}, 10, {0, 3, 4}},   {{0, 0, 0}, {0, 3, 4}, 2.5f, {0, 1.5f, 2}},
        {{0, 0, 0}, {10, 0, 0}, -1, {-1, 0, 0}},  // negative moves away
        {{1, 1, 1}, {1, 1, 1}, -1, {1, 1, 1}},
    };
    for (const Case& c : cases) ExpectNear(Vector3::MoveTowards(c.current, c.target, c.maxDelta), c.out);
}

TEST(Vector3, ProjectionsAndReflection) {
    // The dot product is 8 and the squared length of the axis is 4, so the axis is scaled by 2 and
    // its own length cancels out.
    ExpectNear(Vector3::Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(0, 4, 0));
    ExpectNear(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3::up), Vector3(3, 0, 5));
    // A zero axis projects to zero, so removing that projection in the next line leaves the vector
    // unchanged.
    EXPECT_EQ(Vector3::Project(Vector3(3, 4, 5), Vector3::zero), Vector3::zero);
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3::zero), Vector3(3, 4, 5));
    // The dot product with the normal is -1, so twice the normal is added: (1, -1, 0) becomes (1,
    // 1, 0).
    ExpectNear(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0));
    // The length is 50, so all components shrink by 10 and the direction is kept.
    ExpectNear(Vector3::ClampMagnitude(Vector3(0, 30, 40), 5), Vector3(0, 3, 4));
    ExpectNear(Vector3::ClampMagnitude(Vector3(0, 1, 0), 5), Vector3(0, 1, 0));
    ExpectNear(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12));
    ExpectNear(Vector3::Min(Vector3(1, 5, 3), Vector3(2, 4, 3)), Vector3(1, 4, 3));
    ExpectNear(Vector3::Max(Vector3(1, 5, 3), Vector3(2, 4, 3)), Vector3(2, 5, 3));
}

TEST(Vector3, Interpolation) {
    ExpectNear(Vector3::Lerp(Vector3::zero, Vector3(10, 0, 0), 2), Vector3(10, 0, 0));
    ExpectNear(Vector3::LerpUnclamped(Vector3::zero, Vector3(10, 0, 0), 2), Vector3(20, 0, 0));
    const float h = std::sqrt(0.5f);
    ExpectNear(Vector3::Slerp(Vector3::forward, Vector3::right, 0.5f), Vector3(h, 0, h));
    // Direction and length are blended separately: halfway between lengths 2 and 4 is 3. A
    // straight blend would give (2, 0, 1), only about 2.24 long.
    ExpectNear(Vector3::Slerp(Vector3::forward * 2, Vector3::right * 4, 0.5f), Vector3(h, 0, h) * 3);
    // Opposite vectors don't define a plane to turn in, so the test asks only for unit length and
    // a right angle to the start.
    const Vector3 halfTurn = Vector3::Slerp(Vector3::forward, Vector3::back, 0.5f);
    EXPECT_NEAR(halfTurn.magnitude(), 1, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(halfTurn, Vector3::forward), 0, 1e-5f);
    // The turn limit is in radians and the last argument limits the change in length: 45 of the 90
    // degrees are turned, and the length goes from 1 towards 2 by 0.5.
    const Vector3 turned =
        Vector3::RotateTowards(Vector3::forward, Vector3::right * 2, 45 * Mathf::Deg2Rad, 0.5f);
    EXPECT_NEAR(Vector3::Angle(turned, Vector3::forward), 45, 1e-3f);
    EXPECT_NEAR(turned.magnitude(), 1.5f, 1e-5f);
}

TEST(Vector3, SmoothDampConvergesWithoutOvershoot) {
    Vector3 p = Vector3::zero, v = Vector3::zero;
    const Vector3 target(10, -5, 2);
    for (int i = 0; i < 400; ++i) {
        p = Vector3::SmoothDamp(p, target, v, 0.2f, Mathf::Infinity, 1.0f / 60);
        // The path starts at the origin, so the dot product is the distance travelled along the
        // line to the target.
        ASSERT_LE(Vector3::Dot(p, target.normalized()), target.magnitude() + 1e-4f);  // never past it
    }
    ExpectNear(p, target, 1e-3f);
    Vector3 lv;
    // Speed 2 over smoothing time 1 limits the pursued distance to 2, however far the target is.
    const Vector3 limited = Vector3::SmoothDamp(Vector3::zero, Vector3(1000, 0, 0), lv, 1.0f, 2.0f, 0.1f);
    EXPECT_LT(limited.magnitude(), 1.0f);
}

TEST(Vector2, Basics) {
    EXPECT_FLOAT_EQ(Vector2(3, 4).magnitude(), 5);
    EXPECT_EQ(Vector2(1e-7f, 0).normalized(), Vector2::zero);
    EXPECT_EQ(Vector2::up + Vector2::right, Vector2(1, 1));
    EXPECT_FLOAT_EQ(Vector2::Dot(Vector2(1, 2), Vector2(3, 4)), 11);
    EXPECT_FLOAT_EQ(Vector2::Distance(Vector2(0, 0), Vector2(0, 3)), 3);
    EXPECT_EQ(Vector2::Lerp(Vector2(0, 0), Vector2(4, 4), 0.25f), Vector2(1, 1));
    EXPECT_EQ(Vector2::MoveTowards(Vector2(0, 0), Vector2(0, 1), 5), Vector2(0, 1));
    EXPECT_NEAR(Vector2::Angle(Vector2::right, Vector2::up), 90, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90, 1e-4f);  // counter-clockwise
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90, 1e-4f);
    Vector2 v;
    // The velocity is updated in place for the next call, so it must have grown along with the
    // position.
    const Vector2 p = Vector2::SmoothDamp(Vector2(0, 0), Vector2(1, 0), v, 0.1f, Mathf::Infinity, 0.02f);
    EXPECT_GT(p.x, 0);
    EXPECT_GT(v.x, 0);
    EXPECT_EQ(Vector2(glm::vec2(1, 2)), Vector2(1, 2));
}

TEST(Vector4, Basics) {
    const Vector4 a(1, 2, 3, 4);
    EXPECT_FLOAT_EQ(Vector4::Dot(a, Vector4::one), 10);
    EXPECT_FLOAT_EQ(Vector4(0, 0, 3, 4).magnitude(), 5);
    EXPECT_EQ(Vector4::Lerp(Vector4::zero, a, 0.5f), Vector4(0.5f, 1, 1.5f, 2));
    // Narrowing drops w, and widening sets it to 0, not 1.
    const Vector3 dropped = a;
    EXPECT_EQ(dropped, Vector3(1, 2, 3));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3)), Vector4(1, 2, 3, 0));
    EXPECT_EQ(a * 2.0f, Vector4(2, 4, 6, 8));
}

}  // namespace
}  // namespace vorn
