// GlRenderer: draws the RenderWorld with OpenGL 3.3 core: shaded meshes with colour,
// emission and texture, one directional light with a shadow map, ambient light and fog,
// cameras by depth (into the window or their render textures). Needs a current context.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

class Camera;
class RenderWorld;
class Texture;

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    // Compiles shaders and makes the shadow map; false (and a reason) when GL is unusable.
    bool Init(std::string* error = nullptr);

    // Every live camera by depth; the window's framebuffer is `width` x `height`.
    void Render(RenderWorld& world, int width, int height);
    // Only a clear: the baseline of the frame benchmark.
    void RenderEmpty(int width, int height);
    // Drawn after the cameras into the window (screen-space UI).
    std::function<void(int width, int height)> overlay;
    // Drawn after each window camera's scene, with its viewport and depth (world-space UI).
    std::function<void(const Camera& camera)> afterCamera;

    // The window framebuffer as RGBA rows from the bottom.
    bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba);
    static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

    // GL texture name of a Texture2D or of a RenderTexture's colour (uploaded/allocated on demand).
    unsigned TextureName(const Texture* texture);

    // Shadow map texels per side: 0 picks from the window size (ShadowMapSize).
    int shadowResolution = 0;
    // View depth the shadows reach; they fade out over its last fifth.
    float shadowDistance = 40;
    // Still level meshes merged per material (StaticBatches); off draws every renderer alone.
    bool staticBatching = true;

    // Waits until the GPU has drawn everything queued (frame timing).
    void Finish();
    // Draw calls of the last Render: the cameras' passes, and the shadow map's.
    int drawCalls() const { return drawCalls_; }
    int shadowDrawCalls() const { return shadowDrawCalls_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int drawCalls_ = 0;
    int shadowDrawCalls_ = 0;
};

}  // namespace vorn
