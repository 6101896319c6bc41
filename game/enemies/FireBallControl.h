// FireBallControl: releases a ball from the pool "FireBall" at posSpawnFireball every
// timeSpawnBetween seconds, from its creation on, for as long as its object stays active.
#pragma once

#include <vector>

#include "engine/physics/Rigidbody.h"
#include "framework/core/PoolManager.h"

namespace vorn {

class BallRolling;

class FireBallControl : public TickBehaviour {
public:
    Ref<Transform> posSpawnFireball;
    float timeSpawnBetween = 3;
    std::vector<Ref<BallRolling>> listFireBall;
    CoroutineHandle corSpawnFireball;

    void Awake() override;

    static void Reflect(Reflector& r);

private:
    Routine IESpawnFireball();
};

// BallRolling: a ball rolling under gravity (tag "FireBall"). Each request from its pool starts
// it at rest; requestCount tells catch volumes whether the ball was handed out again.
class BallRolling : public TickBehaviour, public IPooler {
public:
    Ref<Rigidbody> rb;
    int requestCount = 0;

    void Awake() override;
    void OnRequestedFromPool() override;
    void DiscardToPool() override {}

    static void Reflect(Reflector& r);
};

// BoxHinderBall: a catch volume. The first ball to enter while it is free goes back to the pool
// "FireBall" 2 s later (unless it was handed out again meanwhile); balls arriving during those
// 2 s roll on.
class BoxHinderBall : public TickBehaviour {
public:
    bool canCollider = false;
    static constexpr float kCatchDelay = 2;

    void OnTriggerEnter(Collider* other) override;

    static void Reflect(Reflector& r);

private:
    Routine IECatch(Ref<GameObject> caught, Ref<BallRolling> ball, int request);
};

}  // namespace vorn
