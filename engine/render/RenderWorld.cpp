/*
 * Drives the camera rig once per late update and answers which virtual camera and directional
 * light count as current. Both lookups scan the registered lists on each call and return null when
 * nothing qualifies, so no cached choice can go stale.
 */
#include "engine/render/RenderWorld.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/CameraRig.h"

namespace vorn {

RenderWorld::RenderWorld() {
    // Every virtual camera moves first, then every brain follows, after all other late work.
    brainSystem_ = Runtime::Current().AddSystem(FramePhase::LateUpdate, kBrainOrder, [this] {
        passVcams_.assign(virtualCameras.begin(), virtualCameras.end());
        for (VirtualCamera* v : passVcams_) v->UpdatePose();
        passBrains_.assign(brains.begin(), brains.end());
        const float dt = Time::deltaTime();
        for (CameraBrain* b : passBrains_) b->ManualUpdate(dt);
    });
}

RenderWorld::~RenderWorld() = default;

namespace {
bool g_geometry = false;
}
bool RenderWorld::geometryEnabled() { return g_geometry; }
void RenderWorld::SetGeometryEnabled(bool on) { g_geometry = on; }

RenderWorld& RenderWorld::Get() { return Runtime::Current().Module<RenderWorld>(); }

VirtualCamera* RenderWorld::LiveVirtualCamera() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : virtualCameras) {
        // Equal priorities fall to the higher activation order: of two cameras at priority 10 with
        // orders 3 and 7, the second wins.
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->activationOrder() > best->activationOrder()))
            best = v;
    }
    return best;
}

Light* RenderWorld::MainLight() const {
    // The strict comparison keeps the earlier light in the list when intensities tie.
    Light* best = nullptr;
    for (Light* l : lights)
        if (l->type == LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
    return best;
}

}  // namespace vorn
