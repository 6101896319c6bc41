// Physics: 600 controller Move ticks in a small scene against bare convexSweepTest loops on
// the same Bullet shapes, and one step of 50 dynamic bodies and 10 controllers against the
// raw Bullet step of the same world, at rest (/0) and kept falling and colliding (/1).
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

namespace vorn {
namespace {

constexpr int kTicks = 600;
constexpr float kStep = 0.015f;

// Floor, four walls, a low step and a few crates: the same list for both sides.
struct BoxSpec {
    Vector3 pos, size;
};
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
        p->transform()->SetPosition({6, 0.02f, 0});
        cc = p->AddComponent<CharacterController>();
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
        s.cc->transform()->SetPosition({6, 0.02f, 0});
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_ControllerMove600)->Unit(benchmark::kMillisecond);

// The same boxes and capsule straight in a Bullet collision world.
struct RawScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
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
        world.addCollisionObject(&self);
        world.updateAabbs();
    }
    struct Cb : btCollisionWorld::ClosestConvexResultCallback {
        const btCollisionObject* me;
        Cb(const btCollisionObject* m, const btVector3& a, const btVector3& b)
            : ClosestConvexResultCallback(a, b), me(m) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return p->m_clientObject != me && ClosestConvexResultCallback::needsCollision(p);
        }
    };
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
        btVector3 p(6, 0.94f, 0);
        for (int i = 0; i < kTicks; ++i) {
            const Vector3 m = WalkStep(i);
            const btVector3 d(m.x, 0, m.z);
            benchmark::DoNotOptimize(s.Sweep(p, p + d));
            p += d;
        }
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_RawSweep600)->Unit(benchmark::kMillisecond);

// Up, across and down per tick plus the overlap test: the passes a Move makes, done bare.
void BM_RawMovePasses600(benchmark::State& state) {
    RawScene s;
    struct Any : btCollisionWorld::ContactResultCallback {
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            return 0;
        }
    };
    for (auto _ : state) {
        btVector3 p(6, 0.94f, 0);
        for (int i = 0; i < kTicks; ++i) {
            const Vector3 m = WalkStep(i);
            const btVector3 d(m.x, 0, m.z);
            btTransform t;
            t.setIdentity();
            t.setOrigin(p);
            s.self.setWorldTransform(t);
            Any any;
            s.world.contactTest(&s.self, any);
            benchmark::DoNotOptimize(s.Sweep(p, p + btVector3(0, 0.37f, 0)));
            benchmark::DoNotOptimize(s.Sweep(p + btVector3(0, 0.35f, 0), p + btVector3(0, 0.35f, 0) + d));
            benchmark::DoNotOptimize(s.Sweep(p + btVector3(0, 0.35f, 0) + d, p + d - btVector3(0, 0.07f, 0)));
            p += d;
        }
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_RawMovePasses600)->Unit(benchmark::kMillisecond);

// ---- a ground ray among 500 static boxes ----------------------------------------------------

Vector3 CrateAt(int i) {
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
    int i = 0;
    for (auto _ : state) {
        const Vector3 o = CrateAt(i++ % 500) + Vector3(0.2f, 1.5f, 0.1f);
        const btVector3 from(o.x, o.y, o.z), to(o.x, o.y - 2.0f, o.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world.rayTest(from, to, cb);
        benchmark::DoNotOptimize(cb.hasHit());
    }
    for (auto& o : objs) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_Raycast500_RawBullet);

// ---- one step: 50 dynamic boxes, 10 controllers, a floor -------------------------------------

Vector3 BodyStart(int i) {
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
        c->transform()->SetPosition(ControllerStart(i) - Vector3(0, 0.92f, 0));
        auto* cc = c->AddComponent<CharacterController>();
        cc->SetRadius(0.4f);
        cc->SetHeight(1.8f);
        cc->SetCenter({0, 0.9f, 0});
    }
    std::vector<Rigidbody*> bodies = FindObjectsOfType<Rigidbody>();
    const bool falling = state.range(0) != 0;
    auto reset = [&] {
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->transform()->SetPositionAndRotation(BodyStart(static_cast<int>(i)) + Vector3(0, 3, 0),
                                                           Quaternion::identity);
            bodies[i]->SetVelocity(Vector3::zero);
            bodies[i]->SetAngularVelocity(Vector3::zero);
        }
    };
    for (int i = 0; i < 30; ++i) Physics::Simulate(kStep);
    int n = 0;
    for (auto _ : state) {
        if (falling && n++ % 100 == 0) {
            state.PauseTiming();
            reset();
            state.ResumeTiming();
        }
        Physics::Simulate(kStep);
    }
    int sleeping = 0;
    for (auto* rb : bodies) sleeping += rb->IsSleeping();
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
    world.addCollisionObject(&floorObj, 1, -1);
    btBoxShape crate(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btVector3 inertia;
    crate.calculateLocalInertia(1, inertia);
    for (int i = 0; i < 50; ++i) {
        const Vector3 p = BodyStart(i);
        t.setOrigin(btVector3(p.x, p.y, p.z));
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
            bodies[i]->setInterpolationWorldTransform(r);
            bodies[i]->setLinearVelocity(btVector3(0, 0, 0));
            bodies[i]->setAngularVelocity(btVector3(0, 0, 0));
            bodies[i]->activate(true);
            world.updateSingleAabb(bodies[i].get());
        }
    };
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
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& o : ccs) world.removeCollisionObject(o.get());
    world.removeCollisionObject(&floorObj);
}
BENCHMARK(BM_Step50Bodies10Controllers_RawBullet)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn
BENCHMARK_MAIN();
