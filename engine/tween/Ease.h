// Ease: the standard easing set by name, as the tween library evaluates it.
//   float e = EaseEvaluate(Ease::OutQuad, 0.5f);    // 0.75
//   Ease ease; if (EaseFromName("InOutBounce", ease)) ...
// t runs 0..1 (values outside are clamped); Back and Elastic overshoot 0..1 on purpose.
#pragma once

#include <string_view>

namespace vorn {

enum class Ease {
    Unset,  // the tween's default (OutQuad)
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Custom  // set through SetEase(AnimationCurve)
};

struct EaseParams {
    float overshoot = 1.70158f;  // Back
    float amplitude = 1.0f;      // Elastic (values below 1 count as 1)
    float period = 0.3f;         // Elastic; 0 uses 0.3 (0.45 for InOut)
};

float EaseEvaluate(Ease ease, float t, const EaseParams& params = {});
// Names as in the enumeration ("InOutBounce"); false for unknown names.
bool EaseFromName(std::string_view name, Ease& out);
const char* EaseName(Ease ease);

}  // namespace vorn
