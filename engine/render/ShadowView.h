// ShadowView: where a directional light's shadow map looks for one camera. A map covers the
// part of the camera's view between two view depths (beyond the last nothing receives shadows),
// seen along the light with its up axis along the camera's heading, so the box hugs the view
// instead of a fixed square around it. Back ends split the view into a near slice, small and
// crisp around the player, and a far one. The box is pulled back towards the light so casters above the view still
// land in the map. Its size and position step in whole texels while the camera only moves, so
// shadow edges do not crawl as the player runs.
#pragma once

#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace vorn {

class Camera;

struct ShadowView {
    Matrix4x4 viewProj = Matrix4x4::identity;  // world to the light's clip space
    float distance = 0;                        // view depth the map reaches
    float texel = 0;                           // metres per texel across the map (the wider axis)
    float depthRange = 0;                      // metres from the box's near side to its far side
};

// Shadow map texels per side for a window: a setting above zero wins (rounded to a power of
// two, 256..4096); zero picks from the window's shorter side, about one texel per pixel.
int ShadowMapSize(int width, int height, int setting = 0);

// `lightDir` points from the light into the scene (normalised); the slice runs from view depth
// `from` (at least the near plane) to `to`.
ShadowView FitShadowView(const Camera& camera, const Vector3& lightDir, float from, float to, int mapSize);

// True when `box` still holds the camera's view between the two depths (every corner of that
// part of the view inside it), so a map drawn with it still shades all of that part.
bool ShadowViewHolds(const ShadowView& box, const Camera& camera, float from, float to);

// Whether the far slice of the shadow map is drawn again this frame or keeps the picture of the
// last one. Its casters are 12 m and more away, so a picture one frame old does not show; it is
// kept for at most `kMaxKept` frames in a row, and only while the box it was drawn with still
// holds the slice of the view, the light, the map size, the camera and the set of casters are
// the same. Samplers then use the box the picture was drawn with.
class FarSliceCadence {
public:
    static constexpr int kMaxKept = 1;
    // `casters` names the caster set (a change of it, such as batching turned off, redraws).
    bool Keep(const Camera& camera, const Vector3& lightDir, float from, float to, int mapSize, int casters) const;
    void Drawn(const ShadowView& box, const Camera& camera, const Vector3& lightDir, int mapSize, int casters);
    void Kept() { ++kept_; }
    void Forget() { valid_ = false; }
    const ShadowView& box() const { return box_; }

private:
    ShadowView box_;
    const Camera* camera_ = nullptr;
    Vector3 light_;
    int mapSize_ = 0, casters_ = 0, kept_ = 0;
    bool valid_ = false;
};

}  // namespace vorn
