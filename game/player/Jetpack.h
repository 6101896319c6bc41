// Jetpack: the jetpack booster button. With the reward it starts the player's flight for
// "Time_Booster_Jetpack" seconds and swaps the HUD's jump area for the up and down controls:
// holding up keeps the vertical speed at +6, down at -6, letting go hovers.
#pragma once

#include "engine/ui/EventSystem.h"
#include "game/player/Booster.h"

namespace vorn {

class Jetpack : public Booster {
public:
    Ref<GameObject> objBtnJump;
    Ref<EventTrigger> eventTriggerJetpackUp;
    EventTriggerType entryJetpackUp = EventTriggerType::PointerDown;
    Ref<EventTrigger> eventTriggerJetpackDown;
    EventTriggerType entryJetpackDown = EventTriggerType::PointerDown;
    EventTriggerType entryJetPackPointUp = EventTriggerType::PointerUp;
    CoroutineHandle corMoveJetpack;

    void Awake() override;
    void OnEnable() override;

    void ActiveBtnJetpack(bool isActive);
    void BtnClickBooster() override;
    void JetpackBooster();
    void MoveJetpack(float velocJetpack);
    void StopMoveJetpack();
    void OnClickTriggerJetpackUp() { MoveJetpack(6); }
    void OnClickTriggerJetpackDown() { MoveJetpack(-6); }
    void OnClickTriggerJetpackPointUp();

    static void Reflect(Reflector& r);

private:
    Routine IEMoveJetpack(float velocJetpack);
};

}  // namespace vorn
