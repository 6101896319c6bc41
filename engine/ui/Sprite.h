// Sprite: an image asset referred to by resource path. Either a PNG file (texture, relative
// to content/resources) or a generated shape; `size` is its pixel size (native size).
//   {"asset": "Sprite", "data": {"shape": "circle", "size": [64, 64]}}
#pragma once

#include "engine/core/Asset.h"

namespace vorn {

class Sprite final : public Asset {
public:
    std::string texture;        // PNG path, empty for a generated shape
    std::string shape = "rect";  // rect, circle, roundedRect, triangle, ring
    Vector2 size{64, 64};
    Vector4 border;              // left, bottom, right, top (9-slice)
    float pixelsPerUnit = 100;
    Color tint = Color::white;

    Rect rect() const { return Rect(0, 0, size.x, size.y); }
    static void Reflect(Reflector& r);
};

}  // namespace vorn
