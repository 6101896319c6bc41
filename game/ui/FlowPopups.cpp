/*
 * Turns popup clicks into advertisements, analytics events and calls on the game controller.
 * SetInfo pauses the game, and Awake connects the buttons, mostly through Wire, to the OnClick
 * methods. Those pass their real work as a callback to Rewarded or Interstitial, except for the
 * star buttons and a teleport that needs no advertisement, which act directly. A popup ends its
 * pause by setting Playing itself, or leaves the next state to the controller or the menu panel it
 * opens.
 */
#include "game/ui/FlowPopups.h"

#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIProgress.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/ui/GamePlayPanel.h"
#include "game/ui/MenuPanel.h"
#include "game/ui/TimeText.h"
#include "services/API.h"
#include "services/ads/ServiceAds.h"
#include "services/remoteconfig/FirebaseManager.h"

namespace vorn {

namespace {
// Does nothing when there is no current controller, so popups can call it without a test of their
// own.
void SetGameState(GameState s) {
    if (ControllerGame* g = ControllerGame::Current()) g->GameState = s;
}
std::string CurrentModeName() { return ManagerGame::CurrentNameMode(); }
int CurrentCheckPoint() { return ControllerMap::CurrentCheckPoint(); }
// Falls back to 0 when the gameplay profile is not available; the win popup uses it for both the
// analytics event and the record text.
int ProfileTime() {
    const UtilityGamePlay* gp = DataManager::GamePlayUtility();
    return gp ? gp->Profile.GetTimePlayGame() : 0;
}

// Runs `granted` when the rewarded advertisement grants its reward and the popup still exists;
// nothing on a refused reward, and no callback at all when none is ready.
void Rewarded(BaseUI* owner, const std::string& placement, std::function<void()> granted) {
    ServiceAds* ads = API::Get<ServiceAds>();
    if (!ads) return;
    // The popup may be destroyed while the advertisement runs. The callbacks passed in often
    // capture the raw popup pointer, so this reference is tested before they run.
    Ref<BaseUI> self(owner);
    ads->ShowRewarded(placement, [self, granted = std::move(granted)](bool reward) {
        if (reward && self) granted();
    });
}

// Runs `then` once the interstitial is over, or at once when none is shown.
void Interstitial(BaseUI* owner, const std::string& placement, std::function<void()> then) {
    Ref<BaseUI> self(owner);
    // Both paths below share this guard: if the popup is gone by the time the interstitial ends,
    // `then` is dropped, and with it the state change and analytics event inside.
    auto next = [self, then = std::move(then)] {
        if (self) then();
    };
    if (ServiceAds* ads = API::Get<ServiceAds>())
        ads->ShowInterstitial(placement, next);
    else
        next();
}

// Connects a button so that the click sound comes before the handler. An unassigned button is
// skipped, so a popup layout may leave one out. Pass shrink = false for a button that should not
// get the resize effect.
void Wire(BaseUI* owner, const Ref<Button>& button, std::function<void()> handler, bool shrink = true) {
    if (!button) return;
    button->onClick.AddListener(owner, [handler = std::move(handler)] {
        ManagerAudio::AudioClickBtn();
        handler();
    });
    if (shrink) UIUtilities::AddResizeEffect(button.get());
}

GamePlayPanel* Hud() { return UIManager::Panel<GamePlayPanel>(); }

// Percent-encodes byte by byte, keeping letters, digits and - _ . ~ as they are. A space is 0x20,
// so it becomes '%', hex[2], hex[0]: "a b" turns into "a%20b".
std::string UrlEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char would be an invalid argument to isalnum and would
    // give a negative index into hex below.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
}  // namespace

// ---- win ----
void WinPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnPlayAgain", &WinPanel::btnPlayAgain).Field("btnHome", &WinPanel::btnHome).Field("txtYourRecord", &WinPanel::txtYourRecord);
}
void WinPanel::Awake() {
    BaseUI::Awake();
    Wire(this, btnPlayAgain, [this] { OnClickPlayAgain(); });
    // Home stops all audio before its click sound.
    if (btnHome) {
        btnHome->onClick.AddListener(this, [this] {
            ManagerAudio::StopAll();
            ManagerAudio::AudioClickBtn();
            OnClickHome();
        });
        UIUtilities::AddResizeEffect(btnHome.get());
    }
}
// Runs on show: the pause comes first, then the run's time is reported and written into the record
// text.
void WinPanel::SetInfo() {
    SetGameState(GameState::Pause);
    AnalyticFirebase::LogTimeEndGame(ProfileTime(), CurrentModeName());
    if (txtYourRecord)
        txtYourRecord->text = "YOUR RECORD: <size=150%><color=red>" + IntoTimeCountDownLimitedHours(ProfileTime()) + "</color></size>";
}
// The reset waits for the interstitial to finish, so the new run does not start behind it.
void WinPanel::OnClickPlayAgain() {
    Interstitial(this, "win_btn_play_again_" + CurrentModeName(), [this] {
        OnHide();
        AnalyticFirebase::LogWinPlayAgain(CurrentModeName());
        if (ControllerGame* g = ControllerGame::Current()) g->ResetGame();
    });
}
// Leaves for the menu without touching the controller, so the state set by SetInfo is not changed
// here.
void WinPanel::OnClickHome() {
    Interstitial(this, "win_btn_home_" + CurrentModeName(), [this] {
        AnalyticFirebase::LogWinHome(CurrentModeName());
        OnHide();
        UIManager::ShowPanel<MenuPanel>(0);
    });
}

