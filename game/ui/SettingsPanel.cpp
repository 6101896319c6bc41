/*
 * Edits the settings profile in place: the switches and the slider write straight to the object
 * Settings() returns, and SetInfo redraws the widgets from it. Awake wires the controls once,
 * while SetInfo pauses the game and adapts the layout to the menu or to play. The handlers for
 * Back, Reset and Home do not act themselves: they hand CloseSettings, ResetGame or BackHome to
 * CheckShowInterSettings, which runs it at once or after an advertisement.
 */
#include "game/ui/SettingsPanel.h"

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
#include "services/API.h"
#include "services/ads/ServiceAds.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"

namespace vorn {

namespace {
// Points into the live profile, so a write through it changes the setting itself. Null when the
// settings utility is absent, which callers have to check.
ProfileSettings* Settings() {
    UtilitySettings* u = DataManager::SettingsUtility();
    return u ? &u->Profile : nullptr;
}
// Does nothing when there is no current game controller.
void SetState(GameState s) {
    if (ControllerGame* g = ControllerGame::Current()) g->GameState = s;
}
// A menu that exists but is hidden does not count: its object must be active along with its
// parents, and the component enabled.
bool MenuShowing() {
    MenuPanel* menu = UIManager::Panel<MenuPanel>();
    return menu && menu->gameObject()->activeInHierarchy() && menu->enabled();
}
const char* OnOff(bool on) { return on ? "true" : "false"; }
std::string Mode() { return ManagerGame::CurrentNameMode(); }
}  // namespace

void SettingsPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnBack", &SettingsPanel::btnBack)
        .Field("btnResetGame", &SettingsPanel::btnResetGame)
        .Field("btnHome", &SettingsPanel::btnHome)
        .Field("rectPanelOnOff", &SettingsPanel::rectPanelOnOff)
        .Field("posPanelOnOff", &SettingsPanel::posPanelOnOff)
        .Field("btnSound", &SettingsPanel::btnSound)
        .Field("imageSound", &SettingsPanel::imageSound)
        .Field("btnMusic", &SettingsPanel::btnMusic)
        .Field("imageMusic", &SettingsPanel::imageMusic)
        .Field("btnVibrate", &SettingsPanel::btnVibrate)
        .Field("imageVibrate", &SettingsPanel::imageVibrate)
        .Field("sliderSensitivity", &SettingsPanel::sliderSensitivity);
}

void SettingsPanel::Awake() {
    BaseUI::Awake();
    // The shrink flag adds the press effect; the three switches are wired without it.
    const auto wire = [this](const Ref<Button>& b, void (SettingsPanel::*handler)(), bool shrink) {
        if (!b) return;
        b->onClick.AddListener(this, [this, handler] { (this->*handler)(); });
        if (shrink) UIUtilities::AddResizeEffect(b.get());
    };
    wire(btnBack, &SettingsPanel::OnClickBtnBack, true);
    wire(btnResetGame, &SettingsPanel::OnClickBtnResetGame, true);
    wire(btnHome, &SettingsPanel::OnClickBtnHome, true);
    wire(btnSound, &SettingsPanel::OnClickBtnSound, false);
    wire(btnMusic, &SettingsPanel::OnClickBtnMusic, false);
    wire(btnVibrate, &SettingsPanel::OnClickBtnVibrate, false);
    // Each switch's image is its button's own.
    if (btnSound && !imageSound) imageSound = btnSound->GetComponent<Image>();
    if (btnMusic && !imageMusic) imageMusic = btnMusic->GetComponent<Image>();
    if (btnVibrate && !imageVibrate) imageVibrate = btnVibrate->GetComponent<Image>();
    // Comes last because it uses the image references filled in just above.
    InitSettings();
}

// The slider's listener is added here, once from Awake, and not in SetInfo, where every show would
// stack up another. Without a profile the slider starts at 0.5 and all three switches look on.
void SettingsPanel::InitSettings() {
    const ProfileSettings* s = Settings();
    if (sliderSensitivity) {
        sliderSensitivity->SetValueWithoutNotify(s ? s->Sensivity : 0.5f);
        sliderSensitivity->onValueChanged.AddListener(this, [this](float v) { OnChangeSliderSmooth(v); });
    }
    SetImageBtn(imageSound.get(), btnSound.get(), s ? s->Sound : true);
    SetImageBtn(imageMusic.get(), btnMusic.get(), s ? s->Music : true);
    SetImageBtn(imageVibrate.get(), btnVibrate.get(), s ? s->Vibrate : true);
}

void SettingsPanel::SetImageBtn(Image*, Button* button, bool isOn) {
    if (!button) return;
    Transform* t = button->transform();
    // Each child is checked separately, so a button with one child or none is handled too.
    if (t->childCount() > 0) t->GetChild(0)->gameObject()->SetActive(!isOn);
    if (t->childCount() > 1) t->GetChild(1)->gameObject()->SetActive(isOn);
}

