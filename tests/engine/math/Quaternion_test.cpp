/*
 * Checks rotations mainly by what they do: results are compared by the angle between them or by
 * where they send known vectors, since q and -q describe the same turn. Raw components are looked
 * at only where the sign or the length matters. Euler angles are built, read back and rebuilt, and
 * look, from-to and axis-angle constructions are checked against Euler rotations. Degenerate input
 * such as zero vectors, parallel directions and zero quaternions must give a defined rotation.
 */
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include <glm/gtx/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "support/NearVectors.h"

namespace vorn {
namespace {

using test::ExpectNear;

// Same rotation (q and -q alike).
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tolDegrees = 1e-2f) {
    // The tolerance is in degrees. A NaN angle fails too, because a comparison with NaN is false.
    EXPECT_LT(Quaternion::Angle(a, b), tolDegrees) << a << " vs " << b;
}

void ExpectAnglesNear(const Vector3& a, const Vector3& b, float tol = 1e-3f) {
    // Taking the wrapped difference lets 359.9999 match 0 and -30 match 330; tests that care about
    // the range must check it separately.
    EXPECT_NEAR(Mathf::DeltaAngle(a.x, b.x), 0, tol) << a << " vs " << b;
    EXPECT_NEAR(Mathf::DeltaAngle(a.y, b.y), 0, tol) << a << " vs " << b;
    EXPECT_NEAR(Mathf::DeltaAngle(a.z, b.z), 0, tol) << a << " vs " << b;
}

TEST(Quaternion, EulerRotatesAsTheReferenceEngine) {
    struct Case {
        Vector3 euler, in, out;
    };
    // With {0, 90, 90} the roll takes right to up, and the yaw then leaves up alone. In the other
    // order the yaw would send right to back, which the roll leaves there.
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward, {1, 0, 0}},   {{90, 90, 0}, Vector3::forward, {0, -1, 0}},
        {{90, 0, 0}, Vector3::forward, {0, -1, 0}},  // positive pitch looks down
        {{-90, 0, 0}, Vector3::forward, {0, 1, 0}},  {{0, 0, 90}, Vector3::right, {0, 1, 0}},
        {{0, 180, 0}, Vector3::forward, {0, 0, -1}}, {{0, -90, 0}, Vector3::forward, {-1, 0, 0}},
        {{0, 90, 90}, Vector3::right, {0, 1, 0}},  // z applies first, then y
    };
    for (const Case& c : cases) ExpectNear(Quaternion::Euler(c.euler) * c.in, c.out);
}

TEST(Quaternion, EulerOrderIsZThenXThenY) {
    const Vector3 angles[] = {{10, 20, 30}, {-45, 170, 5}, {80, -30, 120}, {0, 0, 0}, {33, 0, 270}};
    for (const Vector3& e : angles) {
        // In a product the right-hand factor acts first, so the z turn stands last.
        const Quaternion composed =
            Quaternion::Euler(0, e.y, 0) * Quaternion::Euler(e.x, 0, 0) * Quaternion::Euler(0, 0, e.z);
        ExpectSameRotation(Quaternion::Euler(e), composed, 1e-3f);
        // The rotation check accepts either sign, so comparing w as well pins the sign of the
        // quaternion.
        EXPECT_NEAR(Quaternion::Euler(e).ToGlm().w, composed.w, 1e-5f);
    }
}

TEST(Quaternion, EulerAnglesReadBackInZeroTo360) {
    ExpectAnglesNear(Quaternion::Euler(-30, 370, 0).eulerAngles(), {330, 10, 0});
    const Vector3 e = Quaternion::Euler(-30, 370, 0).eulerAngles();
    // The wrapped comparison above would also accept -30 and 370; these plain ones demand 330 and
    // 10 themselves.
    EXPECT_NEAR(e.x, 330, 1e-3f);
    EXPECT_NEAR(e.y, 10, 1e-3f);
    EXPECT_GE(e.z, 0);
    EXPECT_LT(e.z, 360);

    struct Case {
        Vector3 in, out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{45, 400, 0}, {45, 40, 0}},
        {{0, 720.5f, 0}, {0, 0.5f, 0}},
        {{89, 45, 10}, {89, 45, 10}},
        {{0, 180, 0}, {0, 180, 0}},
        {{271, 0, 359}, {271, 0, 359}},
        // Pitch past 90 reads back as the equivalent pitch in [0, 90] with yaw and roll flipped.
        {{100, 0, 0}, {80, 180, 180}},
    };
    for (const Case& c : cases) {
        const Vector3 got = Quaternion::Euler(c.in).eulerAngles();
        ExpectAnglesNear(got, c.out);
        // Keeps each angle in [0, 360), which the wrapped comparison can't see.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(got[i], 0.0f) << c.in;
            EXPECT_LT(got[i], 360.0f) << c.in;
        }
    }
}

