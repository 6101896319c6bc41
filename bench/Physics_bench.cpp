// Physics: 600 controller Move ticks in a small scene against the same collide-and-slide written
// on Bullet (checked to end where the controller ends) and a bare sweep per tick, and one step of 50 dynamic bodies and 10 controllers against the
// raw Bullet step of the same world, at rest (/0) and kept falling and colliding (/1).
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

namespace vorn {
namespace {

// Times the engine's physics calls with Google Benchmark next to the same queries made directly on
// Bullet. The two sides of a comparison are fed by shared helpers: SceneBoxes and WalkStep for the
// walk, CrateAt for the rays, BodyStart and ControllerStart for the full step, so an edit there
// changes both sides at once. EngineScene and RawScene build the walking scene, and RawController
// borrows a RawScene to run its queries. A controller carries its position and grounded state from
// one Move to the next, so the ticks must run in order from a known start. Scene building, warm-up
// steps and the check of the two end points are done before the timed loops.
constexpr int kTicks = 600;
constexpr float kStep = 0.015f;

// Floor, four walls, a low step and a few crates: the same list for both sides.
struct BoxSpec {
    // Size holds full extents, not half extents; RawScene halves it because btBoxShape takes
    // halves.
    Vector3 pos, size;
};
// Built once and returned by reference, so both scenes read identical boxes. The floor's top is at
// y = 0. The low step's top is at 0.2, under the 0.35 step offset, so it can be climbed, while the
// crates' tops are at 1.0 and have to be slid around.
const std::vector<BoxSpec>& SceneBoxes() {
    static const std::vector<BoxSpec> boxes = {
        {{0, -0.5f, 0}, {40, 1, 40}}, {{0, 1.5f, 10}, {20, 3, 1}},  {{0, 1.5f, -10}, {20, 3, 1}},
        {{10, 1.5f, 0}, {1, 3, 20}},  {{-10, 1.5f, 0}, {1, 3, 20}}, {{3, 0.1f, 3}, {2, 0.2f, 2}},
        {{-4, 0.5f, 2}, {1, 1, 1}},   {{2, 0.5f, -5}, {1, 1, 1}},   {{-2, 0.5f, -3}, {1.5f, 1, 0.5f}},
    };
    return boxes;
}

// The walk: a circle of 6 m radius at 5 m/s with the usual small push down.
Vector3 WalkStep(int i) {
    // 600 ticks turn the heading through 7.5 rad, a little over one full circle. From x = 6 the
    // unblocked path would swing out to about x = 12.7, past the wall face at 9.5, so the walk
    // also exercises sliding along walls.
    const float a = i * 0.0125f;
    return Vector3(std::cos(a), 0, std::sin(a)) * (5.0f / 60) + Vector3(0, -0.05f, 0);
}

struct EngineScene {
    Runtime rt;
    CharacterController* cc = nullptr;
    EngineScene() {
        Log::SetMinimumLevel(LogLevel::Warning);
        for (const auto& b : SceneBoxes()) {
            GameObject* go = GameObject::Create("Box");
            go->transform()->SetPosition(b.pos);
            go->AddComponent<BoxCollider>()->SetSize(b.size);
        }
        GameObject* p = GameObject::Create("Player");
        // The transform is at the feet: 0.02 is the skin width above the floor, and the capsule
        // centre lies 0.9 higher, at 0.92, which is where RawController starts.
        p->transform()->SetPosition({6, 0.02f, 0});
        cc = p->AddComponent<CharacterController>();
        // These settings are mirrored by hand in RawScene's capsule and in RawController's skin,
        // stepOffset and halfH. Changing one side alone makes the end points drift apart and the
        // check in BM_RawCollideAndSlide600 fail.
        cc->SetRadius(0.4f);
        cc->SetHeight(1.8f);
        cc->SetCenter({0, 0.9f, 0});
        cc->SetSkinWidth(0.02f);
        cc->SetStepOffset(0.35f);
    }
};

void BM_ControllerMove600(benchmark::State& state) {
    EngineScene s;
    for (auto _ : state) {
        for (int i = 0; i < kTicks; ++i) benchmark::DoNotOptimize(s.cc->Move(WalkStep(i)));
        // Back to the start, so each iteration walks the same 600 ticks instead of continuing from
        // where the last one ended.
        s.cc->transform()->SetPosition({6, 0.02f, 0});
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_ControllerMove600)->Unit(benchmark::kMillisecond);

inline Vector3 FromBtVec(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}

// The same boxes and capsule straight in a Bullet collision world.
struct RawScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    // Collision objects hold plain pointers to their shapes, so the shapes are owned here. The
    // unique_ptr keeps each shape's address fixed when the vector grows.
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // Bullet's capsule height counts only the straight part: 1.0 plus two caps of 0.4 gives the
    // controller's full height of 1.8.
    btCapsuleShape capsule{0.4f, 1.0f};
    btCollisionObject self;
    RawScene() {
        for (const auto& b : SceneBoxes()) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            btTransform t;
            t.setIdentity();
            t.setOrigin(btVector3(b.pos.x, b.pos.y, b.pos.z));
            o->setWorldTransform(t);
            world.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        }
        self.setCollisionShape(&capsule);
        // The capsule object is itself in the world, which is why every query callback below has
        // to filter it out; otherwise a sweep would hit the capsule at its own position.
        world.addCollisionObject(&self);
        world.updateAabbs();
        broadphase.optimize();  // the balanced tree the engine's stepped world has
    }
    struct Cb : btCollisionWorld::ClosestConvexResultCallback {
        const btCollisionObject* me;
        Cb(const btCollisionObject* m, const btVector3& a, const btVector3& b)
            : ClosestConvexResultCallback(a, b), me(m) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return p->m_clientObject != me && ClosestConvexResultCallback::needsCollision(p);
        }
    };
    // Sweeps the capsule shape between two centre positions without rotation and reports only
    // whether something was hit. The pose stored in self is not used.
    bool Sweep(const btVector3& from, const btVector3& to) {
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        a.setOrigin(from);
        b.setOrigin(to);
        Cb cb(&self, from, to);
        world.convexSweepTest(&capsule, a, b, cb, 0);
        return cb.hasHit();
    }
};

