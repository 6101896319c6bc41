// The overlap-only answers (trigger pairs, sphere checks) and the exact sphere sweep, each
// against Bullet's own full answer for the same shapes and placements: contact generation in a
// step, its closest-point contact test, its convex sweep.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/detail/ShapeOverlap.h"

namespace vorn::physics_detail {
namespace {

// Shapes as the physics world builds them: boxes keep a margin they can hold.
struct Shapes {
    // Owns every shape handed out. A btCompoundShape stores plain pointers to its children, so a
    // compound's parts must live as long as it does. Growing the vector moves the unique_ptrs but
    // not the shapes, so pointers returned earlier stay valid.
    std::vector<std::unique_ptr<btCollisionShape>> keep;
    btCollisionShape* Box(btScalar x, btScalar y, btScalar z) {
        auto b = std::make_unique<btBoxShape>(btVector3(x, y, z));
        // Arguments are half extents. The margin is taken out of the box's core rather than added
        // outside, so it may not exceed the smallest half extent: Box(10, 0.01, 10) gets 0.01, not
        // 0.04.
        b->setMargin(std::min<btScalar>({0.04f, x, y, z}));
        return Keep(std::move(b));
    }
    btCollisionShape* Sphere(btScalar r) { return Keep(std::make_unique<btSphereShape>(r)); }
    // Radius and straight part along y.
    btCollisionShape* Capsule(btScalar r, btScalar straight) {
        // Bullet's height is the distance between the two end centres, so Capsule(0.4, 1) reaches
        // 0.5 + 0.4 = 0.9 from its centre along y.
        return Keep(std::make_unique<btCapsuleShape>(r, straight));
    }
    // A ramp whose slope is the plane x + y = 0.5. A sphere centred at (0.2, 0.75) lies 0.45 /
    // sqrt(2) = 0.318 from it, so the hull cases miss with radius 0.3, even with the 0.005 margin,
    // and hit with 0.35.
    btCollisionShape* Wedge() {
        auto h = std::make_unique<btConvexHullShape>();
        for (const btVector3& p : {btVector3(-0.5f, 0, -0.5f), btVector3(0.5f, 0, -0.5f), btVector3(-0.5f, 0, 0.5f),
                                   btVector3(0.5f, 0, 0.5f), btVector3(-0.5f, 1, -0.5f), btVector3(-0.5f, 1, 0.5f)})
            h->addPoint(p, false);
        // The points went in with their bounds update switched off, so the bounds are computed
        // once here. Without this call they would not cover the points.
        h->recalcLocalAabb();
        h->setMargin(0.005f);
        return Keep(std::move(h));
    }
    // Three parts of a monster: a body box, a head sphere on top, a tilted arm box.
    btCollisionShape* Monster() {
        // The order of the addChildShape calls sets the part numbers the cases expect: 0 is the
        // body, 1 the head, 2 the arm. Reordering them breaks those expectations.
        auto c = std::make_unique<btCompoundShape>(true, 3);
        c->addChildShape(At(0, 0, 0), Box(0.4f, 0.5f, 0.3f));
        c->addChildShape(At(0, 0.8f, 0), Sphere(0.3f));
        btTransform arm = At(0.7f, 0.1f, 0);
        arm.setRotation(btQuaternion(btVector3(0, 0, 1), 0.6f));
        c->addChildShape(arm, Box(0.3f, 0.1f, 0.1f));
        return Keep(std::move(c));
    }
    // Takes ownership and gives back a plain pointer, good for as long as this Shapes lives.
    btCollisionShape* Keep(std::unique_ptr<btCollisionShape> s) {
        keep.push_back(std::move(s));
        return keep.back().get();
    }
    static btTransform At(btScalar x, btScalar y, btScalar z, btScalar yaw = 0, btScalar roll = 0) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(x, y, z));
        // The roll about z acts first, then the yaw about y. A capsule rolled by half pi therefore
        // lies along x, and the yaw then swings it in the horizontal plane.
        t.setRotation(btQuaternion(btVector3(0, 1, 0), yaw) * btQuaternion(btVector3(0, 0, 1), roll));
        return t;
    }
};

