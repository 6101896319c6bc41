// Geometry that effects (particles, lines, trails) build for one camera: world-space
// triangles with colour and uv, into buffers the caller keeps and reuses from frame to frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace vorn {

// The camera an effect faces: its position and axes in world space.
struct CameraView {
    Vector3 position;
    Vector3 right = Vector3::right, up = Vector3::up, forward = Vector3::forward;
};

struct EffectVertex {
    Vector3 position;
    Vector2 uv;
    Color32 color;
};

struct EffectBuffer {
    std::vector<EffectVertex> vertices;
    std::vector<uint32_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Two triangles a-b-c, a-c-d over the four vertices added last.
    void QuadIndices() {
        const uint32_t a = (uint32_t)vertices.size() - 4;
        indices.insert(indices.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
    }
};

// One particle drawn as a mesh: its placement and colour.
struct MeshInstance {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one;
    Color color = Color::white;
};

}  // namespace vorn

namespace vorn {

// A strip through `count` points that turns its face to the camera. `at(i, pos, width, color,
// u)` gives each point. Points closer than a millimetre to the previous one are skipped.
template <class At>
void BuildRibbon(const CameraView& view, int count, At at, EffectBuffer& out) {
    if (count < 2) return;
    const uint32_t first = (uint32_t)out.vertices.size();
    Vector3 prevSide = view.right, prevPos, pos, nextPos;
    float width = 0, u = 0;
    Color color;
    int emitted = 0;
    at(0, pos, width, color, u);
    for (int i = 0; i < count; ++i) {
        if (i + 1 < count) {
            float w2, u2;
            Color c2;
            at(i + 1, nextPos, w2, c2, u2);
            const Vector3 tangent = (emitted ? nextPos - prevPos : nextPos - pos);
            Vector3 side = Vector3::Cross(tangent, view.position - pos);
            side = side.sqrMagnitude() > 1e-12f ? side.normalized() : prevSide;
            if (emitted == 0 || (pos - prevPos).sqrMagnitude() > 1e-6f) {
                out.vertices.push_back({pos - side * (width * 0.5f), {u, 0}, color});
                out.vertices.push_back({pos + side * (width * 0.5f), {u, 1}, color});
                ++emitted;
                prevPos = pos;
                prevSide = side;
            }
            pos = nextPos;
            width = w2;
            color = c2;
            u = u2;
        } else {
            Vector3 side = Vector3::Cross(pos - prevPos, view.position - pos);
            side = side.sqrMagnitude() > 1e-12f ? side.normalized() : prevSide;
            if ((pos - prevPos).sqrMagnitude() <= 1e-6f) break;
            out.vertices.push_back({pos - side * (width * 0.5f), {u, 0}, color});
            out.vertices.push_back({pos + side * (width * 0.5f), {u, 1}, color});
            ++emitted;
        }
    }
    for (int s = 0; s + 1 < emitted; ++s) {
        const uint32_t a = first + 2 * s;
        out.indices.insert(out.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
}

}  // namespace vorn
