// MenuPanel: the main menu. One card per mode of the catalogue, made at the first show; the
// coin count; the settings, shop and lucky-wheel buttons. Every show loads the "Menu" scene
// and plays the menu music. Keys: 1-9 press the card of that place, Tab / arrows move the
// focus over cards and buttons and Return presses it (the current mode's card at first),
// Escape opens the settings.
#pragma once

#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "framework/ui/BaseUI.h"
#include "game/ui/ChooseMode.h"
#include "game/ui/KeyFocus.h"

namespace vorn {

class MenuPanel : public BaseUI {
public:
    Ref<Button> btnSettings;
    Ref<Button> btnShop;
    Ref<Button> btnLuckyWheel;
    Ref<Text> textCoin;
    Ref<ChooseMode> chooseModeTemplate;
    Ref<Transform> content;
    std::vector<Ref<ChooseMode>> listChooseMode;
    Tween tweenCoin;
    Ref<vorn::KeyFocus> keyFocus;
    float cardGap = 40;  // canvas units between cards

    void Awake() override;
    void OnEnable() override;
    void OnUpdate() override;
    void SetInfo() override;
    void SpawnMode();
    void UpdateMode();
    void OnChangedTextCoin();
    void OnClickBtnSettings();
    void OnClickBtnShop();
    void OnClickBtnLuckyWheel();
    // The card of the mode the profile played last, else the first one that can be chosen.
    ChooseMode* CurrentCard() const;

    static void Reflect(Reflector& r);

private:
    void LayOutCards();
    bool spawned_ = false;
};

}  // namespace vorn
