// UiRenderer: draws the overlay canvases over the 3D frame with OpenGL: images as
// procedural shapes (rectangles, circles, rounded rectangles, rings, filled radially or along
// an axis), and rich-text labels from a glyph atlas of the system font (DejaVu, SDL2_ttf).
// Plug it into GlRenderer::overlay.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vorn {

class Texture;

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    // Needs a current GL context; false (and a reason) when shaders or the font fail.
    bool Init(std::string* error = nullptr);
    void Draw(int width, int height);
    int quadsDrawn() const;
    int drawCalls() const;
    // GL texture of a texture asset or render texture (raw images); unset: raw images are skipped.
    std::function<unsigned(const Texture*)> textureName;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorn
