// Feel effects for level designers: a noise shaker, slow motion, camera-facing objects and
// collider contacts turned into wired events.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class Shaker : public TickBehaviour {
public:
    Ref<Transform> ShakeTarget;
    float MaxAngle = 5;
    float ShakeIntensity = 1;
    float ShakeStartIntensity = 3;
    float ShakeEndIntensity = 3;
    float ShakeSpeed = 2;
    float ShakeDuration = 0.5f;
    bool AwaysShaking = false;
    float currentTime = 0;
    float currentShakeIntensity = 0;
    bool IsShaking = false;
    float coordX = 0, coordY = 0, coordZ = 0;
    float rotX = 0, rotY = 0, rotZ = 0;
    Vector3 shakingEulerRotation;

    void Start() override;
    void OnUpdate() override;
    void Shake();
    void Shake(float speed, float duration, float startIntensity, float endIntensity, float maxRotationAngle,
               float intensity);
    void StartShaking();
    void EndShaking();
    Vector3 GetShakeLocalEulerRotation() const { return shakingEulerRotation; }
    Quaternion GetShakeLocalRotation() const { return Quaternion::Euler(shakingEulerRotation); }
    static float PerlinNoise(float coordinate, float time);
    static void Reflect(Reflector& r);
};

class SlowMotion {
public:
    // Time scale `timescale` and a physics step of timescale x 0.01 s for `duration` real
    // seconds, then 1 and the project's step again (Time::configuredFixedDeltaTime, 0.015 s
    // from content). The frame loop keeps running meanwhile.
    static void DoSlowMotion(float timescale, float duration);
};

class AlignCamera : public TickBehaviour {
public:
    Camera* GetCamera();
    void SetCamera(Camera* c) { camera_ = c; }
    bool IsAlignWithCamera = true;

    void OnUpdate() override;
    void AlignWithCamera();
    static void Reflect(Reflector& r);

private:
    Ref<Camera> camera_;
};

class OnColliderEvent : public TickBehaviour {
public:
    Ref<Collider> _collider;
    LayerMask layers{~0};
    Event<Collider*> onCollisionEnter, onTriggerEnter, onCollisionExit, onTriggerExit;

    bool IsTrigger() const { return _collider && _collider->isTrigger(); }
    void OnCollisionEnter(const Collision& c) override { Raise(onCollisionEnter, c.collider); }
    void OnCollisionExit(const Collision& c) override { Raise(onCollisionExit, c.collider); }
    void OnTriggerEnter(Collider* other) override { Raise(onTriggerEnter, other); }
    void OnTriggerExit(Collider* other) override { Raise(onTriggerExit, other); }
    static void Reflect(Reflector& r);

private:
    void Raise(Event<Collider*>& e, Collider* other);
};

}  // namespace vorn
