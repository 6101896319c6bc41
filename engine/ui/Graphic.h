// Graphics of the UI: images (sprite or colour; filled with a fill amount), raw images (a
// texture such as a render texture) and rich-text labels. A graphic with raycastTarget
// receives pointer events; later siblings draw on top and are hit first.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Sprite.h"

namespace vorn {

class Canvas;

class Graphic : public Behaviour {
public:
    Color color = Color::white;
    bool raycastTarget = true;

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    Canvas* canvas() const;
    // Colour with the alpha of the canvas groups above.
    Color effectiveColor() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
}  // namespace vorn
VORN_ENUM_NAMES(vorn::ImageType, {"Simple", vorn::ImageType::Simple}, {"Sliced", vorn::ImageType::Sliced}, {"Tiled", vorn::ImageType::Tiled},
                {"Filled", vorn::ImageType::Filled})
namespace vorn {
}  // namespace vorn
VORN_ENUM_NAMES(vorn::FillMethod, {"Horizontal", vorn::FillMethod::Horizontal}, {"Vertical", vorn::FillMethod::Vertical},
                {"Radial90", vorn::FillMethod::Radial90}, {"Radial180", vorn::FillMethod::Radial180},
                {"Radial360", vorn::FillMethod::Radial360})
namespace vorn {

class Image : public Graphic {
public:
    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float v);  // clamped to [0, 1]
    // Size of the sprite in pixels (sizeDelta); nothing without a sprite.
    void SetNativeSize();
    static void Reflect(Reflector& r);

private:
    float fillAmount_ = 1;
};

class RawImage final : public Graphic {
public:
    Ref<Object> texture;  // a render texture or any texture asset
    Rect uvRect{0, 0, 1, 1};
    static void Reflect(Reflector& r);
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};
}  // namespace vorn
VORN_ENUM_NAMES(vorn::TextAnchor, {"UpperLeft", vorn::TextAnchor::UpperLeft}, {"UpperCenter", vorn::TextAnchor::UpperCenter},
                {"UpperRight", vorn::TextAnchor::UpperRight}, {"MiddleLeft", vorn::TextAnchor::MiddleLeft},
                {"MiddleCenter", vorn::TextAnchor::MiddleCenter}, {"MiddleRight", vorn::TextAnchor::MiddleRight},
                {"LowerLeft", vorn::TextAnchor::LowerLeft}, {"LowerCenter", vorn::TextAnchor::LowerCenter},
                {"LowerRight", vorn::TextAnchor::LowerRight})
namespace vorn {

class Text final : public Graphic {
public:
    std::string text;
    float fontSize = 32;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;
    float lineSpacing = 1;
    std::string font = "DejaVuSans";

    Text() { raycastTarget = false; }
    std::vector<TextRun> runs() const { return ParseRichText(text, color, fontSize, richText); }
    static void Reflect(Reflector& r);
};

}  // namespace vorn