void SettingsPanel::SetInfo() {
    SetState(GameState::Pause);
    // Decided at the moment of showing and kept, so the layout and OpenedFromMenu agree for as
    // long as the popup is open.
    fromMenu_ = MenuShowing();
    if (btnHome) btnHome->gameObject()->SetActive(!fromMenu_);
    if (btnResetGame) btnResetGame->gameObject()->SetActive(!fromMenu_);
    if (rectPanelOnOff) rectPanelOnOff->SetAnchoredPosition(fromMenu_ ? posPanelOnOff : Vector2(0, 0));
    // The stored values may have changed elsewhere (a reset profile): show them.
    if (const ProfileSettings* s = Settings()) {
        // Set without notifying, so that displaying the stored value does not run
        // OnChangeSliderSmooth and write to the profile.
        if (sliderSensitivity) sliderSensitivity->SetValueWithoutNotify(s->Sensivity);
        SetImageBtn(imageSound.get(), btnSound.get(), s->Sound);
        SetImageBtn(imageMusic.get(), btnMusic.get(), s->Music);
        SetImageBtn(imageVibrate.get(), btnVibrate.get(), s->Vibrate);
    }
}

void SettingsPanel::OnChangeSliderSmooth(float value) {
    if (ProfileSettings* s = Settings()) s->Sensivity = value;
}

void SettingsPanel::OnClickBtnSound() {
    ProfileSettings* s = Settings();
    if (!s) return;
    // This is the state after the click: if Sound was true, on is false, so playing sounds are
    // stopped, false is stored and the button shows child 0.
    const bool on = !s->Sound;
    AnalyticFirebase::LogSettingSound(OnOff(on));
    if (!on) ManagerAudio::StopAllSounds();
    s->Sound = on;
    SetImageBtn(imageSound.get(), btnSound.get(), on);
    // Silent while sound is off: heard only when it was just turned on.
    ManagerAudio::AudioClickBtn();
}

void SettingsPanel::OnClickBtnMusic() {
    ManagerAudio::AudioClickBtn();
    ProfileSettings* s = Settings();
    if (!s) return;
    const bool on = !s->Music;
    AnalyticFirebase::LogSettingMusic(OnOff(on));
    s->Music = on;
    // Turning music on has to start a track as well: the menu's own while the menu is showing,
    // otherwise the one of the current mode.
    if (on)
        ManagerAudio::PlayMusic(MenuShowing() ? "BGMenu" : ManagerGame::CurrentMusic());
    else
        ManagerAudio::StopAllMusic();
    SetImageBtn(imageMusic.get(), btnMusic.get(), on);
}

// Nothing has to be started or stopped here, unlike for sound and music: storing the flag and
// redrawing the button complete the switch.
void SettingsPanel::OnClickBtnVibrate() {
    ManagerAudio::AudioClickBtn();
    ProfileSettings* s = Settings();
    if (!s) return;
    const bool on = !s->Vibrate;
    AnalyticFirebase::LogSettingVibrate(OnOff(on));
    s->Vibrate = on;
    SetImageBtn(imageVibrate.get(), btnVibrate.get(), on);
}

// The action runs exactly once on the direct path. If either service is missing or the remote
// switch is off, it runs before this call returns; otherwise it waits for the advertisement's
// callback.
void SettingsPanel::CheckShowInterSettings(const std::string& location, std::function<void()> action) {
    auto* rc = API::Get<ServiceRemoteConfig>();
    ServiceAds* ads = API::Get<ServiceAds>();
    if (rc && ads && rc->GetValue<bool>("Show_Inter_Settings")) {
        // The popup may be gone by the time the advertisement ends.
        Ref<SettingsPanel> self(this);
        // The action is moved into the callback because the parameter ends with this call. The
        // actions passed in hold a plain this, hence the test of self before running one.
        ads->ShowInterstitial(location, [self, action = std::move(action)] {
            if (self && action) action();
        });
        // Leaves here so that the action is not also run directly below.
        return;
    }
    if (action) action();
}

void SettingsPanel::OnClickBtnBack() {
    ManagerAudio::AudioClickBtn();
    // The mode name is appended to the location, so each mode reports its own placement.
    CheckShowInterSettings("settings_btn_close_" + Mode(), [this] { CloseSettings(); });
}

// Undoes the pause that SetInfo set.
void SettingsPanel::CloseSettings() {
    OnHide();
    SetState(GameState::Playing);
}

void SettingsPanel::OnClickBtnResetGame() {
    ManagerAudio::AudioClickBtn();
    CheckShowInterSettings("settings_btn_reset_game_" + Mode(), [this] { ResetGame(); });
}

void SettingsPanel::ResetGame() {
    // Logged before the reset, so the event carries the checkpoint the player had reached.
    AnalyticFirebase::LogResetGame(ControllerMap::CurrentCheckPoint(), Mode());
    if (ControllerGame* g = ControllerGame::Current()) g->ResetGame();
}

void SettingsPanel::OnClickBtnHome() {
    // Everything is stopped before the click is played; the other way round the click would be cut
    // off too.
    ManagerAudio::StopAll();
    ManagerAudio::AudioClickBtn();
    CheckShowInterSettings("settings_btn_home_" + Mode(), [this] { BackHome(); });
}

// The checkpoint is read first, while the map is still the current one. The HUD and this popup are
// then hidden before the menu is shown.
void SettingsPanel::BackHome() {
    AnalyticFirebase::LogSettingsHome(ControllerMap::CurrentCheckPoint(), Mode());
    UIManager::HidePanel<GamePlayPanel>();
    OnHide();
    UIManager::ShowPanel<MenuPanel>(0);
}

VORN_COMPONENT(SettingsPanel)

}  // namespace vorn