// One sweep per tick: the floor of what a Move can cost.
void BM_RawSweep600(benchmark::State& state) {
    RawScene s;
    for (auto _ : state) {
        // A centre at 0.94 puts the capsule's bottom 0.04 above the floor, and the vertical part
        // of the step is dropped below, so the sweep runs level over the floor.
        btVector3 p(6, 0.94f, 0);
        for (int i = 0; i < kTicks; ++i) {
            const Vector3 m = WalkStep(i);
            const btVector3 d(m.x, 0, m.z);
            benchmark::DoNotOptimize(s.Sweep(p, p + d));
            // The full step is taken whether or not the sweep hit, so this path passes through
            // walls. Only the cost of the query matters here, not where it ends.
            p += d;
        }
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_RawSweep600)->Unit(benchmark::kMillisecond);

// The controller's collide-and-slide written straight on Bullet with the same settings: out of
// penetration, step lift, up to four slides along what is hit, the fall with its ground test.
// It must end where the engine's controller ends (checked below), so the two do the same work.
struct RawController {
    RawScene& s;
    // A surface counts as walkable when its normal's y is at least cosLimit, about 0.707 for 45
    // degrees. halfH is the distance from the capsule's centre to its feet.
    float skin = 0.02f, stepOffset = 0.35f, cosLimit = std::cos(45.0f * 3.14159265f / 180), halfH = 0.9f;
    btVector3 pos{6, 0.92f, 0};
    // False at the start, so the first Move gets no step lift; each Move sets it for the next one.
    bool grounded = false;
    explicit RawController(RawScene& scene) : s(scene) {}

    struct Blocking : btCollisionWorld::ClosestConvexResultCallback {
        const btCollisionObject* me;
        // Unit direction of the sweep. It needs a and b to differ, which Sweep ensures by
        // returning early on tiny moves.
        btVector3 dir;
        Blocking(const btCollisionObject* m, const btVector3& a, const btVector3& b)
            : ClosestConvexResultCallback(a, b), me(m), dir((b - a).normalized()) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return p->m_clientObject != me && ClosestConvexResultCallback::needsCollision(p);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool world) override {
            // The flag says whether the normal is already in world space; if not, it is rotated by
            // the hit object's basis before being compared with the world-space direction.
            const btVector3 n = world ? r.m_hitNormalLocal
                                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // Surfaces the move runs along or away from are skipped without shortening the closest
            // fraction, so something farther on can still be found. Walking level along (1, 0, 0)
            // over a floor with normal (0, 1, 0) gives 0 and is ignored, while falling onto it
            // gives -1 and blocks. Without this, a capsule resting against a surface could be
            // stopped by it while sliding along it.
            if (n.dot(dir) > -1e-4f) return 1;
            return ClosestConvexResultCallback::addSingleResult(r, world);
        }
    };
    struct Push : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* me;
        btVector3 push{0, 0, 0};
        btScalar deepest = 0;
        explicit Push(const btCollisionObject* m) : me(m) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return p->m_clientObject != me && ContactResultCallback::needsCollision(p);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            // Contact distance is negative when shapes overlap, so this keeps only the deepest
            // overlap.
            if (cp.getDistance() < deepest) {
                deepest = cp.getDistance();
                // Bullet's normal points from the second object towards the first. It is flipped
                // when the capsule is the second, so the push always leads the capsule out: a
                // distance of -0.03 gives a push of 0.03.
                push = (w0->getCollisionObject() == me ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * -deepest;
            }
            return 0;
        }
    };
    struct Down : btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* me;
        Down(const btCollisionObject* m, const btVector3& a, const btVector3& b)
            : ClosestRayResultCallback(a, b), me(m) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return p->m_clientObject != me && ClosestRayResultCallback::needsCollision(p);
        }
    };
    struct Hit {
        bool hit = false;
        float dist = 0;
        btVector3 normal{0, 1, 0}, point{0, 0, 0};
    };

    // Sets the pose that contactTest reads. The capsule's broadphase box is left as it was, which
    // does no harm because contactTest computes its own bounds and the other queries skip the
    // capsule.
    void Place(const btVector3& p) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(p);
        s.self.setWorldTransform(t);
    }
    // Returns how far the capsule can travel along delta while stopping one skin width short of
    // the hit. No hit means that the whole delta is free.
    Hit Sweep(const btVector3& from, const btVector3& delta) {
        Hit h;
        const btScalar len = delta.length();
        if (len < 1e-7f) return h;
        // The sweep looks one skin width beyond the requested move, so an obstacle just past its
        // end still holds the capsule back.
        const btVector3 dir = delta / len, to = from + dir * (len + skin);
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        a.setOrigin(from);
        b.setOrigin(to);
        Blocking cb(&s.self, from, to);
        s.world.convexSweepTest(&s.capsule, a, b, cb, 0);
        if (!cb.hasHit()) return h;
        h.hit = true;
        // With len 0.1 and skin 0.02 the sweep covers 0.12; a hit at fraction 0.5 is 0.06 away and
        // leaves 0.04 of travel. A hit closer than the skin would come out negative and is clamped
        // to 0, so the capsule is never moved backwards.
        h.dist = std::clamp<btScalar>(cb.m_closestHitFraction * (len + skin) - skin, 0, len);
        // A zero normal cannot be normalized, so the surface is then taken to face the move
        // head-on.
        h.normal = cb.m_hitNormalWorld.fuzzyZero() ? -dir : cb.m_hitNormalWorld.normalized();
        h.point = cb.m_hitPointWorld;
        return h;
    }
    Hit MoveBy(btVector3& p, const btVector3& delta) {
        Hit h = Sweep(p, delta);
        // A hit implies that delta was at least 1e-7 long, so the division is never by zero.
        p += h.hit ? delta / delta.length() * h.dist : delta;
        return h;
    }
    // Decides whether the surface a fall ended on can be stood on. The sweep normal alone is not
    // enough, because the capsule's round bottom resting on a box edge reports a tilted normal
    // even when the top of the box is flat.
    bool Ground(const Hit& h, const btVector3& p) {
        if (h.normal.y() >= cosLimit) return true;
        btVector3 out = h.point - p;
        out.setY(0);
        if (out.length2() > 1e-8f) {
            // Casts a short ray just behind the edge: 0.02 outwards from the contact, from 0.07
            // above it to 0.07 below, to read the normal of the top face.
            const btVector3 from = h.point + out.normalized() * 0.02f + btVector3(0, skin + 0.05f, 0);
            Down edge(&s.self, from, from - btVector3(0, 2 * (skin + 0.05f), 0));
            s.world.rayTest(edge.m_rayFromWorld, edge.m_rayToWorld, edge);
            // Height is measured from the feet at the start of the run, since pos is not updated
            // until the run is over. A ledge more than 0.37 above them (step offset plus skin) is
            // not accepted here.
            const float rise = edge.m_hitPointWorld.y() - (pos.y() - halfH);
            if (edge.hasHit() && edge.m_hitNormalWorld.y() >= cosLimit && rise <= stepOffset + skin) return true;
        }
        // Last chance: flat ground straight under the centre, up to 0.09 below the feet, still
        // counts when the contact itself was with something steep at the side.
        Down ray(&s.self, p, p - btVector3(0, halfH + 2 * skin + 0.05f, 0));
        s.world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
        return ray.hasHit() && ray.m_hitNormalWorld.y() >= cosLimit;
    }
    // One tick: leave any overlap, then lift, slide and fall on a copy of the position, and commit
    // the result at the end.
    void Move(const Vector3& motion) {
        Place(pos);
        // Pushing out of one object can push into another, so this repeats up to four times and
        // stops once the overlap is 0.1 mm or less. Place must follow each push because
        // contactTest reads the pose from self.
        for (int i = 0; i < 4; ++i) {
            Push pc(&s.self);
            s.world.contactTest(&s.self, pc);
            if (pc.deepest >= -1e-4f) break;
            pos += pc.push;
            Place(pos);
        }
        const btVector3 horiz(motion.x, 0, motion.z);
        const float up = std::max(motion.y, 0.0f), down = std::max(-motion.y, 0.0f);
        const bool moving = horiz.length2() > 1e-12f;
        // Works on a copy and leaves pos and grounded alone, so it can be run a second time from
        // the same start. It returns the end point and whether a lifted move came down on ground
        // too steep to stand on.
        auto run = [&](bool allowStep, bool& below) {
            below = false;
            btVector3 p = pos;
            // The lift needs ground underfoot and sideways motion, so there is no stepping up in
            // mid-air or while standing still.
            const float lift = allowStep && moving && grounded ? stepOffset : 0.0f;
            float lifted = 0;
            if (up + lift > 0) {
                Hit h = MoveBy(p, btVector3(0, up + lift, 0));
                // Only the part of the rise beyond the requested upward motion is to be given back
                // by the fall. If a ceiling stops a 0.35 lift at 0.2 and up is 0, lifted is 0.2.
                lifted = std::max((h.hit ? h.dist : up + lift) - up, 0.0f);
            }
            if (moving) {
                btVector3 rem = horiz;
                for (int iter = 0; iter < 4 && rem.length2() > 1e-12f; ++iter) {
                    Hit h = MoveBy(p, rem);
                    if (!h.hit) break;
                    btVector3 n = h.normal;
                    // Too steep to walk on: the normal is flattened so the surface acts as an
                    // upright wall. If almost nothing is left of it, there is no sideways
                    // direction to slide in and the move ends.
                    if (n.y() < cosLimit) {
                        n.setY(0);
                        if (n.length2() < 1e-8f) break;
                        n.normalize();
                    }
                    const btScalar left = rem.length() - h.dist;
                    if (left <= 1e-6f) break;
                    rem = rem.normalized() * left;
                    // Removes the part heading into the surface. With (0.08, 0, 0.02) left against
                    // a wall with normal (-1, 0, 0), the slide that remains is (0, 0, 0.02).
                    rem -= n * rem.dot(n);
                    rem.setY(0);
                    // Stops once the slide would no longer lead forwards, which keeps the capsule
                    // from being turned back in a corner.
                    if (rem.dot(horiz) <= 0) break;
                }
            }
            bool steep = false;
            // Takes back the lift and adds the requested drop in one sweep: 0.35 + 0.05 = 0.4 on a
            // normal grounded tick. Crossing the 0.2 step, this sweep stops on its top instead of
            // returning to the floor.
            const float fall = lifted + down;
            if (fall > 0) {
                Hit h = MoveBy(p, btVector3(0, -fall, 0));
                if (h.hit) {
                    if (Ground(h, p))
                        below = true;
                    else
                        steep = lifted > 0;
                }
            }
            return std::make_pair(p, steep);
        };
        bool below = false;
        auto [end, steep] = run(true, below);
        // Stepping up led onto something too steep, so the tick is redone without the lift, and
        // below is overwritten with it. That run has lifted at 0 and cannot report steep again, so
        // one retry is enough.
        if (steep) end = run(false, below).first;
        pos = end;
        Place(pos);
        grounded = below;
    }
};

