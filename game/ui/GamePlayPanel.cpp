/*
 * Drives the HUD during a run. Awake connects the buttons and Start the first-use hints, while
 * SetInfo resets the sub-panels and starts the coin animation, the play-time loop and the music.
 * The coin label and the clock read their values from the DataManager profiles. The two running
 * jobs, tweenCoin and corIncreaseTimePlayInMap, are stopped before being started again, so SetInfo
 * can run repeatedly.
 */
#include "game/ui/GamePlayPanel.h"

#include "framework/input/Joystick.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIProgress.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"
#include "game/ui/CointText.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/ShopPanel.h"
#include "game/ui/TimeText.h"

namespace vorn {

void GamePlayPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnSettings", &GamePlayPanel::btnSettings)
        .Field("btnShop", &GamePlayPanel::btnShop)
        .Field("eventTriggerJump", &GamePlayPanel::eventTriggerJump)
        .Field("tutDragToMove", &GamePlayPanel::tutDragToMove)
        .Field("tutDragToRotate", &GamePlayPanel::tutDragToRotate)
        .Field("textCoin", &GamePlayPanel::textCoin)
        .Field("Jetpack", &GamePlayPanel::Jetpack)
        .Field("Shield", &GamePlayPanel::Shield)
        .Field("HealthPlayerUI", &GamePlayPanel::HealthPlayerUI)
        .Field("panelShootBazoka", &GamePlayPanel::panelShootBazoka)
        .Field("panelNotClick", &GamePlayPanel::panelNotClick)
        .Field("txtTimePlayGame", &GamePlayPanel::txtTimePlayGame);
}

void GamePlayPanel::Awake() {
    BaseUI::Awake();
    // The jump fires on pointer down, not on release.
    if (eventTriggerJump) {
        // The event type comes from the `entry` field, which defaults to PointerDown; changing it
        // changes when the jump fires.
        eventTriggerJump->AddListener(entry, [this](PointerEventData*) { OnClickTriggerJump(); });
        UIUtilities::AddResizeEffect(eventTriggerJump.get());
    }
    if (btnSettings) {
        btnSettings->onClick.AddListener(this, [this] { OnClickBtnSettings(); });
        UIUtilities::AddResizeEffect(btnSettings.get());
    }
    if (btnShop) {
        btnShop->onClick.AddListener(this, [this] { OnClickBtnShop(); });
        UIUtilities::AddResizeEffect(btnShop.get());
    }
}

// The first show: both hints, each gone at the first touch of its control.
void GamePlayPanel::Start() {
    ActiveTut(true);
    // Takes the joystick held by InputManager first and searches this panel's children only when
    // there is none. The track-pad below is found in the same way. If neither search succeeds,
    // that hint has no listener here to hide it.
    BaseJoystick* stick = InputManager<BaseJoystick>::GetInput();
    if (!stick) stick = gameObject()->GetComponentInChildren<BaseJoystick>(true);
    if (stick) stick->OnDownEvent.AddListener(this, [this] { ActiveTutDragToMove(false); });
    TouchTrackPad* pad = InputManager<TouchTrackPad>::GetInput();
    if (!pad) pad = gameObject()->GetComponentInChildren<TouchTrackPad>(true);
    if (pad) pad->OnDownEvent.AddListener(this, [this] { ActiveTutDragToRotate(false); });
}

// Clears what the last run may have left open, the input blocker and the aiming panel, before
// refreshing the labels and restarting the clock.
void GamePlayPanel::SetInfo() {
    ActivePanelNotClick(false);
    ActivePanelShootBazoka(false);
    OnChangedTextCoin();
    IncreaseTimePlayInMap();
    // Each mode has its own loop: the last mode's must not go on under this one's.
    ManagerAudio::StopAllMusic();
    ManagerAudio::PlayMusic(ManagerGame::CurrentMusic());
}

