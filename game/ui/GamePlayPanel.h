// GamePlayPanel: the gameplay HUD.
// Stand-in for the flow, with what the player needs of it: the jump area, the booster
// buttons, the input blocker shown at death and the drag-to-rotate hint; the HUD's own work
// replaces it.
#pragma once

#include "engine/ui/EventSystem.h"
#include "framework/ui/BaseUI.h"
#include "game/player/Jetpack.h"
#include "game/player/Shield.h"

namespace vorn {

class GamePlayPanel : public BaseUI {
public:
    Ref<EventTrigger> eventTriggerJump;
    Ref<GameObject> tutDragToRotate;
    Ref<vorn::Jetpack> Jetpack;
    Ref<vorn::Shield> Shield;
    Ref<GameObject> panelNotClick;

    void Awake() override;
    void SetInfo() override;
    void OnClickTriggerJump();
    void ActivePanelNotClick(bool isActive);
    void ActiveTutDragToRotate(bool isActive);
    static void Reflect(Reflector& r);
};

}  // namespace vorn