// A bare Bullet world holding two objects.
struct TwoObjects {
    // Declaration order matters: the dispatcher takes the config's address and the world takes all
    // three, so each must be built before its users and destroyed after them.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btCollisionObject a, b;
    TwoObjects(btCollisionShape* sa, const btTransform& ta, btCollisionShape* sb, const btTransform& tb) {
        a.setCollisionShape(sa);
        a.setWorldTransform(ta);
        b.setCollisionShape(sb);
        b.setWorldTransform(tb);
        world.addCollisionObject(&a);
        world.addCollisionObject(&b);
    }
    ~TwoObjects() {
        // The objects are declared after the world and so are destroyed before it. They are taken
        // out first because the world's destructor still visits the objects left in it.
        world.removeCollisionObject(&b);
        world.removeCollisionObject(&a);
    }
    // The child pairs a step's contact generation finds penetrating, as a trigger pair sees them.
    std::set<std::pair<int, int>> StepTouches() {
        world.performDiscreteCollisionDetection();
        std::set<std::pair<int, int>> out;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            // Bullet may store the pair in either order, so each point's two indices are swapped
            // where needed to put a's part first.
            const bool aFirst = m->getBody0() == &a;
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& p = m->getContactPoint(k);
                // A manifold also keeps points across a small gap, and distance zero is mere
                // touching. Only negative distances are penetration.
                if (p.getDistance() >= 0) continue;
                const int ia = aFirst ? p.m_index0 : p.m_index1, ib = aFirst ? p.m_index1 : p.m_index0;
                // An index names a part only on a compound side. A plain shape gets -1, so two
                // plain shapes in contact give the single pair {-1, -1}, and the set folds several
                // points of one pair together.
                out.insert({Compound(a) ? ia : -1, Compound(b) ? ib : -1});
            }
        }
        return out;
    }
    // Bullet's closest-point contact test, touching counted, as a sphere query sees it.
    bool QueryTouches() {
        struct Cb : btCollisionWorld::ContactResultCallback {
            bool any = false;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                // Zero counts here, unlike in StepTouches, which needs a negative distance.
                if (cp.getDistance() <= 0) any = true;
                return 0;
            }
        } cb;
        world.contactPairTest(&a, &b, cb);
        return cb.any;
    }
    static bool Compound(const btCollisionObject& o) {
        return o.getCollisionShape()->getShapeType() == COMPOUND_SHAPE_PROXYTYPE;
    }
};

std::set<std::pair<int, int>> OurTouches(const btCollisionShape* a, const btTransform& ta,
                                         const btCollisionShape* b, const btTransform& tb) {
    // Each pair takes two ints, a's part and then b's, so 64 ints hold the 32 pairs allowed below.
    int out[64];
    const int n = ChildOverlaps(a, ta, b, tb, false, out, 32);
    // A negative count means the shapes were refused. The loop would then add nothing, and a
    // refusal would pass for a correct answer in the cases that expect no touch.
    EXPECT_GE(n, 0);
    std::set<std::pair<int, int>> s;
    for (int k = 0; k < n; ++k) s.insert({out[2 * k], out[2 * k + 1]});
    return s;
}

// One placement of two shapes. The shapes are stored as factories so that each run builds them in
// its own Shapes, which then owns them.
struct OverlapCase {
    std::string name;
    std::function<btCollisionShape*(Shapes&)> a, b;
    btTransform ta, tb;
    std::set<std::pair<int, int>> touching;  // what both answers must say
};

using S = Shapes;
constexpr btScalar kGap = 0.002f;  // apart or into each other by this much

