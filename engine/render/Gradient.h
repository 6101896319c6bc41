// Gradient: colour keys and alpha keys over 0..1, blended linearly (or held, in Fixed mode).
// Effects colour their particles, lines and trails with it.
//   Gradient g = Gradient::Fade(Color::yellow, Color(1, 0.3f, 0, 0));
//   Color c = g.Evaluate(0.5f);
// Content: {"colorKeys": [{"time": 0, "color": "#FFD400"}, {"time": 1, "color": [1,0.3,0]}],
//           "alphaKeys": [{"time": 0, "alpha": 1}, {"time": 1, "alpha": 0}], "mode": "Blend"},
// a list [{"time": 0, "color": [1,1,1,1]}, ...] whose colours carry the alpha too, or one colour.
// Key times outside 0..1 are a content error.
#pragma once

#include <vector>

#include "engine/core/Reflection.h"
#include "engine/math/Color.h"

namespace vorn {

struct GradientColorKey {
    Color color = Color::white;
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

enum class GradientMode { Blend, Fixed };

class Gradient {
public:
    Gradient() = default;
    // Colour and alpha keys; each list is sorted by time here.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colors_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphas_; }
    bool empty() const { return colors_.empty() && alphas_.empty(); }

    // White and opaque where a list has no keys; t is clamped to 0..1.
    Color Evaluate(float t) const;

    // From `from` at 0 to `to` at 1, alpha included.
    static Gradient Fade(const Color& from, const Color& to);

    GradientMode mode = GradientMode::Blend;

private:
    std::vector<GradientColorKey> colors_;
    std::vector<GradientAlphaKey> alphas_;
};

template <>
struct Codec<Gradient> {
    static void Read(const Json& j, Gradient& v, LoadContext& ctx);
    static Json Write(const Gradient& v);
    static void Copy(const Gradient& s, Gradient& d, const Remap&) { d = s; }
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::GradientMode, {"Blend", vorn::GradientMode::Blend}, {"Fixed", vorn::GradientMode::Fixed})
