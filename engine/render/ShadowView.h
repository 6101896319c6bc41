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

}  // namespace vorn
