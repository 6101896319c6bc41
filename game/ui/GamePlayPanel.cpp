#include "game/ui/GamePlayPanel.h"

#include "framework/ui/UIProgress.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

void GamePlayPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("eventTriggerJump", &GamePlayPanel::eventTriggerJump)
        .Field("tutDragToRotate", &GamePlayPanel::tutDragToRotate)
        .Field("Jetpack", &GamePlayPanel::Jetpack)
        .Field("Shield", &GamePlayPanel::Shield)
        .Field("panelNotClick", &GamePlayPanel::panelNotClick);
}

void GamePlayPanel::Awake() {
    BaseUI::Awake();
    // The jump fires on pointer down, not on release.
    if (eventTriggerJump) {
        eventTriggerJump->AddListener(EventTriggerType::PointerDown, [this](PointerEventData*) { OnClickTriggerJump(); });
        UIUtilities::AddResizeEffect(eventTriggerJump.get());
    }
}

void GamePlayPanel::SetInfo() {
    ActivePanelNotClick(false);
    ManagerAudio::PlayMusic("BGIngame");
}

void GamePlayPanel::OnClickTriggerJump() {
    if (MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>()) mp->Jump();
}

void GamePlayPanel::ActivePanelNotClick(bool isActive) {
    if (panelNotClick) panelNotClick->SetActive(isActive);
}

void GamePlayPanel::ActiveTutDragToRotate(bool isActive) {
    if (tutDragToRotate) tutDragToRotate->SetActive(isActive);
}

VORN_COMPONENT(GamePlayPanel)

}  // namespace vorn