// Plain cases set the centres at the sum of the two reaches and shift them slightly. A sphere of
// 0.3 on a box of half height 0.5 touches at 0.8, so 0.798 overlaps and 0.802 does not. A capsule
// of radius 0.4 and straight part 1 under a sphere of 0.5 touches at 0.5 + 0.4 + 0.5 = 1.4.
std::vector<OverlapCase> OverlapCases() {
    // 45 degrees. A cube of half extent 0.5 rolled by this stands on an edge and reaches 0.5 *
    // sqrt(2) = 0.707 down, so over a floor whose top is at 0.5 its centre touches at 1.207, and
    // the cases stand 0.01 to either side.
    const btScalar q = SIMD_PI / 4;
    // The inner lambdas copy the sizes, because they are stored in the cases and run after these
    // helpers have returned.
    auto sphere = [](btScalar r) { return [r](S& s) { return s.Sphere(r); }; };
    auto box = [](btScalar x, btScalar y, btScalar z) { return [=](S& s) { return s.Box(x, y, z); }; };
    auto capsule = [](btScalar r, btScalar h) { return [=](S& s) { return s.Capsule(r, h); }; };
    auto wedge = [](S& s) { return s.Wedge(); };
    auto monster = [](S& s) { return s.Monster(); };
    // A plain pair either touches as a whole, {-1, -1}, or gives an empty set. Cases with a
    // monster list its parts instead.
    const std::set<std::pair<int, int>> yes{{-1, -1}}, no{};
    // The rounded edge cases follow from the 0.04 margin: the box's core edge is at y 0.46, z
    // 0.96, and the capsule touches within 0.3 + 0.04 = 0.34 of it. At (0.69, 1.19) the distance
    // is 0.325, a hit; at (0.705, 1.205) it is 0.346, a miss, though the sharp edge at (0.5, 1) is
    // only 0.29 away. In MonsterBodyAndArmInBox the box starts at x = 0.35: the body reaches 0.4
    // but the head only 0.3.
    return {
        {"SpheresInto", sphere(0.5f), sphere(0.5f), S::At(0, 0, 0), S::At(1 - kGap, 0, 0), yes},
        {"SpheresTouching", sphere(0.5f), sphere(0.25f), S::At(0, 0, 0), S::At(0, 0.75f, 0), no},
        {"SpheresApart", sphere(0.5f), sphere(0.5f), S::At(0, 0, 0), S::At(0, 0, 1 + kGap), no},
        {"SphereIntoBoxFace", sphere(0.3f), box(1, 0.5f, 1), S::At(0.2f, 0.8f - kGap, 0), S::At(0, 0, 0), yes},
        {"SphereOffBoxFace", sphere(0.3f), box(1, 0.5f, 1), S::At(0.2f, 0.8f + kGap, 0), S::At(0, 0, 0), no},
        {"SphereInsideBox", sphere(0.1f), box(1, 1, 1), S::At(0.3f, 0.2f, 0), S::At(0, 0, 0), yes},
        // The box's corner is rounded by its 4 cm margin: this sphere would touch a sharp one.
        {"SphereAtRoundedCorner", sphere(0.3f), box(0.5f, 0.5f, 0.5f), S::At(0.72f, 0.72f, 0.5f),
         S::At(0, 0, 0), no},
        {"SphereIntoRotatedBoxEdge", sphere(0.3f), box(0.5f, 0.5f, 0.5f),
         S::At(0.5f * std::sqrt(2.0f) + 0.3f - 0.05f, 0, 0), S::At(0, 0, 0, q), yes},
        {"SphereIntoThinFloor", sphere(0.495f), box(10, 0.01f, 10), S::At(1, 0.5f, 2), S::At(0, 0, 0), yes},
        {"BoxesInto", box(0.5f, 0.5f, 0.5f), box(0.5f, 0.5f, 0.5f), S::At(0, 0, 0), S::At(1 - kGap, 0.3f, 0), yes},
        {"BoxesTouchingFaces", box(0.5f, 0.5f, 0.5f), box(1, 0.25f, 1), S::At(0, 0, 0), S::At(0.2f, 0.75f, 0), no},
        {"BoxesApart", box(0.5f, 0.5f, 0.5f), box(0.5f, 0.5f, 0.5f), S::At(0, 0, 0), S::At(0, 0, 1 + kGap), no},
        {"RotatedBoxCornerIntoFace", box(0.5f, 0.5f, 0.5f), box(2, 0.5f, 2), S::At(0, 0.5f * std::sqrt(2.0f) + 0.5f - 0.01f, 0, 0, q),
         S::At(0, 0, 0), yes},
        {"RotatedBoxCornerOffFace", box(0.5f, 0.5f, 0.5f), box(2, 0.5f, 2), S::At(0, 0.5f * std::sqrt(2.0f) + 0.5f + 0.01f, 0, 0, q),
         S::At(0, 0, 0), no},
        // Two edges crossing: only the edge axes separate them.
        {"CrossedEdgesApart", box(0.5f, 0.5f, 0.5f), box(0.5f, 0.5f, 0.5f), S::At(0, 0, 0, q, q),
         S::At(0, 0.5f * std::sqrt(2.0f) * 2 + 0.01f, 0, -q, q), no},
        {"CrossedEdgesInto", box(0.5f, 0.5f, 0.5f), box(0.5f, 0.5f, 0.5f), S::At(0, 0, 0, q, q),
         S::At(0, 0.5f * std::sqrt(2.0f) * 2 - 0.01f, 0, -q, q), yes},
        {"LargeScaledBoxes", box(20, 0.2f, 6), box(0.05f, 3, 0.05f), S::At(0, 0, 0, 0.3f), S::At(5, 3.1f, 1), yes},
        {"CapsuleIntoSphere", capsule(0.4f, 1), sphere(0.5f), S::At(0, 0, 0), S::At(0, 1.4f - kGap, 0), yes},
        {"CapsuleOffSphereSide", capsule(0.4f, 1), sphere(0.5f), S::At(0, 0, 0), S::At(0.9f + kGap, 0.2f, 0), no},
        {"CapsulesCrossing", capsule(0.3f, 2), capsule(0.3f, 2), S::At(0, 0, 0, 0, SIMD_HALF_PI),
         S::At(0, 0, 0.6f - kGap), yes},
        {"CapsulesSideBySide", capsule(0.3f, 2), capsule(0.3f, 2), S::At(0, 0, 0), S::At(0.6f + kGap, 0.5f, 0), no},
        {"TiltedCapsuleIntoBox", capsule(0.4f, 1), box(1, 0.5f, 1), S::At(0, 1.3f, 0, 0, 0.4f), S::At(0, 0, 0), yes},
        {"CapsuleOffBoxTop", capsule(0.4f, 1), box(1, 0.5f, 1), S::At(0.3f, 1.4f + kGap, 0), S::At(0, 0, 0), no},
        {"CapsuleIntoBoxTop", capsule(0.4f, 1), box(1, 0.5f, 1), S::At(0.3f, 1.4f - kGap, 0), S::At(0, 0, 0), yes},
        // Along a box's top edge: into its rounding, and just off it where a sharp edge would reach.
        {"CapsuleIntoRoundedEdge", capsule(0.3f, 1), box(1, 0.5f, 1), S::At(0, 0.69f, 1.19f, 0, SIMD_HALF_PI),
         S::At(0, 0, 0), yes},
        {"CapsuleByRoundedEdge", capsule(0.3f, 1), box(1, 0.5f, 1), S::At(0, 0.705f, 1.205f, 0, SIMD_HALF_PI),
         S::At(0, 0, 0), no},
        // Skew over a bar: neither end nor the point nearest the bar's centre is close; GJK decides.
        {"CapsuleSkewOverABar", capsule(0.2f, 1), box(2, 0.1f, 0.1f), S::At(1.5f, 0.29f, 0, q, SIMD_HALF_PI),
         S::At(0, 0, 0), yes},
        {"CapsuleSkewAboveABar", capsule(0.2f, 1), box(2, 0.1f, 0.1f), S::At(1.5f, 0.31f, 0, q, SIMD_HALF_PI),
         S::At(0, 0, 0), no},
        {"HullIntoBox", wedge, box(1, 0.5f, 1), S::At(0, 0.5f - 0.01f, 0), S::At(0, 0, 0), yes},
        {"HullSlopeOffSphere", wedge, sphere(0.3f), S::At(0, 0, 0), S::At(0.2f, 0.75f, 0), no},
        {"HullSlopeIntoSphere", wedge, sphere(0.35f), S::At(0, 0, 0), S::At(0.2f, 0.75f, 0), yes},
        // Compound children: which parts touch the trigger, each on its own.
        {"MonsterHeadInSphere", monster, sphere(0.5f), S::At(0, 0, 0), S::At(0, 1.5f, 0), {{1, -1}}},
        {"MonsterBodyAndArmInBox", monster, box(0.5f, 2, 2), S::At(0, 0, 0), S::At(0.85f, 0, 0), {{0, -1}, {2, -1}}},
        {"MonsterAllInBigBox", monster, box(3, 3, 3), S::At(0, 0, 0, 0.7f), S::At(0, 0, 0), {{0, -1}, {1, -1}, {2, -1}}},
        {"MonsterBetweenParts", monster, sphere(0.1f), S::At(0, 0, 0), S::At(0.55f, 0.75f, 0), no},
        {"MonsterRotatedArmIntoCapsule", monster, capsule(0.2f, 1), S::At(0, 0, 0, q), S::At(0.75f * std::cos(q), 0.4f, -0.75f * std::sin(q)),
         {{2, -1}}},
        // One's head into the other's body, nothing else.
        {"MonsterAgainstMonster", monster, monster, S::At(0, 0, 0), S::At(0, 1.35f, 0, SIMD_PI), {{1, 0}}},
    };
}

TEST(ShapeOverlapTest, TriggerAnswersMatchBulletsContactsAndQueriesItsContactTest) {
    for (const OverlapCase& c : OverlapCases()) {
        SCOPED_TRACE(c.name);
        Shapes s;
        btCollisionShape* a = c.a(s);
        btCollisionShape* b = c.b(s);
        TwoObjects bullet(a, c.ta, b, c.tb);
        // Bullet is checked against the table first, so a badly placed case shows up as such and
        // not as a wrong answer from the code under test.
        EXPECT_EQ(bullet.StepTouches(), c.touching) << "the case is not what it says";
        EXPECT_EQ(OurTouches(a, c.ta, b, c.tb), c.touching);
        // Either order gives the same pairs, swapped.
        std::set<std::pair<int, int>> swapped;
        // Swapping each pair back lets the same expected set serve both argument orders, which
        // also runs the mixed shape kinds from either side.
        for (auto [x, y] : OurTouches(b, c.tb, a, c.ta)) swapped.insert({y, x});
        EXPECT_EQ(swapped, c.touching);
        // Queries probe with a sphere (Bullet's closest points round a box's edges for boxes too).
        if (a->getShapeType() == SPHERE_SHAPE_PROXYTYPE || b->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
            EXPECT_EQ(ShapesOverlap(a, c.ta, b, c.tb, true), bullet.QueryTouches());
    }
}

TEST(ShapeOverlapTest, TouchingCountsOnlyForQueries) {
    Shapes s;
    const btTransform at = Shapes::At(0, 0, 0);
    // Sizes exact in binary, so touching is exact.
    auto* slab = static_cast<btBoxShape*>(s.Box(1, 0.5f, 1));
    // 1/32 has an exact binary form and 0.04 does not. Rounding in the margin could push an exact
    // touch to either side of zero.
    slab->setMargin(0.03125f);
    struct Touch {
        const char* name;
        btCollisionShape *a, *b;
        btTransform tb;
    };
    // Each pair is placed at distance zero: 0.5 + 0.25 for the spheres and for the stacked boxes,
    // 0.5 + 0.5 for the ball on the slab. The capsule meets its sphere at y = 0.25, within the
    // straight part that ends at 0.5.
    const Touch cases[] = {
        {"spheres", s.Sphere(0.5f), s.Sphere(0.25f), Shapes::At(0.75f, 0, 0)},
        {"boxes", s.Box(0.5f, 0.5f, 0.5f), s.Box(0.5f, 0.25f, 0.5f), Shapes::At(0.25f, 0.75f, 0)},
        {"sphere on a box", slab, s.Sphere(0.5f), Shapes::At(0.25f, 1, 0)},
        {"capsule by a sphere", s.Capsule(0.5f, 1), s.Sphere(0.5f), Shapes::At(1, 0.25f, 0)},
    };
    for (const Touch& t : cases) {
        SCOPED_TRACE(t.name);
        // Only the last argument differs between the two calls, so the placement is the same and
        // the flag alone decides whether distance zero counts.
        EXPECT_TRUE(ShapesOverlap(t.a, at, t.b, t.tb, true));
        EXPECT_FALSE(ShapesOverlap(t.a, at, t.b, t.tb, false));
    }
}

TEST(ShapeOverlapTest, MeshesAreLeftToBullet) {
    btTriangleMesh tris;
    tris.addTriangle(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 0, 1));
    // The mesh shape reads its triangles through this pointer, so tris is declared before it and
    // outlives it.
    btBvhTriangleMeshShape mesh(&tris, true);
    Shapes s;
    btCompoundShape holder;
    holder.addChildShape(Shapes::At(0, 0, 0), s.Box(1, 1, 1));
    // One mesh part is enough to have the whole compound refused, although its box part alone
    // could be answered.
    holder.addChildShape(Shapes::At(0, 0, 0), &mesh);
    EXPECT_FALSE(OverlapAnswered(&mesh));
    EXPECT_FALSE(OverlapAnswered(&holder));
    EXPECT_TRUE(OverlapAnswered(s.Monster()));
    int out[8];
    // The sphere does overlap the box part, yet the result is -1 and not a partial list, so a
    // caller can tell a refusal from no overlap, which is 0.
    EXPECT_EQ(ChildOverlaps(&holder, Shapes::At(0, 0, 0), s.Sphere(1), Shapes::At(0, 0, 0), false, out, 4), -1);
    EXPECT_FALSE(SweepAnswered(&mesh));
    // Sweeps take fewer shapes than overlaps: the hull cases above get an overlap answer, but a
    // hull is refused here.
    EXPECT_FALSE(SweepAnswered(s.Wedge()));
}

