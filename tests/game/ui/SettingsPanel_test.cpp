// The settings popup pressed as a player presses it: from the HUD's button or Escape in play,
// from the menu's button; switches, slider, Back / Reset / Home with and without the
// interstitial step.
#include "game/ui/SettingsPanel.h"

#include "game/flow/ControllerMap.h"
#include "game/flow/GameFlowFixture.h"
#include "game/flow/ManagerGame.h"
#include "game/player/PlayerFixture.h"
#include "game/ui/MenuUiFixture.h"
#include "sdk/analytics/AnalyticsSdk.h"

namespace vorn {
namespace {

using test::PlayerTest;

bool Shown(BaseUI* p) { return p && p->gameObject()->activeSelf(); }
// Reads the child's own active flag, so the answer does not depend on whether the popup around it
// is shown.
bool ChildOn(Button* b, int i) { return b->transform()->GetChild(i)->gameObject()->activeSelf(); }
// A name matches when it starts with the prefix, whatever follows. With 7 events recorded earlier,
// passing 7 looks only at later ones; if none came, the answer is false.
bool Logged(const std::string& prefix, size_t from) {
    const auto& events = sdk::AnalyticsSdk::Events();
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].name.rfind(prefix, 0) == 0) return true;
    return false;
}

class SettingsInPlayTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ads_ = std::make_shared<test::MenuAds>();
        ServiceAds::Register(ads_);
        remote_ = std::make_shared<test::SettingsRemote>();
        ServiceRemoteConfig::Register(remote_);
    }
    // The remote service is registered globally, so it is dropped here to keep this test's switch
    // out of the next one.
    void TearDown() override { ServiceRemoteConfig::ResetState(); }
    void Tap(Component* c) {
        ASSERT_NE(c, nullptr);
        test::TapAt(test::CentreOf(c), [this](int n) { Frames(n); });
    }
    void Press(KeyCode k) {
        test::PressKey(k, [this](int n) { Frames(n); });
    }
    // Works only while the HUD is up, since the tap lands on its button. The panel is returned
    // whether or not it opened, which is why tests that depend on it check Shown first.
    SettingsPanel* Open() {
        Tap(Hud()->btnSettings.get());
        return UIManager::Panel<SettingsPanel>();
    }
    static std::string Mode() { return ManagerGame::CurrentNameMode(); }
    // A reference into the live profile: writing through it changes the value at once, without a
    // save.
    static ProfileSettings& Saved() { return DataManager::SettingsUtility()->Profile; }
    std::shared_ptr<test::MenuAds> ads_;
    std::shared_ptr<test::SettingsRemote> remote_;
};

TEST_F(SettingsInPlayTest, TheHudButtonOpensItPausedWithHomeAndResetAndBackResumes) {
    SettingsPanel* s = Open();
    ASSERT_TRUE(Shown(s));
    EXPECT_EQ(Game()->GameState, GameState::Pause);
    EXPECT_FALSE(s->OpenedFromMenu());
    EXPECT_TRUE(s->btnHome->gameObject()->activeSelf());
    EXPECT_TRUE(s->btnResetGame->gameObject()->activeSelf());
    // In play the switches sit at the origin; opened from the menu they sit at posPanelOnOff
    // instead.
    EXPECT_EQ(s->rectPanelOnOff->anchoredPosition(), Vector2(0, 0));
    Tap(s->btnBack.get());
    EXPECT_FALSE(Shown(s));
    EXPECT_EQ(Game()->GameState, GameState::Playing);
    EXPECT_TRUE(ads_->interstitials.empty()) << "the remote switch is off";
}

TEST_F(SettingsInPlayTest, EscapeOpensTheSettingsInPlayAndEscapeInTheSettingsIsBack) {
    Press(KeyCode::Escape);
    auto* s = UIManager::Panel<SettingsPanel>();
    ASSERT_TRUE(Shown(s));
    EXPECT_EQ(Game()->GameState, GameState::Pause);
    Press(KeyCode::Escape);
    // The same key opens the popup from the HUD, so this also fails if the HUD takes the press
    // that closed it.
    EXPECT_FALSE(Shown(s));
    EXPECT_EQ(Game()->GameState, GameState::Playing);
    // And again: the second Escape did not open it anew behind its own back.
    Frames(3);
    EXPECT_FALSE(Shown(s));
    Press(KeyCode::Escape);
    EXPECT_TRUE(Shown(s));
}