// ---- lose ----
void LosePanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnSkip", &LosePanel::btnSkip).Field("btnNoThanks", &LosePanel::btnNoThanks);
}
void LosePanel::Awake() {
    BaseUI::Awake();
    Wire(this, btnSkip, [this] { OnClickSkip(); });
    Wire(this, btnNoThanks, [this] { OnClickNoThanks(); });
}
void LosePanel::SetInfo() { SetGameState(GameState::Pause); }
// Trades a rewarded advertisement for a skip: ReplayGame gets true here and false from
// OnClickNoThanks. Without the reward the popup stays open and the game stays paused.
void LosePanel::OnClickSkip() {
    Rewarded(this, "lose_btn_skip_" + CurrentModeName(), [this] {
        OnHide();
        // Logged before ReplayGame, so the event carries the checkpoint at which the player lost.
        AnalyticFirebase::LogLoseSkip(CurrentCheckPoint(), CurrentModeName());
        if (ControllerGame* g = ControllerGame::Current()) g->ReplayGame(true);
        // The profile is read after ReplayGame(true), so if the replay moves the current
        // checkpoint, the new one is marked as completed.
        const UtilityGamePlay* gp = DataManager::GamePlayUtility();
        if (ControllerMap* map = ControllerMap::Current(); map && gp) map->SetCheckPOintCompleted(gp->Profile.CheckPointCurrent());
    });
}
// The free way out: the same replay call as the skip but with false, and no checkpoint is marked
// here.
void LosePanel::OnClickNoThanks() {
    Interstitial(this, "lose_btn_nothanks_" + CurrentModeName(), [this] {
        AnalyticFirebase::LogLoseNoThanks(CurrentCheckPoint(), CurrentModeName());
        OnHide();
        if (ControllerGame* g = ControllerGame::Current()) g->ReplayGame(false);
    });
}

// ---- revive ----
void RevivePanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnRevive", &RevivePanel::btnRevive).Field("btnNoThanks", &RevivePanel::btnNoThanks);
}
void RevivePanel::Awake() {
    BaseUI::Awake();
    Wire(this, btnRevive, [this] { OnClickRevive(); });
    Wire(this, btnNoThanks, [this] { OnClickNoThanks(); });
}
void RevivePanel::SetInfo() { SetGameState(GameState::Pause); }
void RevivePanel::OnClickRevive() {
    // The revive routine hides this popup.
    Rewarded(this, "revive_btn_revive_" + CurrentModeName(), [] {
        // The callback captures nothing because it does not use the popup, but Rewarded still
        // drops it if the popup has been destroyed.
        AnalyticFirebase::LogReviveRevive(CurrentCheckPoint(), CurrentModeName());
        if (ControllerGame* g = ControllerGame::Current()) g->ReviveGame();
    });
}
// Declining a revive ends like declining a skip: hide, then ReplayGame(false).
void RevivePanel::OnClickNoThanks() {
    Interstitial(this, "revive_btn_nothanks_" + CurrentModeName(), [this] {
        AnalyticFirebase::LogReviveNoThanks(CurrentCheckPoint(), CurrentModeName());
        OnHide();
        if (ControllerGame* g = ControllerGame::Current()) g->ReplayGame(false);
    });
}

