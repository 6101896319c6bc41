/*
 * Emits, moves and draws particles on a clock of its own. Play starts a run; Advance then moves
 * the living particles, lets RunEmission cut the frame into slices of the emission cycle, and
 * EmitBetween turns each slice into Spawn calls. Once emission is over and clock_ reaches
 * aliveUntil_, Finish ends the run and carries out the stop action. With geometry disabled no
 * particles are stored, yet timing, bursts and the end of the run follow the same path.
 * BuildGeometry and MeshInstances turn the stored particles into quads or mesh instances.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/ContentChecks.h"
#include "engine/render/EffectWorld.h"
#include "engine/render/RenderWorld.h"

namespace vorn {

VORN_COMPONENT(ParticleSystem)

namespace {

// Both the content check and RunEmission use this, so a duration set from code cannot make a cycle
// of zero length.
constexpr float kMinDuration = 0.05f;
constexpr int kMaxParticlesLimit = 100000;
const Vector3 kGravity(0, -9.81f, 0);

bool IsTwo(const Json& j) { return j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number(); }

}  // namespace

// Takes a constant, a pair or an object. The object form starts from a default range and reports
// unknown and missing keys; a value of any other kind leaves v as it was.
void Codec<RangeFloat>::Read(const Json& j, RangeFloat& v, LoadContext& ctx) {
    if (j.is_number()) {
        v = RangeFloat(j.get<float>());
    } else if (IsTwo(j)) {
        v = RangeFloat(j[0].get<float>(), j[1].get<float>());
    } else if (j.is_object()) {
        RangeFloat r;
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadContext::Scope s(ctx, it.key());
            if (it.key() == "min")
                Codec<float>::Read(*it, r.min, ctx);
            else if (it.key() == "max")
                Codec<float>::Read(*it, r.max, ctx);
            else
                ctx.Fail("unknown field '" + it.key() + "'");
        }
        if (!j.contains("min") || !j.contains("max")) ctx.Fail("a range needs both \"min\" and \"max\"");
        v = r;
    } else {
        ctx.Fail("expected a number, [min, max] or {\"min\", \"max\"}");
    }
}

Json Codec<RangeFloat>::Write(const RangeFloat& v) {
    // Equal ends collapse to one number, which Read turns back into the same range: 2 stays 2,
    // while 1 to 3 becomes [1, 3].
    if (v.min == v.max) return v.min;
    return Json::array({v.min, v.max});
}

void Codec<RangeColor>::Read(const Json& j, RangeColor& v, LoadContext& ctx) {
    // Only an object can mean a range here, because a plain colour may itself be an array and [a,
    // b] would be ambiguous.
    if (j.is_object()) {
        RangeColor r;
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadContext::Scope s(ctx, it.key());
            if (it.key() == "min")
                Codec<Color>::Read(*it, r.min, ctx);
            else if (it.key() == "max")
                Codec<Color>::Read(*it, r.max, ctx);
            else
                ctx.Fail("unknown field '" + it.key() + "'");
        }
        if (!j.contains("min") || !j.contains("max")) ctx.Fail("a colour range needs both \"min\" and \"max\"");
        v = r;
        return;
    }
    Color c;
    Codec<Color>::Read(j, c, ctx);
    v = RangeColor(c);
}

Json Codec<RangeColor>::Write(const RangeColor& v) {
    const Json a = Codec<Color>::Write(v.min);
    if (v.min.r == v.max.r && v.min.g == v.max.g && v.min.b == v.max.b && v.min.a == v.max.a) return a;
    return {{"min", a}, {"max", Codec<Color>::Write(v.max)}};
}

using namespace content_checks;

namespace {
// Both ends are tested, so a range with its ends swapped cannot slip a value below the limit past
// the check.
auto RangeAtLeast(float lo) {
    return [lo](const RangeFloat& r) { return r.min >= lo && r.max >= lo; };
}
}  // namespace

void ParticleBurst::Reflect(StructReflector<ParticleBurst>& r) {
    r.Field("time", &ParticleBurst::time)
        .Field("count", &ParticleBurst::count)
        .Field("cycles", &ParticleBurst::cycles)
        .Field("interval", &ParticleBurst::interval)
        .Field("probability", &ParticleBurst::probability);
    // These checks cover loaded content. Fields set from code bypass them, which is why
    // EmitBetween limits the interval again.
    Check(r, "time", &ParticleBurst::time, AtLeast(0), "a burst time is 0 or more");
    Check(r, "count", &ParticleBurst::count, RangeAtLeast(0), "a burst count is 0 or more");
    Check(r, "cycles", &ParticleBurst::cycles, [](int c) { return c >= 0; }, "burst cycles are 0 (endless) or more");
    Check(r, "interval", &ParticleBurst::interval, Above(0), "a burst interval must be above 0");
    Check(r, "probability", &ParticleBurst::probability, [](float p) { return p >= 0 && p <= 1; },
          "a burst probability is between 0 and 1");
}

void ParticleEmission::Reflect(StructReflector<ParticleEmission>& r) {
    r.Field("enabled", &ParticleEmission::enabled)
        .Field("rateOverTime", &ParticleEmission::rateOverTime)
        .Field("bursts", &ParticleEmission::bursts);
    Check(r, "rateOverTime", &ParticleEmission::rateOverTime, AtLeast(0), "rateOverTime is 0 or more");
}

void ParticleShape::Reflect(StructReflector<ParticleShape>& r) {
    r.Field("enabled", &ParticleShape::enabled)
        .Field("shapeType", &ParticleShape::shapeType)
        .Field("radius", &ParticleShape::radius)
        .Field("radiusThickness", &ParticleShape::radiusThickness)
        .Field("angle", &ParticleShape::angle)
        .Field("boxSize", &ParticleShape::boxSize)
        .Field("position", &ParticleShape::position)
        .Field("rotation", &ParticleShape::rotation);
    Check(r, "radius", &ParticleShape::radius, AtLeast(0), "a shape radius is 0 or more");
    Check(r, "radiusThickness", &ParticleShape::radiusThickness, [](float t) { return t >= 0 && t <= 1; },
          "radiusThickness is between 0 and 1");
    Check(r, "angle", &ParticleShape::angle, [](float a) { return a >= 0 && a <= 90; }, "a cone angle is between 0 and 90");
    Check(r, "boxSize", &ParticleShape::boxSize, [](const Vector3& s) { return s.x >= 0 && s.y >= 0 && s.z >= 0; },
          "a box size is 0 or more on every axis");
}

void ParticleColorOverLifetime::Reflect(StructReflector<ParticleColorOverLifetime>& r) {
    r.Field("enabled", &ParticleColorOverLifetime::enabled).Field("color", &ParticleColorOverLifetime::color);
}

void ParticleSizeOverLifetime::Reflect(StructReflector<ParticleSizeOverLifetime>& r) {
    r.Field("enabled", &ParticleSizeOverLifetime::enabled).Field("size", &ParticleSizeOverLifetime::size);
}

void ParticleSystem::Reflect(Reflector& r) {
    // The base class goes first, so a particle system also accepts the fields every Renderer has.
    Renderer::Reflect(r);
    r.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("startDelay", &ParticleSystem::startDelay)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("startRotation", &ParticleSystem::startRotation)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("stopAction", &ParticleSystem::stopAction)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Field("emission", &ParticleSystem::emission)
        .Field("shape", &ParticleSystem::shape)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .Field("renderMode", &ParticleSystem::renderMode)
        .Field("meshPrimitive", &ParticleSystem::meshPrimitive)
        .Field("mesh", &ParticleSystem::mesh_)
        .Field("meshScale", &ParticleSystem::meshScale)
        .Method("Play", &ParticleSystem::Play)
        .Method("Clear", &ParticleSystem::Clear)
        .Method("Pause", &ParticleSystem::Pause)
        .Method("Emit", &ParticleSystem::Emit);
    // Stop is overloaded, so the cast is needed to pick the version without arguments.
    r.Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
    // The messages here spell the limits out as text and must be edited together with kMinDuration
    // and kMaxParticlesLimit.
    Check(r, "duration", &ParticleSystem::duration, AtLeast(kMinDuration), "duration is at least 0.05 s");
    Check(r, "startDelay", &ParticleSystem::startDelay, RangeAtLeast(0), "startDelay is 0 or more");
    Check(r, "startLifetime", &ParticleSystem::startLifetime, RangeAtLeast(0), "startLifetime is 0 or more");
    Check(r, "startSize", &ParticleSystem::startSize, RangeAtLeast(0), "startSize is 0 or more");
    Check(r, "maxParticles", &ParticleSystem::maxParticles, [](int n) { return n >= 0 && n <= kMaxParticlesLimit; },
          "maxParticles is between 0 and 100000");
}

float ParticleSystem::Rng::Next() {
    // xorshift32: the system's own sequence, independent of the game's Random.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and always below 1; the
    // largest is 16777215 / 16777216.
    return (s >> 8) * (1.0f / 16777216.0f);
}

// Seeds two separate sequences: timingRng_ for delays and bursts, particleRng_ for the look of
// single particles. Skipping particles when geometry is disabled therefore does not shift the
// timing.
void ParticleSystem::Awake() {
    Renderer::Awake();
    // A randomSeed of 0 means none was chosen, and the instance id then gives each system a
    // sequence of its own.
    const uint32_t seed = randomSeed ? randomSeed : 0x9E3779B9u ^ (uint32_t)GetInstanceID() * 2654435761u;
    // Neither state may be 0, since xorshift would return 0 forever; the | 1u below does the same
    // job for particleRng_.
    timingRng_.s = seed ? seed : 1;
    particleRng_.s = (seed * 747796405u + 2891336453u) | 1u;
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    EffectWorld::Get().particles.push_back(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    // Find can return null, in which case there is no list left to leave.
    if (EffectWorld* w = EffectWorld::Find()) w->Remove(w->particles, this);
    // Switched off: everything stops at once, and no stop action runs.
    active_ = playing_ = emitting_ = paused_ = false;
    particles_.clear();
}

// Resumes a paused system without restarting it, and otherwise starts a new run from time 0.
// playing_ stays true after a one-shot stops emitting, so Play does nothing until its last
// particles are gone.
void ParticleSystem::Play() {
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_) return;
    active_ = playing_ = emitting_ = true;
    time_ = 0;
    emitAccum_ = 0;
    delayLeft_ = std::max(0.0f, startDelay.Evaluate(timingRng_.Next()));
    // Room for every particle once, so steady frames never allocate.
    const size_t cap = (size_t)std::clamp(maxParticles, 0, kMaxParticlesLimit);
    // Clearing the vector keeps its memory, so a replay does not reserve again.
    if (RenderWorld::geometryEnabled() && particles_.capacity() < cap) particles_.reserve(cap);
}

// active_ stays set, so particles already out live on and the stop action still comes from
// Advance. With StopEmittingAndClear, the next unpaused Advance finishes the run.
void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
    playing_ = emitting_ = paused_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
    // No particle is left to wait for. A system that is still emitting carries on and moves this
    // time forward with its next spawn.
    aliveUntil_ = clock_;
    worldBounds_ = Bounds(transform()->position(), Vector3::zero);
}

void ParticleSystem::Pause() {
    // An idle system must not be marked paused, or the next Play would only lift the pause and
    // start nothing.
    if (playing_ || active_) paused_ = true;
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // Only active_ is set, so Emit works without Play: the particles are simulated, and the run
    // finishes once their time is up.
    active_ = true;
    Spawn(count, 0, RenderWorld::geometryEnabled());
}

// Steps one frame. The clock moves first, so that Spawn counts lifetimes from the end of the
// frame.
void ParticleSystem::Advance(float dt) {
    if (!active_ || paused_) return;
    const bool simulate = RenderWorld::geometryEnabled();
    if (dt > 0) {
        clock_ += dt;
        // Old particles move before new ones are born, because Spawn already gives newcomers their
        // age and this step would add a whole frame to it.
        if (simulate) Simulate(dt);
        if (emitting_) RunEmission(dt, simulate);
    }
    // Outside the dt test, so a stopped and cleared system ends even in a frame of zero length. A
    // looping one gets here only after Stop.
    if (!emitting_ && clock_ >= aliveUntil_) Finish();
}

void ParticleSystem::RunEmission(float dt, bool simulate) {
    float rem = dt;
    if (delayLeft_ > 0) {
        // The delay uses up the front of the frame: with 0.1 s left and a 0.25 s frame, 0.15 s
        // remain for emission.
        const float d = std::min(delayLeft_, rem);
        delayLeft_ -= d;
        rem -= d;
    }
    const float cycle = std::max(duration, kMinDuration);
    // A frame longer than many cycles emits a few of them, not an unbounded number.
    for (int guard = 0; rem > 0 && emitting_ && guard < 16; ++guard) {
        // The frame is cut at each cycle end. With a looping cycle of 1 s, time_ 0.9 and 0.3 s to
        // go, the slices are 0.9 to 1.0 and then 0 to 0.2.
        const float t0 = time_;
        const float t1 = t0 + rem;
        const bool ends = t1 >= cycle;
        const float end = ends ? cycle : t1;
        EmitBetween(t0, end, cycle, simulate);
        rem -= end - t0;
        if (!ends) {
            time_ = t1;
        } else if (looping) {
            time_ = 0;
        } else {
            time_ = cycle;
            // Only emission ends here; Advance waits for the living particles before it calls
            // Finish.
            emitting_ = false;
        }
    }
}

// Emits for the slice from a up to but not including b, so a burst on a border between two slices
// fires once.
void ParticleSystem::EmitBetween(float a, float b, float cycle, bool simulate) {
    if (!emission.enabled || b <= a) return;
    if (emission.rateOverTime > 0) {
        // The fraction is carried over, so low rates are not lost at high frame rates. At 10 per
        // second and 0.016 s slices each adds 0.16, and the seventh spawns one particle and keeps
        // 0.12.
        emitAccum_ += emission.rateOverTime * (b - a);
        const int n = (int)emitAccum_;
        // The n births are spaced evenly inside the slice: three in 0.4 s get ages of 0.3, 0.2 and
        // 0.1, so they do not leave in one clump.
        emitAccum_ -= (float)n;
        // Spread over the interval, each particle aged by the time since its moment.
        for (int k = 0; k < n; ++k) Spawn(1, (b - a) * (1.0f - (k + 1.0f) / (n + 1.0f)), simulate);
    }
    for (const ParticleBurst& burst : emission.bursts) {
        const float interval = std::max(burst.interval, 0.01f);
        // Endless bursts get a very high count; the break at the end of the cycle is what normally
        // stops the loop.
        const int cycles = burst.cycles > 0 ? burst.cycles : 1 << 20;
        for (int c = 0; c < cycles; ++c) {
            // Repeats are counted from the first each time, so no burst state is kept. With time 0
            // and interval 0.5, the slice 0.4 to 0.6 skips 0, fires 0.5 with age 0.1 and breaks at
            // 1.0.
            const float at = burst.time + c * interval;
            if (at >= b || at >= cycle) break;
            if (at < a) continue;
            // A certain burst draws no number here, so changing its probability to below 1 shifts
            // the rest of the timing sequence.
            if (burst.probability < 1 && timingRng_.Next() >= burst.probability) continue;
            const int n = (int)std::lround(burst.count.Evaluate(timingRng_.Next()));
            Spawn(n, b - at, simulate);
        }
    }
}

void ParticleSystem::Spawn(int count, float age, bool simulate) {
    if (count <= 0) return;
    // The same bound headless and drawn: no particle outlives its start lifetime.
    aliveUntil_ = std::max(aliveUntil_, clock_ + (double)std::max(0.0f, startLifetime.Largest()));
    // The return comes after aliveUntil_ is updated, so a system without stored particles still
    // knows when to finish.
    if (!simulate) return;
    const size_t cap = (size_t)std::clamp(maxParticles, 0, kMaxParticlesLimit);
    const Matrix4x4 toWorld = transform()->localToWorldMatrix();
    const Quaternion worldRot = transform()->rotation();
    const float deg = Mathf::Deg2Rad;
    Rng& rng = particleRng_;
    // At the cap the rest of the request is dropped; living particles are not replaced.
    for (int k = 0; k < count && particles_.size() < cap; ++k) {
        // Without a shape, particles start at the system's origin and fly forward.
        Vector3 pos, dir = Vector3::forward;
        if (shape.enabled) {
            switch (shape.shapeType) {
                case ParticleSystemShapeType::Sphere:
                case ParticleSystemShapeType::Hemisphere: {
                    // An even z and an even angle spread directions evenly over the sphere;
                    // drawing two angles instead would crowd the poles.
                    const float z = rng.Next() * 2 - 1, phi = rng.Next() * 2 * Mathf::PI;
                    const float rxy = std::sqrt(std::max(0.0f, 1 - z * z));
                    dir = Vector3(rxy * std::cos(phi), rxy * std::sin(phi), z);
                    if (shape.shapeType == ParticleSystemShapeType::Hemisphere) dir.z = std::fabs(dir.z);
                    // The cube root fills the volume evenly. Thickness 0 leaves every particle on
                    // the surface, while radius 2, thickness 1 and a draw of 0.125 give a distance
                    // of 1.
                    const float r = shape.radius * (1 - shape.radiusThickness * (1 - std::cbrt(rng.Next())));
                    pos = dir * r;
                    break;
                }
                case ParticleSystemShapeType::Cone: {
                    // The square root does for the disc's area what the cube root does for a
                    // sphere.
                    const float f = 1 - shape.radiusThickness * (1 - std::sqrt(rng.Next()));
                    const float phi = rng.Next() * 2 * Mathf::PI;
                    const Vector3 radial(std::cos(phi), std::sin(phi), 0);
                    pos = radial * (shape.radius * f);
                    // Rim particles lean out by the full angle, central ones go straight.
                    const float lean = std::clamp(shape.angle, 0.0f, 90.0f) * deg * (shape.radius > 0 ? f : std::sqrt(rng.Next()));
                    // With f at 0.5 and a 30 degree angle, the direction leans 15 degrees away
                    // from forward. A zero radius leaves no rim distance to use, so the lean then
                    // takes a draw of its own.
                    dir = radial * std::sin(lean) + Vector3(0, 0, std::cos(lean));
                    break;
                }
                case ParticleSystemShapeType::Box:
                    // boxSize holds full edge lengths around the centre, hence the shift by 0.5.
                    // The direction stays forward.
                    pos = Vector3((rng.Next() - 0.5f) * shape.boxSize.x, (rng.Next() - 0.5f) * shape.boxSize.y,
                                  (rng.Next() - 0.5f) * shape.boxSize.z);
                    break;
            }
            // The shape is turned first and moved second, so its position is not affected by its
            // own rotation.
            pos = shape.rotation * pos + shape.position;
            dir = shape.rotation * dir;
        }
        Particle p;
        // Each property takes the next number of the sequence, so adding or reordering draws
        // changes the look of every seeded effect.
        p.velocity = dir * startSpeed.Evaluate(rng.Next());
        p.position = pos;
        // World particles take the transform once, at birth, and do not follow the object later.
        // Position gets its scale, velocity only its rotation.
        if (simulationSpace == ParticleSystemSimulationSpace::World) {
            p.position = toWorld.MultiplyPoint3x4(pos);
            p.velocity = worldRot * p.velocity;
        }
        p.startColor = startColor.Evaluate(rng.Next());
        p.startSize = std::max(0.0f, startSize.Evaluate(rng.Next()));
        p.rotation = startRotation.Evaluate(rng.Next());
        p.lifetime = std::max(0.001f, startLifetime.Evaluate(rng.Next()));
        // Kept just below the lifetime, so a particle born early in a long frame is still alive
        // when it is stored.
        p.age = std::min(age, p.lifetime * 0.999f);
        p.position += p.velocity * p.age;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    Vector3 g = kGravity * gravityModifier;
    // Local particles turn with the object, so gravity is brought into its frame to keep pulling
    // towards the world's down.
    if (simulationSpace == ParticleSystemSimulationSpace::Local) g = transform()->InverseTransformDirection(g);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, which is cheap but changes the order. i stays put
            // because the moved one has not been stepped yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity is updated before position: from rest, with modifier 1 and a 0.1 s step, a
        // particle reaches 0.981 m/s and falls 0.0981 m.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        ++i;
    }
}

void ParticleSystem::Finish() {
    const bool wasActive = active_;
    // The flags drop before the stop action, and Advance returns early while active_ is false, so
    // the action happens once per run.
    active_ = playing_ = emitting_ = false;
    particles_.clear();
    if (!wasActive) return;
    switch (stopAction) {
        case ParticleSystemStopAction::None:
            break;
        case ParticleSystemStopAction::Disable:
            gameObject()->SetActive(false);
            break;
        case ParticleSystemStopAction::Destroy:
            Object::Destroy(gameObject());
            break;
    }
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (simulationSpace == ParticleSystemSimulationSpace::World) return p.position;
    return transform()->TransformPoint(p.position);
}

Bounds ParticleSystem::bounds() const {
    // With no particles the box is a point at the object, not an empty box at the world origin.
    if (particles_.empty()) return Bounds(transform()->position(), Vector3::zero);
    const Matrix4x4 toWorld = transform()->localToWorldMatrix();
    const bool local = simulationSpace == ParticleSystemSimulationSpace::Local;
    float big = 0;
    Vector3 lo, hi;
    for (size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        const Vector3 w = local ? toWorld.MultiplyPoint3x4(p.position) : p.position;
        // The first particle sets both corners, so the origin does not stretch the box.
        lo = i ? Vector3::Min(lo, w) : w;
        hi = i ? Vector3::Max(hi, w) : w;
        big = std::max(big, p.startSize);
    }
    Bounds b;
    // Positions are centres, so the box grows by the largest start size. A quad of size 1 reaches
    // about 0.71 from its centre at any rotation.
    b.SetMinMax(lo - Vector3::one * big, hi + Vector3::one * big);
    return b;
}

const Material* ParticleSystem::defaultMaterial() const {
    // A soft white spot, alpha blended: particles show without any authored material.
    static const Material* m = [] {
        // Both statics last until the program exits, so the pointers handed out stay valid. The
        // texture is made before the material that points to it, and is therefore destroyed after
        // it.
        static Texture2D spot(64, 64);
        spot.SetName("Default-Particle");
        spot.pattern = "radial";
        spot.colorA = Color::white;
        // The clear end is white with zero alpha, so blending between the two colours fades
        // without darkening.
        spot.colorB = Color(1, 1, 1, 0);
        spot.wrapMode = TextureWrapMode::Clamp;
        static Material mat;
        mat.SetName("Default-Particle");
        mat.blendMode = BlendMode::Alpha;
        mat.SetMainTexture(&spot);
        return &mat;
    }();
    return m;
}

// Adds one camera-facing quad per visible particle, in storage order; mesh particles go through
// MeshInstances.
void ParticleSystem::BuildGeometry(const CameraView& view, EffectBuffer& out) const {
    if (renderMode != ParticleSystemRenderMode::Billboard) return;
    const Matrix4x4 toWorld = transform()->localToWorldMatrix();
    const bool local = simulationSpace == ParticleSystemSimulationSpace::Local;
    for (const Particle& p : particles_) {
        const float t = LifeFraction(p);
        Color c = p.startColor;
        if (colorOverLifetime.enabled) c = c * colorOverLifetime.color.Evaluate(t);
        float size = p.startSize;
        // An enabled curve without keys leaves the size unchanged.
        if (sizeOverLifetime.enabled && sizeOverLifetime.size.length() > 0) size *= sizeOverLifetime.size.Evaluate(t);
        // Fully shrunk or fully clear particles would cost vertices and show nothing.
        if (size <= 0 || c.a <= 0) continue;
        const Vector3 w = local ? toWorld.MultiplyPoint3x4(p.position) : p.position;
        const float a = p.rotation * Mathf::Deg2Rad, h = size * 0.5f;
        // The view's axes are turned within the screen plane, so the quad spins but keeps facing
        // the camera. At 90 degrees r becomes up and u becomes minus right, each half a size long.
        const Vector3 r = (view.right * std::cos(a) + view.up * std::sin(a)) * h;
        const Vector3 u = (view.up * std::cos(a) - view.right * std::sin(a)) * h;
        const Color32 c32 = c;
        out.vertices.push_back({w - r - u, {0, 0}, c32});
        out.vertices.push_back({w - r + u, {0, 1}, c32});
        out.vertices.push_back({w + r + u, {1, 1}, c32});
        out.vertices.push_back({w + r - u, {1, 0}, c32});
        // One call for each group of four vertices; the continue above must stay ahead of the
        // first push to keep that pairing.
        out.QuadIndices();
    }
}

// Appends to out without clearing it and returns the mesh to draw, or null in another render mode
// or without a mesh.
const Mesh* ParticleSystem::MeshInstances(std::vector<MeshInstance>& out) const {
    if (renderMode != ParticleSystemRenderMode::Mesh) return nullptr;
    const Mesh* m = renderMesh();
    if (!m) return nullptr;
    // Local particles turn with the object; world ones ignore how it is turned now.
    const Quaternion base = simulationSpace == ParticleSystemSimulationSpace::Local ? transform()->rotation() : Quaternion::identity;
    for (const Particle& p : particles_) {
        const float t = LifeFraction(p);
        Color c = p.startColor;
        if (colorOverLifetime.enabled) c = c * colorOverLifetime.color.Evaluate(t);
        float size = p.startSize;
        if (sizeOverLifetime.enabled && sizeOverLifetime.size.length() > 0) size *= sizeOverLifetime.size.Evaluate(t);
        // One angle drives a tumble on two axes: a rotation of 90 turns the mesh 90 degrees about
        // x and 45 about y.
        out.push_back({WorldPosition(p), base * Quaternion::Euler(p.rotation, p.rotation * 0.5f, 0), meshScale * size, c});
    }
    return m;
}

}  // namespace vorn