TEST_F(SettingsInPlayTest, BackResetAndHomeActAtOnceOrOnlyAfterTheInterstitial) {
    struct Case {
        const char* button;
        const char* placement;
        bool inter;
    } cases[] = {{"Back", "settings_btn_close_", false}, {"Back", "settings_btn_close_", true},
                 {"Home", "settings_btn_home_", false},  {"Home", "settings_btn_home_", true},
                 {"Reset", "settings_btn_reset_game_", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.inter ? " with" : " without") + " the interstitial");
        // Each case starts in play with the HUD up.
        UIManager::ShowPanel<GamePlayPanel>(0);
        // The case before may have ended away from play, as Home does, so the state is set back by
        // hand.
        Game()->GameState = GameState::Playing;
        Frames(1);
        remote_->interSettings = c.inter;
        ads_->showInterstitial = c.inter;
        ads_->interstitials.clear();
        // Events from earlier cases stay in the list; only those after this count may satisfy
        // Logged.
        const size_t seen = sdk::AnalyticsSdk::Events().size();
        SettingsPanel* s = Open();
        ASSERT_TRUE(Shown(s));
        // Read before the button acts, because the placement must carry the mode that was running
        // when it was pressed.
        const std::string mode = Mode();
        Button* b = std::string(c.button) == "Back" ? s->btnBack.get() : std::string(c.button) == "Home" ? s->btnHome.get() : s->btnResetGame.get();
        Tap(b);
        if (c.inter) {
            ASSERT_EQ(ads_->interstitials.size(), 1u);
            EXPECT_EQ(ads_->interstitials[0], c.placement + mode);
            EXPECT_TRUE(Shown(s)) << "nothing happens before the interstitial ends";
            EXPECT_EQ(Game()->GameState, GameState::Pause);
            // Runs the held callback, which is the step that lets the button do its work.
            ads_->CloseInterstitial();
            Frames(1);
        } else {
            EXPECT_TRUE(ads_->interstitials.empty());
        }
        EXPECT_FALSE(Shown(s));
        const std::string which = c.button;
        if (which == "Back") {
            EXPECT_EQ(Game()->GameState, GameState::Playing);
        }
        if (which == "Home") {
            EXPECT_TRUE(Shown(UIManager::Panel<MenuPanel>()));
            EXPECT_FALSE(Shown(UIManager::Panel<GamePlayPanel>()));
            EXPECT_TRUE(Logged("settings_home_", seen));
            // Home leaves the menu up, and it would cover the HUD button that the next case taps.
            UIManager::HidePanel<MenuPanel>();
        }
        if (which == "Reset") {
            EXPECT_TRUE(Logged("settings_reset_game_", seen));
        }
    }
}

TEST_F(SettingsInPlayTest, EachSwitchFlipsItsStoredValueAndItsLook) {
    SettingsPanel* s = Open();
    struct Case {
        Button* button;
        // A pointer to member lets one loop check three different profile fields.
        bool ProfileSettings::*value;
    } cases[] = {{s->btnSound.get(), &ProfileSettings::Sound},
                 {s->btnMusic.get(), &ProfileSettings::Music},
                 {s->btnVibrate.get(), &ProfileSettings::Vibrate}};
    for (const auto& c : cases) {
        ASSERT_NE(c.button, nullptr);
        // Two presses cover both directions and leave the value as it was found. Starting from on,
        // the first press must show child 0 and hide child 1, and the second the reverse.
        for (int press = 0; press < 2; ++press) {
            const bool before = Saved().*c.value;
            Tap(c.button);
            EXPECT_EQ(Saved().*c.value, !before);
            EXPECT_EQ(ChildOn(c.button, 1), !before) << "child 1 is the on look";
            EXPECT_EQ(ChildOn(c.button, 0), before) << "child 0 is the off look";
        }
    }
    EXPECT_TRUE(Shown(s)) << "the switches keep the popup open";
}

TEST_F(SettingsInPlayTest, TurningSoundOffIsSilentAndTurningItOnClicks) {
    SettingsPanel* s = Open();
    // The test needs sound on at the start, or the first tap would turn it on and the two
    // expectations would swap.
    ASSERT_TRUE(Saved().Sound);
    Tap(s->btnSound.get());
    ASSERT_FALSE(Saved().Sound);
    // The press that turns sound off must not be heard itself, so the new value has to apply
    // before the click would play.
    EXPECT_FALSE(ManagerAudio::GetSoundIsPlaying("ClickButton"));
    Tap(s->btnSound.get());
    ASSERT_TRUE(Saved().Sound);
    EXPECT_TRUE(ManagerAudio::GetSoundIsPlaying("ClickButton"));
}

TEST_F(SettingsInPlayTest, MusicBackOnInPlayIsThePlayTuneAndOffStopsIt) {
    SettingsPanel* s = Open();
    Tap(s->btnMusic.get());
    EXPECT_FALSE(ManagerAudio::GetMusicIsPlaying("BGIngame"));
    Tap(s->btnMusic.get());
    EXPECT_TRUE(ManagerAudio::GetMusicIsPlaying("BGIngame"));
    // The same switch brings back the menu tune when the popup was opened from the menu, so the
    // wrong tune is ruled out too.
    EXPECT_FALSE(ManagerAudio::GetMusicIsPlaying("BGMenu"));
}

