/*
 * Small worked cases pin down the conventions of the geometry types: which edges count as inside,
 * what a query writes on a miss, and in which order a transform applies its parts. Several tests
 * run a table of inputs through one loop and print the failing input.
 */
#include "engine/math/Geometry.h"

#include <gtest/gtest.h>

#include "support/NearVectors.h"

namespace vorn {
namespace {

using test::ExpectNear;

// The direction of length 5 is stored as a unit vector, so GetPoint(2) moves 2 world units and not
// 10.
TEST(Ray, NormalisesDirection) {
    const Ray r(Vector3(1, 0, 0), Vector3(0, 0, 5));
    EXPECT_EQ(r.direction, Vector3::forward);
    ExpectNear(r.GetPoint(2), Vector3(1, 0, 2));
}

TEST(Plane, DistancesAndRaycasts) {
    const Plane ground(Vector3::up, Vector3(0, 2, 0));
    // The stored distance is minus the dot product of normal and point, here -2. A point's signed
    // distance adds it to its own dot product: 5 - 2 = 3.
    EXPECT_FLOAT_EQ(ground.distance, -2);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(5, 5, 5)), 3);
    EXPECT_TRUE(ground.GetSide(Vector3(0, 3, 0)));
    EXPECT_FALSE(ground.SameSide(Vector3(0, 3, 0), Vector3(0, 1, 0)));
    ExpectNear(ground.ClosestPointOnPlane(Vector3(1, 7, 1)), Vector3(1, 2, 1));

    struct Case {
        Ray ray;
        bool hit;
        float enter;
    };
    const Case cases[] = {
        {Ray(Vector3(0, 10, 0), Vector3::down), true, 8},
        {Ray(Vector3(0, 10, 0), Vector3::up), false, -8},    // plane behind the origin
        {Ray(Vector3(0, 10, 0), Vector3::right), false, 0},  // parallel
        {Ray(Vector3(0, 0, 0), Vector3(0, 1, 1)), true, 2 * std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        // The marker 123 shows that the output is written on a miss too: the negative distance for
        // a plane behind the origin, 0 for a parallel ray.
        float enter = 123;
        EXPECT_EQ(ground.Raycast(c.ray, enter), c.hit) << c.ray;
        EXPECT_NEAR(enter, c.enter, 1e-4f) << c.ray;
    }
    // The order of the points sets the side the normal faces: (0,0,1) cross (1,0,0) gives (0,1,0).
    // Swapping the last two would flip it.
    const Plane tri(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));
    ExpectNear(tri.normal, Vector3::up);
}

TEST(Bounds, ShapeContainmentAndGrowth) {
    // The constructor takes the centre and the full size, so the extents are half of the second
    // argument.
    Bounds b(Vector3(1, 1, 1), Vector3(2, 4, 6));
    ExpectNear(b.extents, Vector3(1, 2, 3));
    ExpectNear(b.min(), Vector3(0, -1, -2));
    ExpectNear(b.max(), Vector3(2, 3, 4));
    ExpectNear(b.size(), Vector3(2, 4, 6));
    EXPECT_TRUE(b.Contains(Vector3(2, 3, 4)));  // faces count
    EXPECT_FALSE(b.Contains(Vector3(2.01f, 0, 0)));
    EXPECT_TRUE(b.Intersects(Bounds(Vector3(3, 1, 1), Vector3(2, 2, 2))));  // touching
    EXPECT_FALSE(b.Intersects(Bounds(Vector3(3.1f, 1, 1), Vector3(2, 2, 2))));
    ExpectNear(b.ClosestPoint(Vector3(10, 0, -10)), Vector3(2, 0, -2));
    ExpectNear(b.ClosestPoint(Vector3(1, 1, 1)), Vector3(1, 1, 1));
    // The nearest face is at x = 2, so the gap is 3 and its square 9.
    EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(5, 1, 1)), 9);

    b.Encapsulate(Vector3(5, 0, 0));
    ExpectNear(b.max(), Vector3(5, 3, 4));
    ExpectNear(b.min(), Vector3(0, -1, -2));
    // The added box spans -11 to -9 in y and -1 to 1 in x, so it lowers the minimum on those two
    // axes and leaves z alone.
    b.Encapsulate(Bounds(Vector3(0, -10, 0), Vector3(2, 2, 2)));
    ExpectNear(b.min(), Vector3(-1, -11, -2));
    b.SetMinMax(Vector3(0, 0, 0), Vector3(2, 2, 2));
    ExpectNear(b.center, Vector3(1, 1, 1));
    // The amount is added to the full size, 1 on each side, so 2 becomes 4.
    b.Expand(2);
    ExpectNear(b.size(), Vector3(4, 4, 4));
}

