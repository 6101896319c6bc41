/*
 * Registers one LateUpdate system with the current runtime, which advances the particle systems by
 * the frame's delta and then lets the trails record against the current time. Items removed during
 * the pass become null holes, which the loops skip and the end of the pass sweeps out.
 */
#include "engine/render/EffectWorld.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace vorn {

EffectWorld::EffectWorld() {
    Runtime::Current().AddSystem(FramePhase::LateUpdate, kOrder, [this] { Update(); });
}

EffectWorld& EffectWorld::Get() { return Runtime::Current().Module<EffectWorld>(); }

EffectWorld* EffectWorld::Find() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->FindModule<EffectWorld>() : nullptr;
}

void EffectWorld::Update() {
    updating_ = true;
    const float dt = Time::deltaTime(), now = Time::time();
    // Systems enabled during the pass (by a stop action elsewhere) start next frame.
    const size_t n = particles.size();
    // Indexed rather than iterated, since an Add during the pass can reallocate the list.
    for (size_t i = 0; i < n; ++i)
        if (ParticleSystem* p = particles[i]) p->Advance(dt);
    const size_t m = trails.size();
    for (size_t i = 0; i < m; ++i)
        if (TrailRenderer* t = trails[i]) t->Record(now);
    updating_ = false;
    std::erase(particles, nullptr);
    std::erase(trails, nullptr);
}

}  // namespace vorn