TEST_F(SettingsInPlayTest, TheSliderStoresTheSensitivityAndEverythingSurvivesASave) {
    SettingsPanel* s = Open();
    Slider* slider = s->sliderSensitivity.get();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->value(), Saved().Sensivity) << "the slider starts at the stored value";
    // Corners 0 and 2 are opposite ones, so their x values are the ends of the slider and their y
    // values average to its middle.
    Vector3 k[4];
    slider->GetComponent<RectTransform>()->GetWorldCorners(k);
    // Just inside the right end: a slider from x 100 to 300 is touched at 298. The tolerance
    // allows for the value not being exactly the maximum.
    test::TapAt(Vector2(k[0].x + (k[2].x - k[0].x) * 0.99f, (k[0].y + k[2].y) / 2), [this](int n) { Frames(n); });
    EXPECT_NEAR(Saved().Sensivity, slider->maxValue, 0.02f);
    // One unit inside the left edge, so that the touch still lands on the slider.
    test::TapAt(Vector2(k[0].x + 1, (k[0].y + k[2].y) / 2), [this](int n) { Frames(n); });
    EXPECT_NEAR(Saved().Sensivity, slider->minValue, 0.02f);
    Tap(s->btnVibrate.get());
    // Kept as a plain copy, since the profile is loaded again below and must come back with this
    // value.
    const float stored = Saved().Sensivity;
    DataManager::SettingsUtility()->Save();
    DataManager::OnInit();
    EXPECT_FLOAT_EQ(Saved().Sensivity, stored);
    EXPECT_FALSE(Saved().Vibrate);
    // Shown again, the popup reads the stored values.
    Tap(s->btnBack.get());
    // Changed while the popup is closed, so the switch can look right only if opening reads the
    // profile again.
    Saved().Vibrate = true;
    s = Open();
    EXPECT_TRUE(ChildOn(s->btnVibrate.get(), 1));
}

TEST_F(SettingsInPlayTest, TabReachesEverySwitchAndReturnPressesIt) {
    SettingsPanel* s = Open();
    ASSERT_TRUE(Saved().Sound);
    // The focus starts on the first item, the sound switch.
    Press(KeyCode::Return);
    EXPECT_FALSE(Saved().Sound);
    Press(KeyCode::Tab);
    Press(KeyCode::Return);
    EXPECT_FALSE(Saved().Music);
    Press(KeyCode::Tab);
    // The first Tab passes the vibrate switch and this one reaches the slider.
    Press(KeyCode::Tab);  // the slider: Left / Right move it
    // The stored sensitivity must start below the maximum, or the step to the right could not
    // raise it.
    const float before = s->sliderSensitivity->value();
    Press(KeyCode::RightArrow);
    EXPECT_GT(s->sliderSensitivity->value(), before);
    EXPECT_FLOAT_EQ(Saved().Sensivity, s->sliderSensitivity->value());
}

class SettingsFromMenuTest : public test::GameFlowTest {};

TEST_F(SettingsFromMenuTest, FromTheMenuHomeAndResetAreHiddenAndTheSwitchesSitLower) {
    BootToMenu();
    MenuPanel* menu = UIManager::Panel<MenuPanel>();
    test::TapAt(test::CentreOf(menu->btnSettings.get()), [this](int n) { Frames(n); });
    auto* s = UIManager::Panel<SettingsPanel>();
    ASSERT_TRUE(Shown(s));
    EXPECT_TRUE(s->OpenedFromMenu());
    EXPECT_FALSE(s->btnHome->gameObject()->activeSelf());
    EXPECT_FALSE(s->btnResetGame->gameObject()->activeSelf());
    EXPECT_EQ(s->rectPanelOnOff->anchoredPosition(), s->posPanelOnOff);
    // Music turned back on over the menu is the menu tune.
    test::TapAt(test::CentreOf(s->btnMusic.get()), [this](int n) { Frames(n); });
    // The first tap switched the music off and this one switches it on, which holds only if music
    // was on at the start.
    test::TapAt(test::CentreOf(s->btnMusic.get()), [this](int n) { Frames(n); });
    EXPECT_TRUE(ManagerAudio::GetMusicIsPlaying("BGMenu"));
    // Escape is Back; a second Escape opens the settings again from the menu.
    test::PressKey(KeyCode::Escape, [this](int n) { Frames(n); });
    EXPECT_FALSE(Shown(s));
    // Closing the popup must leave the menu shown, or the next Escape would have no menu to open
    // the settings from.
    EXPECT_TRUE(MenuShown());
    test::PressKey(KeyCode::Escape, [this](int n) { Frames(n); });
    EXPECT_TRUE(Shown(s));
}

}  // namespace
}  // namespace vorn
