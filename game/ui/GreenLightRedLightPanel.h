// GreenLightRedLightPanel: the countdown banner of the Green Light Red Light zone. Each green
// phase restarts the fill at 1; it drains on game time and the banner turns to "RED LIGHT".
#pragma once

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "framework/ui/BaseUI.h"

namespace vorn {

class GreenLightRedLightPanel : public BaseUI {
public:
    Ref<Image> imageCountDown;
    Ref<Text> textGreenLightRedLight;
    Tween tweenCountDown;

    void CountDownGreenRed(float timeCountDown);
    void OnChangedTextGreenRed(bool isGreen);
    static void Reflect(Reflector& r);
};

}  // namespace vorn
