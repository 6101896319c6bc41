// ParticleSystem: emits particles from a shape, moves, colours and sizes them over their life,
// and draws them as camera-facing quads (the material's blend: alpha or additive) or as a mesh.
//   auto* ps = go->GetComponent<ParticleSystem>();
//   ps->Play();  ps->Emit(20);  ps->Stop();  ps->Clear();
//   if (!ps->isPlaying()) ...
// Content: {"type": "ParticleSystem", "duration": 1, "looping": false,
//   "startLifetime": [0.4, 0.8], "startSpeed": [2, 5], "startSize": 0.2,
//   "startColor": {"min": "#FFD400", "max": "#FF7A1A"}, "gravityModifier": 1,
//   "simulationSpace": "World", "maxParticles": 200, "stopAction": "Destroy",
//   "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 30}]},
//   "shape": {"shapeType": "Sphere", "radius": 0.3},
//   "colorOverLifetime": {"enabled": true, "color": [{"time": 0, "color": [1,1,1,1]}, {"time": 1, "color": [1,1,1,0]}]},
//   "sizeOverLifetime": {"enabled": true, "size": [[0, 1], [1, 0.2]]},
//   "renderMode": "Billboard", "materials": [{"resource": "Materials/Spark"}]}
// Mesh mode ("renderMode": "Mesh", "meshPrimitive": "Cylinder" or "mesh": {"resource": ...},
// "meshScale": [1, 0.1, 1]) draws the mesh lit per particle, tumbling by its rotation.
// A range is a number, [min, max] or {"min", "max"} (random between the two per particle); a
// colour range is a colour or {"min", "max"}. Shapes emit along their local +z (cone,
// hemisphere, box) or outwards (sphere); rotate the object or the shape to aim them.
//
// Timing (Play, Stop, isPlaying, the stop action) runs everywhere; particles are simulated
// only where a back end draws (RenderWorld::geometryEnabled), so headless runs cost nothing.
// A system is alive until the longest start lifetime has passed since its last emission; then
// it stops and runs its stop action, in the same frame headless and in the window. Particle
// randomness comes from the system's own generator, never from the game's Random.
#pragma once

#include "engine/core/TypeOf.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/render/Gradient.h"
#include "engine/render/Renderer.h"

namespace vorn {

// A constant, or random between two constants.
struct RangeFloat {
    float min = 0, max = 0;
    RangeFloat() = default;
    RangeFloat(float v) : min(v), max(v) {}
    RangeFloat(float lo, float hi) : min(lo), max(hi) {}
    float Evaluate(float t01) const { return min + (max - min) * t01; }
    float Largest() const { return min > max ? min : max; }
    float Smallest() const { return min < max ? min : max; }
};

struct RangeColor {
    Color min = Color::white, max = Color::white;
    RangeColor() = default;
    RangeColor(const Color& c) : min(c), max(c) {}
    RangeColor(const Color& a, const Color& b) : min(a), max(b) {}
    Color Evaluate(float t01) const { return Color::LerpUnclamped(min, max, t01); }
};

template <>
struct Codec<RangeFloat> {
    static void Read(const Json& j, RangeFloat& v, LoadContext& ctx);
    static Json Write(const RangeFloat& v);
    static void Copy(const RangeFloat& s, RangeFloat& d, const Remap&) { d = s; }
};
template <>
struct Codec<RangeColor> {
    static void Read(const Json& j, RangeColor& v, LoadContext& ctx);
    static Json Write(const RangeColor& v);
    static void Copy(const RangeColor& s, RangeColor& d, const Remap&) { d = s; }
};

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopAction { None, Disable, Destroy };
enum class ParticleSystemShapeType { Sphere, Hemisphere, Cone, Box };
enum class ParticleSystemRenderMode { Billboard, Mesh };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

struct ParticleBurst {
    float time = 0;              // seconds into the cycle
    RangeFloat count = 30;
    int cycles = 1;              // 0: repeats for the whole cycle
    float interval = 0.01f;      // seconds between repeats
    float probability = 1;       // chance that the burst fires at all
    static void Reflect(StructReflector<ParticleBurst>& r);
};

struct ParticleEmission {
    bool enabled = true;
    float rateOverTime = 10;  // particles per second
    std::vector<ParticleBurst> bursts;
    static void Reflect(StructReflector<ParticleEmission>& r);
};

struct ParticleShape {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float radius = 1;
    float radiusThickness = 1;  // 0: from the surface only, 1: from the whole volume
    float angle = 25;           // cone half-angle at its rim, degrees
    Vector3 boxSize = Vector3::one;
    Vector3 position;
    Quaternion rotation;        // Euler degrees in content
    static void Reflect(StructReflector<ParticleShape>& r);
};

struct ParticleColorOverLifetime {
    bool enabled = false;
    Gradient color;
    static void Reflect(StructReflector<ParticleColorOverLifetime>& r);
};

struct ParticleSizeOverLifetime {
    bool enabled = false;
    AnimationCurve size;  // multiplier over the life, 0..1
    static void Reflect(StructReflector<ParticleSizeOverLifetime>& r);
};

struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    Color startColor;
    float startSize = 1;
    float rotation = 0;  // degrees about the view axis
    float lifetime = 1;
    float age = 0;
};

