/*
 * Fills textures with pixels, either decoded from a PNG by stb_image or computed from a few
 * pattern parameters. Computed pixels are lazy: Resize only drops the buffer, and pixels() calls
 * Generate once the buffer no longer matches width times height, so GetPixel and SetPixel go
 * through pixels() first. Resizing and replacing the whole buffer bump version_, while SetPixel
 * leaves that to Apply.
 */
#include "engine/render/Texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace vorn {

VORN_ASSET(Texture2D)
VORN_ASSET(RenderTexture)

namespace {
std::unique_ptr<Asset> LoadPngAsset(const std::string& file, std::string& error) { return Texture2D::LoadPng(file, error); }
const bool pngRegistered = Resources::RegisterFileType(".png", &LoadPngAsset);
}  // namespace

std::unique_ptr<Texture2D> Texture2D::LoadPng(const std::string& file, std::string& error) {
    int w = 0, h = 0, n = 0;
    if (!stbi_info(file.c_str(), &w, &h, &n)) {
        error = std::string("not a readable image (") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")";
        return nullptr;
    }
    // Tested on the header alone, before any pixels are decoded. Without it the constructor would
    // clamp a larger size and SetPixels would refuse the mismatched buffer.
    if (w < 1 || h < 1 || w > 8192 || h > 8192) {
        error = "image size " + std::to_string(w) + "x" + std::to_string(h) + " is outside 1..8192";
        return nullptr;
    }
    // Files store the top row first and pixels_ the bottom row first. The flag is global to
    // stb_image and stays set for later loads.
    stbi_set_flip_vertically_on_load(1);
    // The final 4 forces RGBA whatever the file holds; the copy below relies on four bytes per
    // pixel.
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!px) {
        error = std::string("cannot decode the image (") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")";
        return nullptr;
    }
    auto t = std::make_unique<Texture2D>(w, h);
    t->pattern = "image";
    std::vector<Color32> pixels((size_t)w * h);
    std::memcpy(pixels.data(), px, pixels.size() * 4);
    stbi_image_free(px);
    t->SetPixels(std::move(pixels));
    return t;
}


void Texture::Reflect(Reflector& r) {
    r.Field("filterMode", &Texture::filterMode).Field("wrapMode", &Texture::wrapMode);
}

Texture2D::Texture2D(int width, int height) { Resize(width, height); }

void Texture2D::Resize(int width, int height) {
    width_ = std::clamp(width, 1, 8192);
    height_ = std::clamp(height, 1, 8192);
    pixels_.clear();
    ++version_;
}

void Texture2D::Reflect(Reflector& r) {
    Texture::Reflect(r);
    r.Field("width", &Texture2D::width_)
        .Field("height", &Texture2D::height_)
        .Field("pattern", &Texture2D::pattern)
        .Field("colorA", &Texture2D::colorA)
        .Field("colorB", &Texture2D::colorB)
        .Field("cell", &Texture2D::cell);
}

void Texture2D::Generate() const {
    auto* self = const_cast<Texture2D*>(this);
    // Reflect exposes width_ and height_ directly, so sizes can arrive here without the clamp in
    // Resize.
    if (width_ < 1 || height_ < 1 || width_ > 8192 || height_ > 8192) {
        Log::Warning("texture '" + name() + "': size " + std::to_string(width_) + "x" + std::to_string(height_) +
                     " out of range; using 1x1");
        self->width_ = self->height_ = 1;
    }
    // Keeps a cell of 0 from dividing by zero below.
    const int c = std::max(1, cell);
    const Color32 a = colorA, b = colorB;
    // Solid and unknown pattern names match no branch and keep this fill.
    pixels_.assign((size_t)width_ * height_, a);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            Color32& p = pixels_[(size_t)y * width_ + x];
            if (pattern == "checker")
                p = ((x / c + y / c) % 2) ? b : a;
            else if (pattern == "stripes")
                p = ((x / c) % 2) ? b : a;
            else if (pattern == "gradient")
                p = Color::Lerp(colorA, colorB, height_ > 1 ? y / float(height_ - 1) : 0);
            else if (pattern == "band") {
                // Distance from the middle row, taken at pixel centres: a height of 4 gives 0.75,
                // 0.25, 0.25, 0.75. The cubic then eases both ends, turning 0.25 into about 0.16.
                const float d = std::fabs((y + 0.5f) / height_ * 2 - 1);
                p = Color::Lerp(colorA, colorB, d * d * (3 - 2 * d));
            } else if (pattern == "radial") {
                const float dx = (x + 0.5f) / width_ * 2 - 1, dy = (y + 0.5f) / height_ * 2 - 1;
                // Corners lie beyond 1, where the cubic would fall again, so they are capped to
                // colorB.
                const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
                p = Color::Lerp(colorA, colorB, d * d * (3 - 2 * d));
            }
        }
}

const std::vector<Color32>& Texture2D::pixels() const {
    // The empty test catches a 0x0 texture, whose size would otherwise match.
    if (pixels_.size() != (size_t)std::max(width_, 0) * std::max(height_, 0) || pixels_.empty()) Generate();
    return pixels_;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    // Must come before the clamps, since Generate may reset the size to 1x1.
    const auto& px = pixels();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return px[(size_t)y * width_ + x];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
    // Called for its side effect: the buffer must exist before it is indexed.
    pixels();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[(size_t)y * width_ + x] = c;
}

void Texture2D::SetPixels(std::vector<Color32> px) {
    if (px.size() != (size_t)width_ * height_) {
        Log::Warning("texture '" + name() + "': SetPixels needs " + std::to_string(width_ * height_) + " pixels");
        return;
    }
    pixels_ = std::move(px);
    ++version_;
}

RenderTexture::RenderTexture(int width, int height, int depth) : depth_(depth) { SetSize(width, height); }

void RenderTexture::SetSize(int width, int height) {
    width_ = std::clamp(width, 1, 8192);
    height_ = std::clamp(height, 1, 8192);
    ++version_;
}

void RenderTexture::Reflect(Reflector& r) {
    Texture::Reflect(r);
    r.Field("width", &RenderTexture::width_).Field("height", &RenderTexture::height_).Field("depth", &RenderTexture::depth_);
}

}  // namespace vorn
