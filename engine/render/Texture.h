// Textures: plain pixel images (generated from parameters or filled by code) and render
// targets that cameras draw into and the UI can show.
#pragma once

#include "engine/core/TypeOf.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/math/Color.h"

namespace vorn {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture : public Asset {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    // Bumped when the pixels change; the GPU copy follows it.
    uint32_t version() const { return version_; }

    static void Reflect(Reflector& r);

protected:
    int width_ = 0, height_ = 0;
    uint32_t version_ = 1;
};

// Content: {"asset": "Texture2D", "data": {"width": 64, "height": 64, "pattern": "checker",
// "colorA": [1,1,1,1], "colorB": [0.5,0.5,0.5,1], "cell": 8}}. Patterns: solid, checker,
// stripes (vertical), gradient (colorA at the bottom to colorB at the top), radial (colorA in
// the centre fading smoothly to colorB at the rim: soft particles), band (colorA along the middle
// row fading to colorB at the top and bottom: soft-edged beams and trails).
// A PNG file under content/resources is a Texture2D of its own (Resources::Load<Texture2D>
// ("Textures/Grass") reads Textures/Grass.png); its pixels are decoded when it loads.
class Texture2D : public Texture {
public:
    Texture2D() = default;
    Texture2D(int width, int height);

    void Resize(int width, int height);
    Color32 GetPixel(int x, int y) const;  // clamped to the edges
    void SetPixel(int x, int y, Color32 c);
    const std::vector<Color32>& pixels() const;  // row-major from the bottom row
    void SetPixels(std::vector<Color32> pixels);
    // Marks the pixels changed (after SetPixel calls).
    void Apply() { ++version_; }

    // Decodes a PNG file (rows flipped to bottom-first); null and a reason when it cannot.
    static std::unique_ptr<Texture2D> LoadPng(const std::string& file, std::string& error);

    std::string pattern = "solid";
    Color colorA = Color::white;
    Color colorB = Color::gray;
    int cell = 8;

    static void Reflect(Reflector& r);

private:
    void Generate() const;
    mutable std::vector<Color32> pixels_;
};

class RenderTexture : public Texture {
public:
    RenderTexture() = default;
    RenderTexture(int width, int height, int depth = 24);

    int depth() const { return depth_; }
    void SetSize(int width, int height);
    // Allocation is lazy in the renderer; these keep the reference engine's calls meaningful.
    bool Create() { return created_ = width_ > 0 && height_ > 0; }
    void Release() { created_ = false; }
    bool IsCreated() const { return created_; }

    static void Reflect(Reflector& r);

private:
    int depth_ = 24;
    bool created_ = false;
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::FilterMode, {"Point", vorn::FilterMode::Point}, {"Bilinear", vorn::FilterMode::Bilinear},
                {"Trilinear", vorn::FilterMode::Trilinear})
VORN_ENUM_NAMES(vorn::TextureWrapMode, {"Repeat", vorn::TextureWrapMode::Repeat}, {"Clamp", vorn::TextureWrapMode::Clamp})