class ParticleSystem final : public Renderer {
public:
    float duration = 5;
    bool looping = true;
    RangeFloat startDelay = 0;
    RangeFloat startLifetime = 5;
    RangeFloat startSpeed = 5;
    RangeFloat startSize = 1;
    RangeColor startColor;
    RangeFloat startRotation = 0;  // degrees
    float gravityModifier = 0;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    int maxParticles = 1000;
    bool playOnAwake = true;
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
    uint32_t randomSeed = 0;  // 0: seeded from the object
    ParticleEmission emission;
    ParticleShape shape;
    ParticleColorOverLifetime colorOverLifetime;
    ParticleSizeOverLifetime sizeOverLifetime;
    ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Billboard;
    PrimitiveType meshPrimitive = PrimitiveType::None;  // the mesh of Mesh mode, unless `mesh` is set
    Vector3 meshScale = Vector3::one;  // Mesh mode: per-axis scale on top of the size (flat coins)

    void Play();
    // Stops emitting; the particles alive finish their lives unless cleared.
    void Stop() { Stop(ParticleSystemStopBehavior::StopEmitting); }
    void Stop(ParticleSystemStopBehavior behavior);
    void Clear();
    void Pause();
    // Emits `count` particles now (within maxParticles), playing or not.
    void Emit(int count);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return emitting_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    // Playing, or particles may still be alive.
    bool IsAlive() const { return active_ && (playing_ || paused_ || clock_ < aliveUntil_); }
    // Seconds into the current cycle (after the start delay).
    float time() const { return time_; }
    // Particles alive now; always 0 where nothing draws.
    int particleCount() const { return (int)particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }

    Mesh* renderMesh() const { return mesh_ ? mesh_.get() : Mesh::Primitive(meshPrimitive); }
    void SetRenderMesh(Mesh* m) { mesh_ = m; }

    // One step of the system's clock (the effects pass calls it after LateUpdate).
    void Advance(float dt);

    const Mesh* mesh() const override { return nullptr; }
    Bounds bounds() const override;
    const Material* defaultMaterial() const override;
    bool buildsGeometry() const override { return true; }
    void BuildGeometry(const CameraView& view, EffectBuffer& out) const override;
    const Mesh* MeshInstances(std::vector<MeshInstance>& out) const override;
    size_t maxGeometryVertices() const override { return (size_t)std::max(maxParticles, 0) * 4; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

private:
    struct Rng {
        uint32_t s = 1;
        float Next();  // [0, 1)
    };
    void RunEmission(float dt, bool simulate);
    void EmitBetween(float a, float b, float cycleDuration, bool simulate);
    void Spawn(int count, float age, bool simulate);
    void Simulate(float dt);
    void Finish();
    Vector3 WorldPosition(const Particle& p) const;
    float LifeFraction(const Particle& p) const { return p.lifetime > 0 ? p.age / p.lifetime : 1; }

    Ref<Mesh> mesh_;
    std::vector<Particle> particles_;
    bool active_ = false, playing_ = false, emitting_ = false, paused_ = false;
    float time_ = 0, delayLeft_ = 0, emitAccum_ = 0;
    double clock_ = 0, aliveUntil_ = 0;
    Rng timingRng_, particleRng_;
    Bounds worldBounds_;
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::ParticleSystemSimulationSpace, {"Local", vorn::ParticleSystemSimulationSpace::Local},
                {"World", vorn::ParticleSystemSimulationSpace::World})
VORN_ENUM_NAMES(vorn::ParticleSystemStopAction, {"None", vorn::ParticleSystemStopAction::None},
                {"Disable", vorn::ParticleSystemStopAction::Disable}, {"Destroy", vorn::ParticleSystemStopAction::Destroy})
VORN_ENUM_NAMES(vorn::ParticleSystemShapeType, {"Sphere", vorn::ParticleSystemShapeType::Sphere},
                {"Hemisphere", vorn::ParticleSystemShapeType::Hemisphere}, {"Cone", vorn::ParticleSystemShapeType::Cone},
                {"Box", vorn::ParticleSystemShapeType::Box})
VORN_ENUM_NAMES(vorn::ParticleSystemRenderMode, {"Billboard", vorn::ParticleSystemRenderMode::Billboard},
                {"Mesh", vorn::ParticleSystemRenderMode::Mesh})