// ---- sweeps -----------------------------------------------------------------------------------

struct SweepCase {
    std::string name;
    std::function<btCollisionShape*(Shapes&)> shape;
    btTransform at;
    btScalar radius;
    btVector3 from, to;
};

std::vector<SweepCase> SweepCases() {
    const btScalar q = SIMD_PI / 4;
    auto box = [](btScalar x, btScalar y, btScalar z) { return [=](S& s) { return s.Box(x, y, z); }; };
    auto sphere = [](btScalar r) { return [r](S& s) { return s.Sphere(r); }; };
    auto capsule = [](btScalar r, btScalar h) { return [=](S& s) { return s.Capsule(r, h); }; };
    auto monster = [](S& s) { return s.Monster(); };
    // A hit's fraction is the part of the path covered. In DownOntoAFloor the top is at 0.5, so
    // the centre stops at 0.8 after 2.2 of 6, about 0.367. Near misses are close: MissingASphere
    // passes at 0.81 where the radii add up to 0.8, and StoppingShort ends at 0.9, which is 0.1
    // above contact.
    return {
        {"DownOntoAFloor", box(10, 0.5f, 10), S::At(0, 0, 0), 0.3f, {1, 3, 2}, {1, -3, 2}},
        {"SlantedOntoAFloor", box(10, 0.5f, 10), S::At(0, 0, 0), 0.3f, {-2, 3, 0}, {2, -1, 1}},
        {"IntoARotatedWall", box(0.2f, 2, 3), S::At(0, 0, 0, 0.5f), 0.25f, {-4, 1, 0.5f}, {4, 1, 0.2f}},
        {"OntoABoxEdge", box(0.5f, 0.5f, 0.5f), S::At(0, 0, 0), 0.2f, {-2, 0.62f, 0.1f}, {2, 0.62f, 0.1f}},
        {"OntoABoxCorner", box(0.5f, 0.5f, 0.5f), S::At(0, 0, 0), 0.2f, {2, 2, 2}, {0, 0, 0}},
        {"PastABoxCorner", box(0.5f, 0.5f, 0.5f), S::At(0, 0, 0), 0.2f, {-2, 0.69f, 0.69f}, {2, 0.69f, 0.69f}},
        {"GrazingPastAFace", box(0.5f, 0.5f, 0.5f), S::At(0, 0, 0), 0.2f, {-2, 0.72f, 0}, {2, 0.72f, 0}},
        {"OntoARolledBox", box(0.5f, 0.5f, 0.5f), S::At(0, 0, 0, q, q), 0.3f, {0.3f, 3, -0.2f}, {0.3f, -3, -0.2f}},
        {"StartingOnTheBox", box(1, 0.5f, 1), S::At(0, 0, 0), 0.3f, {0, 0.8f, 0}, {0, 3, 0}},
        {"StartingInsideTheBox", box(1, 0.5f, 1), S::At(0, 0, 0), 0.3f, {0, 0, 0}, {3, 0, 0}},
        {"StoppingShort", box(1, 0.5f, 1), S::At(0, 0, 0), 0.3f, {0, 3, 0}, {0, 0.9f, 0}},
        {"IntoASphere", sphere(0.5f), S::At(1, 1, 1), 0.3f, {-3, 1.2f, 1}, {4, 1.2f, 1}},
        {"MissingASphere", sphere(0.5f), S::At(1, 1, 1), 0.3f, {-3, 1.81f, 1}, {4, 1.81f, 1}},
        {"IntoACapsuleSide", capsule(0.4f, 1.2f), S::At(0, 0, 0), 0.3f, {-3, 0.3f, 0.1f}, {3, 0.3f, 0.1f}},
        {"OntoACapsuleEnd", capsule(0.4f, 1.2f), S::At(0, 0, 0), 0.3f, {0.2f, 3, 0}, {0.2f, -3, 0}},
        {"IntoATiltedCapsule", capsule(0.4f, 1.2f), S::At(0, 0, 0, 0.3f, 0.8f), 0.2f, {-3, 0.5f, 0}, {3, 0.4f, 0.3f}},
        {"IntoAMonsterArm", monster, S::At(0, 0, 0), 0.2f, {3, 0.45f, 0}, {-3, 0.45f, 0}},
        {"OntoAMonsterHead", monster, S::At(0, 0, 0, 0.4f), 0.2f, {0.05f, 3, 0}, {0.05f, -3, 0}},
        {"PastAMonster", monster, S::At(0, 0, 0), 0.2f, {3, 0.45f, 2}, {-3, 0.45f, 2}},
    };
}

