// Components of the effects demo scene: a conveyor belt whose texture scrolls and a laser
// beam held between two points.
#pragma once

#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

// Scrolls the main texture of one material slot of its renderer (texture units per second).
class BeltScroller : public TickBehaviour {
public:
    float speedX = 0, speedY = 0.5f;
    int numberMaterial = 0;
    Vector2 offset;
    void Start() override;
    void OnUpdate() override;
    static void Reflect(Reflector& r);

private:
    Material* material_ = nullptr;
};

// Keeps its line renderer's two points on `from` and `to`.
class BeamBetween : public TickBehaviour {
public:
    Ref<Transform> from, to;
    void Start() override;
    void OnLateUpdate() override;
    static void Reflect(Reflector& r);

private:
    LineRenderer* line_ = nullptr;
};

}  // namespace vorn
