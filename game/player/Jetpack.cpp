/*
 * Turns the up and down buttons into a vertical speed for the player while the booster lasts.
 * JetpackBooster runs as the reward callback and gives the player's flight and the button's
 * countdown the same duration. A held button keeps one coroutine writing its speed every frame,
 * and that loop ends on release, on the opposite press or with the countdown.
 */
#include "game/player/Jetpack.h"

#include "framework/ui/UIProgress.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

void Jetpack::Reflect(Reflector& r) {
    Booster::Reflect(r);
    r.Field("objBtnJump", &Jetpack::objBtnJump)
        .Field("eventTriggerJetpackUp", &Jetpack::eventTriggerJetpackUp)
        .Field("eventTriggerJetpackDown", &Jetpack::eventTriggerJetpackDown);
}

void Jetpack::Awake() {
    Booster::Awake();
    if (eventTriggerJetpackUp) {
        eventTriggerJetpackUp->AddListener(entryJetpackUp, [this](PointerEventData*) { MoveJetpack(6); });
        eventTriggerJetpackUp->AddListener(entryJetPackPointUp,
                                           [this](PointerEventData*) { OnClickTriggerJetpackPointUp(); });
        UIUtilities::AddResizeEffect(eventTriggerJetpackUp.get());
    }
    if (eventTriggerJetpackDown) {
        eventTriggerJetpackDown->AddListener(entryJetpackDown, [this](PointerEventData*) { MoveJetpack(-6); });
        eventTriggerJetpackDown->AddListener(entryJetPackPointUp,
                                             [this](PointerEventData*) { OnClickTriggerJetpackPointUp(); });
        UIUtilities::AddResizeEffect(eventTriggerJetpackDown.get());
    }
}

void Jetpack::OnEnable() {
    Booster::OnEnable();
    ActiveBtnJetpack(false);
}

void Jetpack::ActiveBtnJetpack(bool isActive) {
    if (objBtnJump) objBtnJump->SetActive(!isActive);
    if (eventTriggerJetpackUp) eventTriggerJetpackUp->gameObject()->SetActive(isActive);
    if (eventTriggerJetpackDown) eventTriggerJetpackDown->gameObject()->SetActive(isActive);
}

void Jetpack::BtnClickBooster() {
    Booster::BtnClickBooster();
    ShowRewardedThen("btn_jetpack_", [this] { JetpackBooster(); });
}

void Jetpack::JetpackBooster() {
    AnalyticFirebase::LogBoosterJetpack(ControllerMap::CurrentCheckPoint(), ManagerGame::CurrentNameMode());
    ActiveBtnJetpack(true);
    const float t = RemoteSeconds("Time_Booster_Jetpack", 10);
    if (MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>()) mp->Jetpack(t);
    StartCountDown(t, [this] {
        // The loop has no end of its own; left running, it would go on writing the speed after the
        // flight.
        StopMoveJetpack();
        ActiveBtnJetpack(false);
    });
}

void Jetpack::MoveJetpack(float velocJetpack) {
    // One loop at a time: with both running, +6 and -6 would be written in the same frame.
    StopMoveJetpack();
    if (gameObject()->activeInHierarchy()) corMoveJetpack = StartCoroutine(IEMoveJetpack(velocJetpack), "IEMoveJetpack");
}

Routine Jetpack::IEMoveJetpack(float velocJetpack) {
    for (;;) {
        // The player is looked up every frame, so a player registered later is steered as well.
        if (MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>()) mp->SetVelocJetpack(velocJetpack);
        co_await NextFrame();
    }
}

void Jetpack::StopMoveJetpack() { StopCoroutine(corMoveJetpack); }

void Jetpack::OnClickTriggerJetpackPointUp() {
    StopMoveJetpack();
    // Stopping the loop is not enough: the last speed stays in the player's velocity, and no
    // gravity acts on it during a flight.
    if (MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>()) mp->SetVelocJetpack(0);
}

VORN_COMPONENT(Jetpack)

}  // namespace vorn
