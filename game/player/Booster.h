// Booster: base of the HUD's three booster buttons (jetpack, shield, double speed). A press
// asks for a rewarded advertisement; only a granted reward starts the booster, whose button
// then shows a ring draining from full to empty and cannot be pressed until it is empty.
//   class X2Speed : public Booster { void BtnClickBooster() override; };
#pragma once

#include "engine/tween/Tween.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class Booster : public TickBehaviour {
public:
    Ref<Image> imgCountDown;
    Ref<Button> btnBooster;
    Tween tweenBooster;

    void Awake() override;
    void OnEnable() override;

    virtual void BtnClickBooster();
    // Stops the countdown without its completion action; ring empty, button pressable.
    void ResetCountDown();
    void StartCountDown(float timeBooster, std::function<void()> complete = nullptr);

    // A remote-configured duration in seconds: the fetched value, or the build's default when
    // the value is missing, negative or not finite.
    static float RemoteSeconds(const char* key, float fallback);
    // Shows a rewarded advertisement for placement + the mode's name; `granted` runs only with
    // the reward and only while this booster exists.
    void ShowRewardedThen(const std::string& placement, std::function<void()> granted);

    static void Reflect(Reflector& r);
};

}  // namespace vorn
