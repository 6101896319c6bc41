// Small components of the sandbox scene, which exercises the runner: ticks, physics-step
// ticks, slow ticks, pools and timed returns.
#pragma once

#include "framework/core/PoolManager.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

// Turns about its up axis.
class Spinner : public TickBehaviour {
public:
    float speed = 90;  // degrees per second
    void OnUpdate() override { CachedTransform()->Rotate(Vector3(0, speed * Time::deltaTime(), 0)); }
    static void Reflect(Reflector& r) {
        TickBehaviour::Reflect(r);
        r.Field("speed", &Spinner::speed);
    }
};

// Moves up and down on the physics step.
class Bouncer : public TickBehaviour {
public:
    float height = 1;
    float period = 2;
    void Awake() override {
        TickBehaviour::Awake();
        baseY_ = transform()->localPosition().y;
    }
    void OnFixedUpdate() override {
        Vector3 p = CachedTransform()->localPosition();
        p.y = baseY_ + Mathf::PingPong(Time::time() * 2 * height / period, height);
        CachedTransform()->SetLocalPosition(p);
    }
    static void Reflect(Reflector& r) {
        TickBehaviour::Reflect(r);
        r.Field("height", &Bouncer::height).Field("period", &Bouncer::period);
    }

private:
    float baseY_ = 0;
};

// Takes an object from a pool on every slow tick.
class Spawner : public TickBehaviour {
public:
    std::string poolTag;
    float radius = 2;
    int spawned = 0;
    void OnSlowUpdate() override {
        const float a = spawned++ * 0.7f;
        const Vector3 at = transform()->position() + Vector3(Mathf::Cos(a) * radius, 0, Mathf::Sin(a) * radius);
        PoolManager::Instance()->GetFromPool(poolTag, at, Quaternion::identity);
    }
    static void Reflect(Reflector& r) {
        TickBehaviour::Reflect(r);
        r.Field("poolTag", &Spawner::poolTag).Field("radius", &Spawner::radius);
    }
};

}  // namespace vorn