TEST(Bounds, IntersectRay) {
    // The cube reaches from -1 to 1. A ray from z = -5 enters at -1 after 4 units; the diagonal
    // one covers 4 on each axis, which is 4 times the root of 3.
    const Bounds box(Vector3::zero, Vector3(2, 2, 2));
    struct Case {
        Ray ray;
        bool hit;
        float distance;
    };
    const Case cases[] = {
        {Ray(Vector3(0, 0, -5), Vector3::forward), true, 4},
        {Ray(Vector3(0, 0, 0), Vector3::forward), true, 0},    // starts inside
        {Ray(Vector3(0, 0, -5), Vector3::back), false, 0},     // points away
        {Ray(Vector3(0, 3, -5), Vector3::forward), false, 0},  // parallel, outside the slab
        {Ray(Vector3(-5, -5, -5), Vector3(1, 1, 1)), true, 4 * std::sqrt(3.0f)},
        {Ray(Vector3(0, 1, -5), Vector3::forward), true, 4},  // grazing a face
    };
    for (const Case& c : cases) {
        float d = -1;
        EXPECT_EQ(box.IntersectRay(c.ray, d), c.hit) << c.ray;
        // The distance is checked on hits alone, so its value after a miss is left open.
        if (c.hit) EXPECT_NEAR(d, c.distance, 1e-4f) << c.ray;
    }
}

TEST(Rect, EdgesAndContainment) {
    Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.xMax(), 40);
    EXPECT_EQ(r.yMax(), 60);
    EXPECT_EQ(r.center(), Vector2(25, 40));
    EXPECT_TRUE(r.Contains(Vector2(10, 20)));   // minimum edge inclusive
    EXPECT_FALSE(r.Contains(Vector2(40, 30)));  // maximum edge exclusive
    // A negative size still describes an area: this rectangle covers 5 to 10 on both axes, so 7
    // lies inside.
    EXPECT_TRUE(Rect(10, 10, -5, -5).Contains(Vector2(7, 7)));
    EXPECT_FALSE(r.Overlaps(Rect(40, 20, 5, 5)));  // touching
    EXPECT_TRUE(r.Overlaps(Rect(39, 59, 5, 5)));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
    // Moving the left edge keeps the right edge at 40, so the width grows from 30 to 40.
    r.SetXMin(0);
    EXPECT_EQ(r, Rect(0, 20, 40, 40));
    r.SetCenter(Vector2(0, 0));
    EXPECT_EQ(r.position(), Vector2(-20, -20));
}

TEST(Matrix4x4, TrsIsLeftHandedAndConsistentWithQuaternion) {
    const Matrix4x4 yaw = Matrix4x4::TRS(Vector3::zero, Quaternion::Euler(0, 90, 0), Vector3::one);
    // A yaw of 90 degrees turns +Z into +X, which fixes the sign of rotation.
    ExpectNear(yaw.MultiplyVector(Vector3::forward), Vector3::right);

    struct Case {
        Vector3 pos, euler, scale, point;
    };
    const Case cases[] = {
        {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}},
        {{0, 0, 0}, {30, 60, 90}, {2, 3, 4}, {1, -1, 2}},
        {{-5, 0.5f, 7}, {-45, 200, 10}, {1.5f, 1, 0.5f}, {0, 3, -2}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.pos, q, c.scale);
        // The point is scaled first, then rotated, then moved. MultiplyVector below leaves out the
        // move, as a direction has no position.
        ExpectNear(m.MultiplyPoint3x4(c.point), c.pos + q * Vector3::Scale(c.scale, c.point), 1e-4f);
        ExpectNear(m.MultiplyPoint(c.point), c.pos + q * Vector3::Scale(c.scale, c.point), 1e-4f);
        ExpectNear(m.MultiplyVector(c.point), q * Vector3::Scale(c.scale, c.point), 1e-4f);
        ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(c.point)), c.point, 1e-4f);
        ExpectNear(m.GetPosition(), c.pos);
        ExpectNear(m.lossyScale(), c.scale, 1e-4f);
        // Compares by angle and not by component, because a quaternion and its negation are the
        // same rotation.
        EXPECT_LT(Quaternion::Angle(m.rotation(), q), 0.05f) << c.euler;
        const Matrix4x4 composed =
            Matrix4x4::Translate(c.pos) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(c.scale);
        ExpectNear(composed.MultiplyPoint(c.point), m.MultiplyPoint(c.point), 1e-4f);
    }
}

TEST(Matrix4x4, IndexingInverseAndProjection) {
    const Matrix4x4 t = Matrix4x4::Translate(Vector3(1, 2, 3));
    EXPECT_EQ(t(0, 3), 1);  // (row, column)
    EXPECT_EQ(t(2, 3), 3);
    EXPECT_EQ(t.transpose()(3, 0), 1);
    EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
    EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 1));
    EXPECT_TRUE(Matrix4x4::identity.isIdentity());
    EXPECT_TRUE((t * t.inverse()).isIdentity() || (t * t.inverse()) == Matrix4x4::identity);
    // A scale of 0 on one axis makes the determinant 0. The inverse is then the zero matrix, so
    // callers get no infinities but must check for it.
    EXPECT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).inverse(), Matrix4x4::zero);  // singular
    EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(2, 3, 4)).determinant(), 24);
    Matrix4x4 p;
    p.SetRow(3, Vector4(0, 0, 1, 0));  // w = z
    // Row 3 makes w equal to z, which is 2 here, and MultiplyPoint divides by it: (2, 4, 2)
    // becomes (1, 2, 1). The other rows of a default matrix pass the point through.
    ExpectNear(p.MultiplyPoint(Vector3(2, 4, 2)), Vector3(1, 2, 1));
    EXPECT_EQ(t * Vector4(0, 0, 0, 1), Vector4(1, 2, 3, 1));
    EXPECT_EQ(Matrix4x4(glm::mat4(1.0f)), Matrix4x4::identity);
}

}  // namespace
}  // namespace vorn
