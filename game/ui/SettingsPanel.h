// SettingsPanel: the settings popup, from the menu and from the HUD. Sound, music and vibration
// switches, the camera sensitivity slider, and Back, Reset and Home (the last two only in
// play). Showing it pauses the game; Back sets Playing again. Back, Reset and Home may pass
// through an interstitial first ("Show_Inter_Settings"). Escape presses Back.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Controls.h"
#include "framework/ui/BaseUI.h"

namespace vorn {

class SettingsPanel : public BaseUI {
public:
    Ref<Button> btnBack;
    Ref<Button> btnResetGame;
    Ref<Button> btnHome;
    Ref<RectTransform> rectPanelOnOff;
    Vector2 posPanelOnOff;  // where the switches sit when opened from the menu
    Ref<Button> btnSound;
    Ref<Image> imageSound;
    Ref<Button> btnMusic;
    Ref<Image> imageMusic;
    Ref<Button> btnVibrate;
    Ref<Image> imageVibrate;
    Ref<Slider> sliderSensitivity;

    void Awake() override;
    void SetInfo() override;
    void InitSettings();
    // Child 0 of the button is its "off" look, child 1 its "on" look.
    void SetImageBtn(Image* image, Button* button, bool isOn);
    void CheckShowInterSettings(const std::string& location, std::function<void()> action);
    void CloseSettings();
    void ResetGame();
    void BackHome();
    void OnChangeSliderSmooth(float value);
    void OnClickBtnBack();
    void OnClickBtnSound();
    void OnClickBtnMusic();
    void OnClickBtnVibrate();
    void OnClickBtnResetGame();
    void OnClickBtnHome();
    // Opened over the menu (Home and Reset hidden) rather than over the play.
    bool OpenedFromMenu() const { return fromMenu_; }

    static void Reflect(Reflector& r);

private:
    bool fromMenu_ = false;
};

}  // namespace vorn
