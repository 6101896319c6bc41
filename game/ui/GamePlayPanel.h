// GamePlayPanel: the gameplay HUD. Coin counter, time played in the map, jump area, settings
// and shop buttons, the two first-use hints, the booster buttons, the player's health bar, the
// bazooka aiming sub-panel and the input blocker shown after death.
#pragma once

#include "engine/tween/Tween.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "framework/ui/BaseUI.h"
#include "game/player/Jetpack.h"
#include "game/player/Shield.h"
#include "game/ui/HealthPlayerUI.h"

namespace vorn {

class GamePlayPanel : public BaseUI {
public:
    Ref<Button> btnSettings;
    Ref<Button> btnShop;
    Ref<EventTrigger> eventTriggerJump;
    EventTriggerType entry = EventTriggerType::PointerDown;
    Ref<GameObject> tutDragToMove;
    Ref<GameObject> tutDragToRotate;
    Ref<Text> textCoin;
    Ref<vorn::Jetpack> Jetpack;
    Ref<vorn::Shield> Shield;
    Ref<vorn::HealthPlayerUI> HealthPlayerUI;
    Ref<GameObject> panelShootBazoka;
    Ref<GameObject> panelNotClick;
    Ref<Text> txtTimePlayGame;
    Tween tweenCoin;
    CoroutineHandle corIncreaseTimePlayInMap;

    void Awake() override;
    void Start() override;
    void SetInfo() override;
    void OnChangedTextCoin();
    void IncreaseTimePlayInMap();
    void OnChangedTxtTimePlayGame();
    void ActivePanelShootBazoka(bool isActive);
    bool IsActivePanelShootBazooka() const;
    void ActivePanelNotClick(bool isActive);
    void ActiveTut(bool isActive);
    void ActiveTutDragToMove(bool isActive);
    void ActiveTutDragToRotate(bool isActive);
    void OnClickBtnSettings();
    void OnClickBtnShop();
    void OnClickBtnInventory();
    void OnClickBtnChangeWeapon();
    void OnClickTriggerJump();
    static void Reflect(Reflector& r);

private:
    Routine TimePlayInMap();
};

}  // namespace vorn