TEST(Quaternion, EulerAnglesRoundTripAsRotations) {
    // The sweep compares rotations, not angles, since pitches past 90 read back as a different
    // triple. Its pitch steps pass from -105 to -67.5 and from 82.5 to 120, so they miss straight
    // up and down, which are checked separately below.
    for (float x = -180; x <= 180; x += 37.5f) {
        for (float y = -360; y <= 360; y += 55) {
            for (float z = -180; z <= 180; z += 61) {
                const Quaternion q = Quaternion::Euler(x, y, z);
                ExpectSameRotation(Quaternion::Euler(q.eulerAngles()), q);
            }
        }
    }
    // Straight up and down: the roll folds into the yaw.
    const Quaternion down = Quaternion::Euler(90, 30, 20);
    // At pitch 90 yaw and roll turn about the same line, here in opposite senses, so (90, 30, 20)
    // is the same rotation as (90, 10, 0). Only the rotation can be compared, not the original
    // triple.
    ExpectSameRotation(Quaternion::Euler(down.eulerAngles()), down);
    EXPECT_NEAR(down.eulerAngles().x, 90, 1e-2f);
    ExpectSameRotation(Quaternion::Euler(Quaternion::Euler(-90, 10, 0).eulerAngles()),
                       Quaternion::Euler(-90, 10, 0));
    Quaternion s;
    s.SetEulerAngles({0, 90, 0});
    ExpectNear(s * Vector3::forward, Vector3::right);
}

TEST(Quaternion, LookRotationPointsForwardAndKeepsUp) {
    // The last direction is almost straight down, where little is left of world up to align with,
    // yet the frame must still stay upright.
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, 0.5f, 2}, {0, -1, 0.01f}};
    for (const Vector3& d : dirs) {
        const Quaternion q = Quaternion::LookRotation(d);
        ExpectNear(q * Vector3::forward, d.normalized());
        const Vector3 up = q * Vector3::up;
        EXPECT_NEAR(Vector3::Dot(up, d.normalized()), 0, 1e-5f);
        EXPECT_GT(up.y, 0) << d;                             // as close to world up as possible
        EXPECT_NEAR((q * Vector3::right).y, 0, 1e-5f) << d;  // no roll
    }
    ExpectSameRotation(Quaternion::LookRotation(Vector3::forward), Quaternion::identity);
    ExpectSameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0));
    ExpectSameRotation(Quaternion::LookRotation(Vector3::back), Quaternion::Euler(0, 180, 0));
    // A custom up rolls the frame.
    const Quaternion rolled = Quaternion::LookRotation(Vector3::forward, Vector3::right);
    ExpectNear(rolled * Vector3::up, Vector3::right);
}

TEST(Quaternion, LookRotationEdgeCases) {
    LogCapture log;
    // A zero direction is reported in the log and gives identity; the capture is created first so
    // that it catches the message.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
    EXPECT_TRUE(log.Contains("Look rotation viewing vector is zero"));
    // Parallel to up, or a zero up: the same as FromToRotation(forward, dir).
    const Vector3 cases[] = {Vector3::up, Vector3::down, Vector3(0, 5, 0)};
    // With the direction along up, their cross product is zero and gives no sideways axis, so
    // another construction is needed. The length 5 case shows that only the direction counts.
    for (const Vector3& d : cases) {
        const Quaternion q = Quaternion::LookRotation(d);
        ExpectNear(q * Vector3::forward, d.normalized());
        ExpectSameRotation(q, Quaternion::FromToRotation(Vector3::forward, d));
    }
    const Quaternion zeroUp = Quaternion::LookRotation(Vector3(1, 0, 1), Vector3::zero);
    ExpectNear(zeroUp * Vector3::forward, Vector3(1, 0, 1).normalized());
}

