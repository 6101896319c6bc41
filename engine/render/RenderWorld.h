// RenderWorld: per-runtime lists of what can be drawn (renderers, cameras, lights, virtual
// cameras, brains) and the render settings. Back ends read it; components join and leave it
// in OnEnable/OnDisable.
#pragma once

#include <vector>

#include "engine/render/Light.h"

namespace vorn {

class Renderer;
class Camera;
class VirtualCamera;
class CameraBrain;

class RenderWorld {
public:
    RenderWorld();
    ~RenderWorld();
    static RenderWorld& Get();

    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;  // in enable order
    std::vector<Light*> lights;
    std::vector<VirtualCamera*> virtualCameras;
    std::vector<CameraBrain*> brains;
    RenderSettingsData settings;
    long nextActivation = 1;

    // The live virtual camera: highest priority, then the most recently activated.
    VirtualCamera* LiveVirtualCamera() const;
    // The brightest live directional light, or null.
    Light* MainLight() const;

    template <class T>
    static void Remove(std::vector<T*>& list, T* item) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == item) {
                list.erase(it);
                return;
            }
    }

    // Order of the brain in FramePhase::LateUpdate: after every other late system.
    static constexpr int kBrainOrder = 1'000'000;

    // Set where a back end draws (the window): effects then simulate particles and record
    // trails. Headless runs keep only the effects' timing. Process-wide.
    static bool geometryEnabled();
    static void SetGeometryEnabled(bool on);

private:
    int brainSystem_ = 0;
    // Copies of the lists for one pass (a camera may leave during it); kept to reuse their storage.
    std::vector<VirtualCamera*> passVcams_;
    std::vector<CameraBrain*> passBrains_;
};

}  // namespace vorn
