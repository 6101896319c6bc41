// UiRenderer: draws the canvases with OpenGL: images as procedural shapes (rectangles,
// circles, rounded rectangles with a fixed corner radius, rings, filled radially or along an
// axis), and rich-text labels laid out by the engine (wrapped, aligned, fitted) from a glyph
// atlas of the system font (DejaVu, SDL2_ttf). Overlay canvases go over the frame
// (GlRenderer::overlay); world-space canvases after each camera's scene, depth-tested against
// it (GlRenderer::afterCamera). The passes read the rectangles' cached parts and child lists:
// no component searches per frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vorn {

class Camera;
class Texture;

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    // Needs a current GL context; false (and a reason) when shaders or the font fail.
    bool Init(std::string* error = nullptr);
    void Draw(int width, int height);
    // World-space canvases seen by `camera`, into the current viewport and depth buffer.
    void DrawWorld(const Camera& camera);
    int quadsDrawn() const;
    int drawCalls() const;
    // GL texture of a texture asset or render texture (raw images); unset: raw images are skipped.
    std::function<unsigned(const Texture*)> textureName;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorn
