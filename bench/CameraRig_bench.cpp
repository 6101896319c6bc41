// Follow camera: 600 frames of the follow body (damping and two sphere casts for camera
// collision) round a walled yard, against the bare work it stands on: the same two sphere
// sweeps through raw Bullet on the same boxes.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/CameraRig.h"

namespace vorn {
namespace {

constexpr int kFrames = 600;
constexpr float kDt = 1.0f / 60;

struct BoxSpec {
    Vector3 pos, size;
};
// A floor and four walls close enough that the camera is pulled in for part of the lap.
const std::vector<BoxSpec>& Yard() {
    static const std::vector<BoxSpec> boxes = {{{0, -0.5f, 0}, {40, 1, 40}}, {{0, 2, 6.5f}, {20, 4, 1}},
                                               {{0, 2, -6.5f}, {20, 4, 1}},  {{6.5f, 2, 0}, {1, 4, 20}},
                                               {{-6.5f, 2, 0}, {1, 4, 20}},  {{2, 0.5f, 2}, {1, 1, 1}}};
    return boxes;
}

// The target's pose at frame i: a 5 m circle at 5 m/s, facing along it, head high.
void TargetPose(int i, Vector3& p, Quaternion& q) {
    const float a = i * kDt;
    p = Vector3(5 * std::cos(a), 1.5f, 5 * std::sin(a));
    q = Quaternion::Euler(12, -a * Mathf::Rad2Deg, 0);
}

void BM_FollowBody600(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    Runtime rt;
    for (const auto& b : Yard()) {
        GameObject* go = GameObject::Create("Box");
        go->transform()->SetPosition(b.pos);
        go->AddComponent<BoxCollider>()->SetSize(b.size);
    }
    Transform* target = GameObject::Create("Target")->transform();
    auto* body = GameObject::Create("Cam")->AddComponent<FollowBody>();
    body->verticalArmLength = 0.7f;
    body->shoulderOffset = {0.4f, 0, 0};
    int collided = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            Vector3 p;
            Quaternion q;
            TargetPose(i, p, q);
            target->SetPositionAndRotation(p, q);
            Vector3 cam;
            Quaternion rot;
            body->Place(target, kDt, cam, rot);
            collided += body->isCollided();
            benchmark::DoNotOptimize(cam);
        }
    }
    state.counters["pulledIn"] = benchmark::Counter(collided, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FollowBody600)->Unit(benchmark::kMillisecond);

// Baseline: the two sweeps of each frame (target to hand, hand back along the arm) alone.
void BM_RawSphereSweeps600(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (const auto& b : Yard()) {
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
    world.updateAabbs();
    btSphereShape sphere(0.2f);
    auto sweep = [&](const Vector3& a, const Vector3& b) {
        btTransform from, to;
        from.setIdentity();
        to.setIdentity();
        from.setOrigin(btVector3(a.x, a.y, a.z));
        to.setOrigin(btVector3(b.x, b.y, b.z));
        btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
        world.convexSweepTest(&sphere, from, to, cb, 0);
        return cb.hasHit() ? cb.m_closestHitFraction : 1.0f;
    };
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            Vector3 p;
            Quaternion q;
            TargetPose(i, p, q);
            const Vector3 hand = p + q * Vector3(0.4f, 0.7f, 0);
            float f = sweep(p, hand);
            f += sweep(hand, hand + q * Vector3(0, 0, -4.5f));
            benchmark::DoNotOptimize(f);
        }
    }
}
BENCHMARK(BM_RawSphereSweeps600)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