// Walks a fresh engine scene once and adds 0.9 to get from the feet to the capsule centre, the
// point RawController tracks.
Vector3 EngineWalkEnd() {
    EngineScene s;
    for (int i = 0; i < kTicks; ++i) s.cc->Move(WalkStep(i));
    return s.cc->transform()->position() + Vector3(0, 0.9f, 0);
}

void BM_RawCollideAndSlide600(benchmark::State& state) {
    RawScene s;
    // Same walk, same walls: both must end within a centimetre, or the comparison means nothing.
    RawController check(s);
    for (int i = 0; i < kTicks; ++i) check.Move(WalkStep(i));
    const Vector3 engineEnd = EngineWalkEnd();
    const float apart = (FromBtVec(check.pos) - engineEnd).magnitude();
    state.counters["end_apart_mm"] = apart * 1000;
    // Written as a negated comparison so that a NaN distance also fails the check.
    if (!(apart <= 0.01f)) {
        state.SkipWithError(("raw controller ends " + std::to_string(apart) + " m from the engine's").c_str());
        return;
    }
    for (auto _ : state) {
        // Each iteration needs a new controller for the starting position and grounded = false;
        // the scene is reused because the walk only moves the capsule.
        RawController c(s);
        for (int i = 0; i < kTicks; ++i) c.Move(WalkStep(i));
        benchmark::DoNotOptimize(c.pos);
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_RawCollideAndSlide600)->Unit(benchmark::kMillisecond);

// ---- a ground ray among 500 static boxes ----------------------------------------------------

Vector3 CrateAt(int i) {
    // A grid of 25 columns and 20 rows, 4 m apart: i = 0 is at (-50, 0.5, -40) and i = 499 at (46,
    // 0.5, 36). The integer division i / 25 has to happen before the scaling, or the rows would
    // smear into a slope.
    return Vector3((i % 25) * 4.0f - 50, 0.5f, (i / 25) * 4.0f - 40);
}

void BM_Raycast500(benchmark::State& state) {
    Runtime rt;
    Log::SetMinimumLevel(LogLevel::Warning);
    for (int i = 0; i < 500; ++i) {
        GameObject* go = GameObject::Create("Crate");
        go->transform()->SetPosition(CrateAt(i));
        go->AddComponent<BoxCollider>();
    }
    Physics::SyncTransforms();
    int i = 0;
    for (auto _ : state) {
        // Takes the crates in turn, so successive rays do not repeat the same one. The small x and
        // z offset keeps the ray off the exact centre of the box.
        const Vector3 o = CrateAt(i++ % 500) + Vector3(0.2f, 1.5f, 0.1f);
        benchmark::DoNotOptimize(Physics::Raycast(o, Vector3::down, 2.0f));
    }
}
BENCHMARK(BM_Raycast500);

void BM_Raycast500_RawBullet(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    // One shape serves all 500 objects. It is declared before them, so it outlives them.
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<std::unique_ptr<btCollisionObject>> objs;
    for (int i = 0; i < 500; ++i) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&box);
        btTransform t;
        t.setIdentity();
        const Vector3 p = CrateAt(i);
        t.setOrigin(btVector3(p.x, p.y, p.z));
        o->setWorldTransform(t);
        world.addCollisionObject(o.get());
        objs.push_back(std::move(o));
    }
    world.updateAabbs();
    broadphase.optimize();
    int i = 0;
    for (auto _ : state) {
        const Vector3 o = CrateAt(i++ % 500) + Vector3(0.2f, 1.5f, 0.1f);
        // The ray runs from y = 2 down to y = 0 and meets the crate's top at y = 1, halfway along.
        const btVector3 from(o.x, o.y, o.z), to(o.x, o.y - 2.0f, o.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world.rayTest(from, to, cb);
        benchmark::DoNotOptimize(cb.hasHit());
    }
    // objs is destroyed before world, so the objects are taken out first and the world is not left
    // pointing at freed ones.
    for (auto& o : objs) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_Raycast500_RawBullet);

