// HideNearCamera: hides the renderers of its object and its children while the main camera is
// closer to them than `radius`, so a follow camera that swings through a piece of decoration
// (an arch over the course, a jump under a sign) never has it fill the view.
#pragma once

#include <vector>

#include "framework/core/TickBehaviour.h"

namespace vorn {

class Renderer;

class HideNearCamera : public TickBehaviour {
public:
    float radius = 1.0f;  // metres between the camera and a renderer's world box

    void OnLateUpdate() override;

    // Whether a camera at `eye` hides a renderer whose world box is `box`.
    static bool Hides(const Bounds& box, const Vector3& eye, float radius) {
        return box.SqrDistance(eye) < radius * radius;
    }

    static void Reflect(Reflector& r);

private:
    static void Collect(const GameObject* go, std::vector<Renderer*>& out);
    std::vector<Renderer*> renderers_;  // kept between frames: collecting allocates nothing
};

}  // namespace vorn