// Starts out as a miss: the full path covered and no part named. The child is -1 for a plain shape
// too.
struct BulletSweep {
    bool hit = false;
    btScalar fraction = 1;
    btVector3 normal, point;
    int child = -1;
};

BulletSweep BulletsSweep(const SweepCase& c, btCollisionShape* shape) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    btCollisionObject obj;
    obj.setCollisionShape(shape);
    obj.setWorldTransform(c.at);
    world.addCollisionObject(&obj);
    struct Cb : btCollisionWorld::ClosestConvexResultCallback {
        int child = -1;
        using ClosestConvexResultCallback::ClosestConvexResultCallback;
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool world) override {
            // Returning before the base call leaves the closest fraction as it was, so contact at
            // the start is no hit and does not hide a later one on another part.
            if (r.m_hitFraction <= 0) return 1;  // touching at the start, as the engine's sweep
            // For a compound, Bullet puts the part's number in the triangle index; a plain shape
            // brings no shape info. A hit is reported only when nearer than those before it, so
            // the last number kept belongs to the closest hit.
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestConvexResultCallback::addSingleResult(r, world);
        }
    } cb(c.from, c.to);
    btSphereShape sphere(c.radius);
    btTransform a, b;
    // Both ends have the identity rotation, so the cast is a pure translation.
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(c.from);
    b.setOrigin(c.to);
    world.convexSweepTest(&sphere, a, b, cb, 0);
    world.removeCollisionObject(&obj);
    BulletSweep out;
    out.hit = cb.hasHit();
    out.fraction = cb.m_closestHitFraction;
    out.normal = cb.m_hitNormalWorld.normalized();
    out.point = cb.m_hitPointWorld;
    out.child = cb.child;
    return out;
}

