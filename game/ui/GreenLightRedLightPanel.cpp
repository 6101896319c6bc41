/*
 * Runs the green phase: text and image turn green, the image drains over the given time, then both
 * turn red. A new call replaces the running countdown held in tweenCountDown.
 */
#include "game/ui/GreenLightRedLightPanel.h"

namespace vorn {

namespace {
const Color kGreen{0.235f, 0.769f, 0.42f, 1};
const Color kRed{0.91f, 0.282f, 0.231f, 1};
}  // namespace

void GreenLightRedLightPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("imageCountDown", &GreenLightRedLightPanel::imageCountDown)
        .Field("textGreenLightRedLight", &GreenLightRedLightPanel::textGreenLightRedLight);
}

void GreenLightRedLightPanel::CountDownGreenRed(float timeCountDown) {
    OnChangedTextGreenRed(true);
    // Killed without completing, so a superseded countdown never writes "RED LIGHT".
    tweenCountDown.Kill();
    // The tween keeps its own reference and tests it at each step, as the image may go before the
    // tween ends.
    Ref<Image> fill = imageCountDown;
    if (fill) fill->SetFillAmount(1);
    // Linear, so at half of timeCountDown the fill is 0.5. The link ties the tween to this object,
    // which the completion callback uses through `this`.
    tweenCountDown = Tween::Float(1, 0, timeCountDown,
                                  [fill](float v) {
                                      if (fill) fill->SetFillAmount(v);
                                  })
                         .SetEase(Ease::Linear)
                         .SetUpdate(false)
                         .SetLink(gameObject())
                         .OnComplete([this] { OnChangedTextGreenRed(false); });
}

void GreenLightRedLightPanel::OnChangedTextGreenRed(bool isGreen) {
    if (!textGreenLightRedLight) return;
    textGreenLightRedLight->text = isGreen ? "GREEN LIGHT" : "RED LIGHT";
    if (imageCountDown) imageCountDown->color = isGreen ? kGreen : kRed;
}

VORN_COMPONENT(GreenLightRedLightPanel)

}  // namespace vorn
