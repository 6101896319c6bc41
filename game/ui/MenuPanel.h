// MenuPanel: the main menu with one card per mode. Every show loads the "Menu" scene and plays
// the menu music; a card starts its mode. Number keys 1-9 choose the card of that place and
// Return the current mode, so the menu works without a pointer.
#pragma once

#include <vector>

#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "framework/ui/BaseUI.h"
#include "game/ui/ChooseMode.h"

namespace vorn {

class MenuPanel : public BaseUI {
public:
    Ref<Text> textCoin;
    Ref<ChooseMode> chooseModeTemplate;
    Ref<Transform> content;
    std::vector<Ref<ChooseMode>> listChooseMode;

    void OnEnable() override;
    void OnUpdate() override;
    void SetInfo() override;
    void SpawnMode();
    void UpdateMode();
    void OnChangedTextCoin();

    static void Reflect(Reflector& r);

private:
    bool spawned_ = false;
};

}  // namespace vorn