TEST(Quaternion, FromToRotationMapsFromOntoTo) {
    struct Case {
        Vector3 from, to;
    };
    // The lengths 2 and 3 must not matter. The opposite pairs have a zero cross product, so an
    // axis has to be chosen for them.
    const Case cases[] = {
        {Vector3::forward, Vector3::right},
        {Vector3::up, Vector3(1, 1, 0)},
        {Vector3(2, 0, 0), Vector3(0, 0, 3)},
        {Vector3::forward, Vector3::back},
        {Vector3::up, Vector3::down},
        {Vector3(1, 2, 3), Vector3(1, 2, 3)},
        {Vector3(1, 2, 3), Vector3(-1, -2, -3)},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        ExpectNear(q * c.from.normalized(), c.to.normalized());
        // The turn must be the smallest one: an extra spin about the target direction would pass
        // the check above but make this angle larger.
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), Quaternion::Angle(Quaternion::identity, q), 1e-2f);
    }
    // Opposite directions that are not vertical turn about world up, a plain yaw.
    ExpectSameRotation(Quaternion::FromToRotation(Vector3::forward, Vector3::back),
                       Quaternion::Euler(0, 180, 0));
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(Quaternion, AngleAxisAndInverse) {
    const Quaternion q = Quaternion::AngleAxis(90, Vector3::up);
    ExpectSameRotation(q, Quaternion::Euler(0, 90, 0));
    float angle = 0;
    Vector3 axis;
    // The axis is given with length 1.41 and must come back at unit length.
    Quaternion::AngleAxis(120, Vector3(1, 1, 0)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 120, 1e-3f);
    ExpectNear(axis, Vector3(1, 1, 0).normalized());
    Quaternion::identity.ToAngleAxis(angle, axis);
    // With no turn any axis would fit, so a fixed one, right, is returned instead of dividing by
    // zero.
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(axis, Vector3::right);
    EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::zero), Quaternion::identity);

    const Quaternion r = Quaternion::Euler(12, 34, 56);
    ExpectSameRotation(Quaternion::Inverse(r) * r, Quaternion::identity, 1e-3f);
    const Vector3 v(1, 2, 3);
    ExpectNear(Quaternion::Inverse(r) * (r * v), v, 1e-4f);
}

TEST(Quaternion, AngleDotAndEquality) {
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 90, 0)), 90, 1e-3f);
    // From 10 to 350 the short way is 20 degrees, not 340.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0)), 20, 1e-3f);
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Quaternion neg(-q.x, -q.y, -q.z, -q.w);
    EXPECT_EQ(Quaternion::Angle(q, neg), 0);  // the same rotation
    // Here the dot product is -1, far from the value near 1 that equality needs.
    EXPECT_FALSE(q == neg);                   // but == compares the dot product as the reference does
    // A difference of 0.0001 degrees is too small to change a float dot product near 1, while a
    // whole degree brings it down to about 0.99996.
    EXPECT_TRUE(q == Quaternion::Euler(10, 20, 30.0001f));
    EXPECT_TRUE(q != Quaternion::Euler(10, 20, 31));
}

TEST(Quaternion, InterpolationTakesTheShortWay) {
    const Quaternion a = Quaternion::identity, b = Quaternion::Euler(0, 90, 0);
    ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
    // Slerp limits t to 1 and stops at b; the unclamped form carries on to twice the turn.
    ExpectSameRotation(Quaternion::Slerp(a, b, 2.0f), b);
    ExpectSameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0));
    ExpectSameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
    // A straight mix at 0.3 has a squared length of about 0.88, so the result has to be normalized
    // again.
    EXPECT_NEAR(Quaternion::Dot(Quaternion::Lerp(a, b, 0.3f), Quaternion::Lerp(a, b, 0.3f)), 1, 1e-5f);
    // b given with the opposite sign still goes the short way.
    const Quaternion bNeg(-b.x, -b.y, -b.z, -b.w);
    // The dot product with the negated b is negative; unless one sign is flipped, the blend would
    // go the long way round.
    ExpectSameRotation(Quaternion::Slerp(a, bNeg, 0.5f), Quaternion::Euler(0, 45, 0));
    ExpectSameRotation(Quaternion::Lerp(a, bNeg, 0.5f), Quaternion::Euler(0, 45, 0));
    // At so small an angle the sine that slerp divides by can round to zero, which would turn the
    // result into NaN.
    ExpectSameRotation(Quaternion::Slerp(a, Quaternion::Euler(0, 0.001f, 0), 0.5f),
                       Quaternion::Euler(0, 0.0005f, 0));

    const Quaternion step = Quaternion::RotateTowards(a, b, 10);
    EXPECT_NEAR(Quaternion::Angle(a, step), 10, 1e-2f);
    // A step beyond the remaining 90 degrees stops at b. In the next line the gap is zero, so step
    // divided by gap must not be used.
    EXPECT_EQ(Quaternion::RotateTowards(a, b, 500), b);
    EXPECT_EQ(Quaternion::RotateTowards(b, b, 5), b);
}

TEST(Quaternion, NormalizeAndGlm) {
    // A zero quaternion has no direction to keep, so it becomes identity.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity);
    const Quaternion n = Quaternion(0, 2, 0, 2).normalized();
    EXPECT_NEAR(Quaternion::Dot(n, n), 1, 1e-6f);
    const Quaternion q = Quaternion::Euler(20, -40, 75);
    const glm::quat g = q.ToGlm();
    EXPECT_EQ(Quaternion(g), q);
    const Vector3 v(0.3f, -2, 5);
    // GLM must rotate the vector to the same place, which shows that the conversion keeps
    // component order and handedness.
    ExpectNear(Vector3(glm::rotate(g, v.ToGlm())), q * v, 1e-5f);
    ExpectNear(Quaternion(q * q) * v, q * (q * v), 1e-4f);
}

}  // namespace
}  // namespace vorn
