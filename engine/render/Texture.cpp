#include "engine/render/Texture.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace vorn {

VORN_ASSET(Texture2D)
VORN_ASSET(RenderTexture)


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
    if (width_ < 1 || height_ < 1 || width_ > 8192 || height_ > 8192) {
        Log::Warning("texture '" + name() + "': size " + std::to_string(width_) + "x" + std::to_string(height_) +
                     " out of range; using 1x1");
        self->width_ = self->height_ = 1;
    }
    const int c = std::max(1, cell);
    const Color32 a = colorA, b = colorB;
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
        }
}

const std::vector<Color32>& Texture2D::pixels() const {
    if (pixels_.size() != (size_t)std::max(width_, 0) * std::max(height_, 0) || pixels_.empty()) Generate();
    return pixels_;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    const auto& px = pixels();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return px[(size_t)y * width_ + x];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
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
