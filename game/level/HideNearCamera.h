// HideNearCamera: hides the renderers of its object and its children while the main camera is
// closer to them than `radius`, so a follow camera that swings through a piece of decoration
// (an arch over the course, a jump under a sign) never has it fill the view.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/TickBehaviour.h"

namespace vorn {

class MeshFilter;
class Renderer;

class HideNearCamera : public TickBehaviour {
public:
    float radius = 1.0f;  // metres between the camera and a renderer's world box

    ~HideNearCamera() override;
    void OnLateUpdate() override;

    // Whether a camera at `eye` hides a renderer whose world box is `box`.
    static bool Hides(const Bounds& box, const Vector3& eye, float radius) {
        return box.SqrDistance(eye) < radius * radius;
    }

    static void Reflect(Reflector& r);

private:
    struct Entry {
        Ref<Renderer> renderer;
        const Transform* transform = nullptr;  // the renderer's, for its life
        bool plain = false;  // a mesh's box under its transform (effects report their own)
        const MeshFilter* filter = nullptr;  // a mesh renderer's, found once
        uint32_t version = ~0u;
        Bounds local, world;
        std::unique_ptr<TransformWatch> watch;  // a plain one's: notes moves of it or a parent
    };
    void Collect(const GameObject* go);
    void DropWatches();
    // Works out every box and shows or hides each renderer; keeps the union of the plain boxes.
    void CheckAll(const Vector3& eye);
    // The renderers below, gathered again only when the hierarchy or any object's components
    // changed; each world box is worked out again only when its transform or mesh box moved.
    std::vector<Entry> entries_;
    uint32_t hierarchyVersion_ = ~0u;
    uint64_t componentWrites_ = ~0ull;
    // While no plain transform moved and the camera stays out of reach of the union of their
    // boxes, the plain renderers are all shown without looking at each box; every so many
    // frames the boxes are looked at anyway (a mesh swapped under a transform that stood still).
    std::vector<TransformWatch*> moved_;
    std::vector<size_t> effects_;  // entries that are not plain
    uint64_t enabledWrites_ = ~0ull;  // Behaviour::enabledWrites() once all plain ones were shown
    Bounds plainUnion_;
    bool hasUnion_ = false;
    int sinceCheck_ = 0;
};

}  // namespace vorn
