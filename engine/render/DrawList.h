// DrawList: what one camera draws, in order. Every material slot of a renderer is one draw of
// its mesh's sub-mesh (slot i draws sub-mesh i; slots past the last sub-mesh draw the last one
// again, so one mesh with several materials draws once per material; sub-meshes without a slot
// are not drawn). Opaque draws come first, front to back (hidden pixels then fail the depth
// test before they are shaded), then transparent ones (Alpha or Additive materials, colour
// alpha below 1, effects) back to front, both by the squared distance from the camera to
// their bounds' centre; equal distances keep renderer order (static batches before the rest).
// Back ends keep one list and rebuild it per camera; its storage is reused, so steady frames
// do not allocate.
#pragma once

#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatch.h"

namespace vorn {

struct DrawItem {
    Renderer* renderer = nullptr;        // null for a static batch
    const StaticBatch* batch = nullptr;
    const Material* material = nullptr;  // null: the back end's plain white
    int subMesh = 0;
    float distance = 0;  // squared, camera to the bounds' centre
    bool transparent = false;
    int order = 0;
};

class DrawList {
public:
    // Static batches (opaque, drawn first) go through the same layer and frustum tests.
    void Build(const std::vector<Renderer*>& renderers, const Camera& camera,
               const std::vector<const StaticBatch*>* batches = nullptr);
    const std::vector<DrawItem>& items() const { return items_; }
    size_t opaqueCount() const { return opaque_; }

private:
    std::vector<DrawItem> items_;
    size_t opaque_ = 0;
};

}  // namespace vorn