void GamePlayPanel::OnChangedTextCoin() {
    // This is the panel's own tween, not CointText::tweenCoin. Two live tweens would both write to
    // the label, so the old one goes first. The new one starts from the number on show: a count
    // from 100 to 200 stopped at 150 goes on from 150 to the new total.
    tweenCoin.Kill();
    const UtilityCoin* coins = DataManager::CoinUtility();
    tweenCoin = CointText::AnimateLabel(textCoin.get(), coins ? coins->Profile.Coin : 0);
}

void GamePlayPanel::IncreaseTimePlayInMap() {
    // A second loop beside the first would add two seconds to the profile for each one played.
    if (corIncreaseTimePlayInMap.IsRunning()) StopCoroutine(corIncreaseTimePlayInMap);
    corIncreaseTimePlayInMap = StartCoroutine(TimePlayInMap(), "TimePlayInMap");
}

Routine GamePlayPanel::TimePlayInMap() {
    // Writes the stored time at once, so the label is not out of date during the first second.
    OnChangedTxtTimePlayGame();
    for (;;) {
        co_await WaitForSeconds(1);
        auto playing = [] {
            ControllerGame* g = ControllerGame::Current();
            return g && g->GameState == GameState::Playing;
        };
        // The state is tested after the second has passed. If the game is paused by then, the loop
        // waits here and adds that one second on resuming, so a pause of 30 s adds at most one
        // second to the count.
        co_await WaitUntil(playing);
        if (UtilityGamePlay* gp = DataManager::GamePlayUtility()) gp->Profile.IncreaseTimePlayGame();
        OnChangedTxtTimePlayGame();
    }
}

// Shows a time of 0 when the gameplay profile is absent.
void GamePlayPanel::OnChangedTxtTimePlayGame() {
    if (!txtTimePlayGame) return;
    const UtilityGamePlay* gp = DataManager::GamePlayUtility();
    txtTimePlayGame->text = IntoTimeCountDownLimitedHours(gp ? gp->Profile.GetTimePlayGame() : 0);
}

void GamePlayPanel::ActivePanelShootBazoka(bool isActive) {
    if (panelShootBazoka) panelShootBazoka->SetActive(isActive);
}

// Also false when no panel is assigned, so callers need no test of their own.
bool GamePlayPanel::IsActivePanelShootBazooka() const { return panelShootBazoka && panelShootBazoka->activeSelf(); }

void GamePlayPanel::ActivePanelNotClick(bool isActive) {
    if (panelNotClick) panelNotClick->SetActive(isActive);
}

// Switches both hints together; the listeners added in Start then hide them one by one.
void GamePlayPanel::ActiveTut(bool isActive) {
    ActiveTutDragToMove(isActive);
    ActiveTutDragToRotate(isActive);
}

void GamePlayPanel::ActiveTutDragToMove(bool isActive) {
    if (tutDragToMove) tutDragToMove->SetActive(isActive);
}

void GamePlayPanel::ActiveTutDragToRotate(bool isActive) {
    if (tutDragToRotate) tutDragToRotate->SetActive(isActive);
}

void GamePlayPanel::OnClickBtnSettings() {
    ManagerAudio::AudioClickBtn();
    UIManager::ShowPanel<SettingsPanel>(0);
}

void GamePlayPanel::OnClickBtnShop() {
    ManagerAudio::AudioClickBtn();
    UIManager::ShowPanel<ShopPanel>(0);
    AnalyticFirebase::LogPopupShop(ManagerGame::CurrentNameMode());
}

// Plays the click sound and opens nothing, as does the weapon button below.
void GamePlayPanel::OnClickBtnInventory() { ManagerAudio::AudioClickBtn(); }

void GamePlayPanel::OnClickBtnChangeWeapon() { ManagerAudio::AudioClickBtn(); }

// A tap while no player is registered is ignored.
void GamePlayPanel::OnClickTriggerJump() {
    if (MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>()) mp->Jump();
}

VORN_COMPONENT(GamePlayPanel)

}  // namespace vorn