// ---- checkpoint ----
void CheckPointPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnContinue", &CheckPointPanel::btnContinue);
}
void CheckPointPanel::Awake() {
    BaseUI::Awake();
    Wire(this, btnContinue, [this] { OnClickContinue(); });
}
void CheckPointPanel::SetInfo() { SetGameState(GameState::Pause); }
// The run simply goes on from here, so the popup sets Playing itself instead of asking the
// controller for a reset or replay.
void CheckPointPanel::OnClickContinue() {
    Interstitial(this, "checkpoint_btn_continue_" + CurrentModeName(), [this] {
        AnalyticFirebase::LogCheckpointContinue(CurrentCheckPoint(), CurrentModeName());
        OnHide();
        SetGameState(GameState::Playing);
    });
}

// ---- new chapter ----
void NewChapterPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnHome", &NewChapterPanel::btnHome)
        .Field("btnTeleport", &NewChapterPanel::btnTeleport)
        .Field("iconAdsTeleport", &NewChapterPanel::iconAdsTeleport);
}
void NewChapterPanel::Awake() {
    BaseUI::Awake();
    Wire(this, btnHome, [this] { OnClickHome(); });
    // No resize effect on this button, unlike Home above.
    Wire(this, btnTeleport, [this] { OnClickTeleport(); }, false);
}
void NewChapterPanel::SetInfo() {
    AnalyticFirebase::LogPopupNewChapter(CurrentModeName());
    // Read anew on each show and kept in a field, so that the advertisement icon and the later
    // click follow the same value even if the configuration changes while the popup is open.
    rewardBtnTeleport = FirebaseManager::GetValue<bool>("New_Chapter_Ads_Btn_Teleport");
    if (iconAdsTeleport) iconAdsTeleport->SetActive(rewardBtnTeleport);
    SetGameState(GameState::Pause);
}
void NewChapterPanel::OnClickHome() {
    Interstitial(this, "chapter_btn_home_" + CurrentModeName(), [this] {
        AnalyticFirebase::LogNewChapterHome(CurrentModeName());
        OnHide();
        UIManager::ShowPanel<MenuPanel>(0);
    });
}
// The stored flag picks the path. With it set, the event ("ads") and the teleport wait for the
// granted reward; without it, both happen at once and the event says "no_ads".
void NewChapterPanel::OnClickTeleport() {
    if (rewardBtnTeleport) {
        Rewarded(this, "chapter_btn_tele_" + CurrentModeName(), [this] {
            AnalyticFirebase::LogNewChapterTeleport(CurrentModeName(), "ads");
            Teleport();
        });
    } else {
        AnalyticFirebase::LogNewChapterTeleport(CurrentModeName(), "no_ads");
        Teleport();
    }
}
// Shared end of both teleport paths. It does not set Playing; what follows is left to
// IncreaseCheckpoint.
void NewChapterPanel::Teleport() {
    OnHide();
    if (ControllerGame* g = ControllerGame::Current()) g->IncreaseCheckpoint();
}

// ---- booster offers ----
void JetpackPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnGetIt", &JetpackPanel::btnGetIt).Field("btnLater", &JetpackPanel::btnLater);
}
void JetpackPanel::Awake() {
    BaseUI::Awake();
    Wire(this, btnGetIt, [this] { OnClickGetIt(); });
    Wire(this, btnLater, [this] { OnClickLater(); });
}
void JetpackPanel::SetInfo() { SetGameState(GameState::Pause); }
// Close runs before the booster starts, so the game is already set to Playing when JetpackBooster
// is called. If the HUD or its jetpack is absent the booster is skipped, but the popup still
// closes and the event is still sent.
void JetpackPanel::OnClickGetIt() {
    Rewarded(this, "jetpack_btn_get_it_" + CurrentModeName(), [this] {
        Close();
        if (GamePlayPanel* hud = Hud(); hud && hud->Jetpack) hud->Jetpack->JetpackBooster();
        AnalyticFirebase::LogJetpackGetIt(CurrentCheckPoint(), CurrentModeName());
    });
}
void JetpackPanel::OnClickLater() {
    Interstitial(this, "jetpack_btn_later_" + CurrentModeName(), [this] {
        Close();
        AnalyticFirebase::LogJetpackLater(CurrentCheckPoint(), CurrentModeName());
    });
}
// Used for accepting and declining alike, so the time of the last offer is recorded either way.
// The time is taken on closing, not on showing, so the stay in the popup and the advertisement
// before it do not use up the wait.
void JetpackPanel::Close() {
    OnHide();
    if (ControllerGame* g = ControllerGame::Current()) g->SetTimeShowPopupJetpack(Time::time());
    SetGameState(GameState::Playing);
}

void ShieldPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnGetIt", &ShieldPanel::btnGetIt).Field("btnLater", &ShieldPanel::btnLater);
}
void ShieldPanel::Awake() {
    BaseUI::Awake();
    Wire(this, btnGetIt, [this] { OnClickGetIt(); });
    Wire(this, btnLater, [this] { OnClickLater(); });
}
void ShieldPanel::SetInfo() { SetGameState(GameState::Pause); }
// Same order as the jetpack offer: close and resume first, then start the booster, then report.
void ShieldPanel::OnClickGetIt() {
    Rewarded(this, "shield_btn_get_it_" + CurrentModeName(), [this] {
        Close();
        if (GamePlayPanel* hud = Hud(); hud && hud->Shield) hud->Shield->ShieldBooster();
        AnalyticFirebase::LogShieldGetIt(CurrentCheckPoint(), CurrentModeName());
    });
}
void ShieldPanel::OnClickLater() {
    Interstitial(this, "shield_btn_later_" + CurrentModeName(), [this] {
        Close();
        AnalyticFirebase::LogShieldLater(CurrentCheckPoint(), CurrentModeName());
    });
}
// Records the shield's own time, separate from the jetpack's, so closing one offer does not
// restart the other's wait.
void ShieldPanel::Close() {
    OnHide();
    if (ControllerGame* g = ControllerGame::Current()) g->SetTimeShowPopupShield(Time::time());
    SetGameState(GameState::Playing);
}

// ---- rating ----
void RatePanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnClose", &RatePanel::btnClose).Field("btn13Star", &RatePanel::btn13Star).Field("btn45Star", &RatePanel::btn45Star);
}
void RatePanel::Awake() {
    BaseUI::Awake();
    Wire(this, btnClose, [this] { OnClickClose(); }, false);
    Wire(this, btn13Star, [this] { OnClick13Star(); }, false);
    Wire(this, btn45Star, [this] { OnClick45Star(); }, false);
}
void RatePanel::SetInfo() { SetGameState(GameState::Pause); }
// The placement name has no mode suffix here, unlike in the other popups; the mode goes into the
// analytics event instead. The checkpoint is reported as 0 when there is no gameplay profile.
void RatePanel::OnClickClose() {
    Interstitial(this, "rate_btn_close", [this] {
        Close();
        const UtilityGamePlay* gp = DataManager::GamePlayUtility();
        AnalyticFirebase::LogRateClose(gp ? gp->Profile.CheckPointCurrent() : 0, CurrentModeName());
    });
}
// A low rating marks the player as having rated and returns to the game without opening the store.
// Closing through btnClose leaves IsRated as it was.
void RatePanel::OnClick13Star() {
    if (UtilityRate* rate = DataManager::RateUtility()) rate->Profile.IsRated = true;
    AnalyticFirebase::LogRateStar("1_3", CurrentModeName());
    Close();
}
// A high rating sets the same flag, then also opens the store page. The popup is closed and the
// game set to Playing before the URL is opened, so the popup is no longer waiting when the player
// comes back.
void RatePanel::OnClick45Star() {
    if (UtilityRate* rate = DataManager::RateUtility()) rate->Profile.IsRated = true;
    Close();
    AnalyticFirebase::LogRateStar("4_5", CurrentModeName());
    Platform::OpenURL(StoreUrl());
}
// A typical identifier made of letters, digits, dots and underscores passes through the encoder
// unchanged.
std::string RatePanel::StoreUrl() {
    return "https://play.google.com/store/apps/details?id=" + UrlEncode(Platform::ApplicationIdentifier());
}
// Common exit for the three buttons; without the Playing state the game would stay in the pause
// set by SetInfo.
void RatePanel::Close() {
    OnHide();
    SetGameState(GameState::Playing);
}

VORN_COMPONENT(WinPanel)
VORN_COMPONENT(LosePanel)
VORN_COMPONENT(RevivePanel)
VORN_COMPONENT(CheckPointPanel)
VORN_COMPONENT(NewChapterPanel)
VORN_COMPONENT(JetpackPanel)
VORN_COMPONENT(ShieldPanel)
VORN_COMPONENT(RatePanel)

}  // namespace vorn
