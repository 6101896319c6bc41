// GamePlayPanel: the gameplay HUD.
// Stand-in for the flow: the shield booster the revive switches on and the play music; the
// HUD's own work replaces it.
#pragma once

#include "framework/ui/BaseUI.h"
#include "game/player/Shield.h"

namespace vorn {

class GamePlayPanel : public BaseUI {
public:
    Ref<vorn::Shield> Shield;

    void SetInfo() override;
    static void Reflect(Reflector& r);
};

}  // namespace vorn