TEST(ShapeOverlapTest, SphereSweepsMatchBulletsConvexSweep) {
    int hits = 0;
    for (const SweepCase& c : SweepCases()) {
        SCOPED_TRACE(c.name);
        Shapes s;
        btCollisionShape* shape = c.shape(s);
        const BulletSweep ref = BulletsSweep(c, shape);
        SweepHit ours;
        // The 1 is the farthest fraction that may still count as a hit, here the whole path.
        const bool hit = SweepSphere(c.radius, c.from, c.to, shape, c.at, 1, ours);
        // A mismatch ends the test at once, as the comparisons below mean something only when both
        // sides hit.
        ASSERT_EQ(hit, ref.hit);
        if (!hit) continue;
        ++hits;
        const btScalar len = (c.to - c.from).length();
        // Bullet's cast stops within its tolerance of the surface; the answer here is exact.
        EXPECT_NEAR(ours.fraction * len, ref.fraction * len, 2e-3f);
        // The two unit normals may differ by at most about 5.7 degrees.
        EXPECT_GT(ours.normal.dot(ref.normal), 0.995f);
        EXPECT_LT((ours.point - ref.point).length(), 5e-3f);
        EXPECT_EQ(ours.child, ref.child);
        // A shorter sweep that stops before the hit sees nothing.
        SweepHit none;
        EXPECT_FALSE(SweepSphere(c.radius, c.from, c.to, shape, c.at, ours.fraction * 0.99f, none));
    }
    // Two sweeps that both missed everything would agree in every case, so a minimum number of
    // real hits is required.
    EXPECT_GE(hits, 12);
}

}  // namespace
}  // namespace vorn::physics_detail