// ---- one step: 50 dynamic boxes, 10 controllers, a floor -------------------------------------

Vector3 BodyStart(int i) {
    // Five layers of ten unit boxes, with gaps of 0.5 sideways and 0.1 between layers. For
    // example, i = 37 gives x = 3.5 and y = 3.8.
    return Vector3((i % 10) * 1.5f - 7, 0.5f + (i / 10) * 1.1f, 3);
}
Vector3 ControllerStart(int i) {
    return Vector3(i * 1.5f - 7, 0.92f, -3);
}

void BM_Step50Bodies10Controllers(benchmark::State& state) {
    Runtime rt;
    Log::SetMinimumLevel(LogLevel::Warning);
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
    for (int i = 0; i < 50; ++i) {
        GameObject* b = GameObject::Create("Crate");
        b->transform()->SetPosition(BodyStart(i));
        b->AddComponent<BoxCollider>();
        b->AddComponent<Rigidbody>();
    }
    for (int i = 0; i < 10; ++i) {
        GameObject* c = GameObject::Create("Bot");
        // Subtracting 0.92 brings the transform down to floor level; SetCenter then raises the
        // capsule 0.9 above it.
        c->transform()->SetPosition(ControllerStart(i) - Vector3(0, 0.92f, 0));
        auto* cc = c->AddComponent<CharacterController>();
        cc->SetRadius(0.4f);
        cc->SetHeight(1.8f);
        cc->SetCenter({0, 0.9f, 0});
    }
    std::vector<Rigidbody*> bodies = FindObjectsOfType<Rigidbody>();
    // The benchmark argument selects the case: 0 leaves the bodies to settle, 1 resets them
    // regularly.
    const bool falling = state.range(0) != 0;
    auto reset = [&] {
        for (size_t i = 0; i < bodies.size(); ++i) {
            // The bodies are identical, so it does not matter whether the list comes in creation
            // order: each one just needs a distinct slot.
            bodies[i]->transform()->SetPositionAndRotation(BodyStart(static_cast<int>(i)) + Vector3(0, 3, 0),
                                                           Quaternion::identity);
            bodies[i]->SetVelocity(Vector3::zero);
            bodies[i]->SetAngularVelocity(Vector3::zero);
        }
    };
    // Thirty untimed steps, 0.45 s, let the layers close their small gaps before timing starts.
    for (int i = 0; i < 30; ++i) Physics::Simulate(kStep);
    int n = 0;
    for (auto _ : state) {
        // A fall of 3 m takes about 0.78 s, or 52 steps, so a cycle of 100 steps (1.5 s) covers
        // both the fall and the pile-up. The first iteration resets too, and the reset itself is
        // kept out of the timing.
        if (falling && n++ % 100 == 0) {
            state.PauseTiming();
            reset();
            state.ResumeTiming();
        }
        Physics::Simulate(kStep);
    }
    int sleeping = 0;
    for (auto* rb : bodies) sleeping += rb->IsSleeping();
    // Sleeping bodies cost much less to step, so the two sides are only comparable when this count
    // is similar.
    state.counters["sleeping"] = sleeping;
}
BENCHMARK(BM_Step50Bodies10Controllers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Step50Bodies10Controllers_RawBullet(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    btBoxShape floorShape(btVector3(30, 0.5f, 30));
    btCollisionObject floorObj;
    floorObj.setCollisionShape(&floorShape);
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(0, -0.5f, 0));
    floorObj.setWorldTransform(t);
    // Group 1 with mask -1 is given explicitly for each object here, so the filter lets through
    // any pair, in place of Bullet's defaults that separate static from dynamic.
    world.addCollisionObject(&floorObj, 1, -1);
    btBoxShape crate(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btVector3 inertia;
    // Mass and shape are the same for all crates, so the inertia is worked out once: about 0.167
    // per axis for 1 kg and 1 m sides.
    crate.calculateLocalInertia(1, inertia);
    for (int i = 0; i < 50; ++i) {
        const Vector3 p = BodyStart(i);
        t.setOrigin(btVector3(p.x, p.y, p.z));
        // The body keeps a plain pointer to its motion state and takes its starting pose from it.
        // states is declared before bodies, so it is destroyed after them.
        states.push_back(std::make_unique<btDefaultMotionState>(t));
        bodies.push_back(std::make_unique<btRigidBody>(1, states.back().get(), &crate, inertia));
        world.addRigidBody(bodies.back().get(), 1, -1);
    }
    btCapsuleShape capsule(0.4f, 1.0f);
    std::vector<std::unique_ptr<btCollisionObject>> ccs;
    for (int i = 0; i < 10; ++i) {
        const Vector3 p = ControllerStart(i);
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&capsule);
        // Kinematic: the solver does not move these capsules, but dynamic bodies can collide with
        // them. With deactivation disabled they never fall asleep.
        o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        o->setActivationState(DISABLE_DEACTIVATION);
        t.setOrigin(btVector3(p.x, p.y, p.z));
        o->setWorldTransform(t);
        world.addCollisionObject(o.get(), 1, -1);
        ccs.push_back(std::move(o));
    }
    const bool falling = state.range(0) != 0;
    auto reset = [&] {
        for (size_t i = 0; i < bodies.size(); ++i) {
            const Vector3 p = BodyStart(static_cast<int>(i)) + Vector3(0, 3, 0);
            btTransform r;
            r.setIdentity();
            r.setOrigin(btVector3(p.x, p.y, p.z));
            bodies[i]->setWorldTransform(r);
            // The interpolation pose is written as well, so nothing of the old position remains in
            // the body.
            bodies[i]->setInterpolationWorldTransform(r);
            bodies[i]->setLinearVelocity(btVector3(0, 0, 0));
            bodies[i]->setAngularVelocity(btVector3(0, 0, 0));
            // A body that has gone to sleep would stay hanging at its new height, so it is woken
            // by force. The next call moves its broadphase box along at once, inside the untimed
            // section.
            bodies[i]->activate(true);
            world.updateSingleAabb(bodies[i].get());
        }
    };
    // Zero substeps makes Bullet advance exactly once by kStep per call. With its default fixed
    // step of 1/60 s, calls of 0.015 s would accumulate and some would simulate nothing.
    for (int i = 0; i < 30; ++i) world.stepSimulation(kStep, 0);
    int n = 0;
    for (auto _ : state) {
        if (falling && n++ % 100 == 0) {
            state.PauseTiming();
            reset();
            state.ResumeTiming();
        }
        world.stepSimulation(kStep, 0);
    }
    int sleeping = 0;
    for (auto& b : bodies) sleeping += b->getActivationState() == ISLAND_SLEEPING;
    state.counters["sleeping"] = sleeping;
    // Bodies, capsules and floor are all destroyed before world, so they are removed from it while
    // they still exist.
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& o : ccs) world.removeCollisionObject(o.get());
    world.removeCollisionObject(&floorObj);
}
BENCHMARK(BM_Step50Bodies10Controllers_RawBullet)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn
BENCHMARK_MAIN();
