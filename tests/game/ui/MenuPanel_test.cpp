// The menu on the build's content, headless: cards made from the catalogue at the first show,
// the coming-soon card, progress texts, starting a mode by a finger, by number keys and by
// Tab / Return, the coin animation, and the shop and wheel buttons.
#include "game/ui/MenuPanel.h"

#include "game/flow/GameFlowFixture.h"
#include "framework/ui/UIProgress.h"
#include "game/flow/ManagerGame.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/MenuUiFixture.h"

namespace vorn {
namespace {

// Every test starts from a booted menu, sends injected touches and keys, then reads the outcome
// from the panel, the saved profile and the active scene. Tap and Press hand the input helpers a
// lambda that runs frames, so each press and release is followed by game updates. Most expected
// values come from ManagerGame's catalogue, so they follow the content rather than a copied list.
// A test that writes the profile directly has to call UpdateMode, ShowPanel or OnChangedTextCoin
// before it reads a label.
bool SelfShown(BaseUI* p) { return p && p->gameObject()->activeSelf(); }

// The menu pointer is fetched again after each boot, and a null one fails SetUp fatally. The test
// body is then not run, so the tests use the pointer unchecked.
class MenuTest : public test::GameFlowTest {
protected:
    void SetUp() override {
        BootToMenu();
        menu = UIManager::Panel<MenuPanel>();
        ASSERT_NE(menu, nullptr);
    }
    // The touch goes to a screen point, not to the control itself. The null assertion leaves only
    // this helper, and the calling test carries on.
    void Tap(Component* c) {
        ASSERT_NE(c, nullptr);
        test::TapAt(test::CentreOf(c), [this](int n) { Frames(n); });
    }
    void Press(KeyCode k, bool shift = false) {
        test::PressKey(k, [this](int n) { Frames(n); }, shift);
    }
    static ProfileGamePlay& Play() { return DataManager::GamePlayUtility()->Profile; }
    static const ModeData& Data(int id) { return *ManagerGame::Instance()->ListModeData[id]; }
    // A card's idMode is its index in the catalogue, which is where the coming-soon flag lives.
    // Gives null when no mode carries the flag; the panel's list keeps ownership of the card.
    ChooseMode* SoonCard() const {
        for (const auto& c : menu->listChooseMode)
            if (Data(c->idMode).IsComingSoon) return c.get();
        return nullptr;
    }
    // Both conditions are needed: the state alone does not tell which mode is running. Mode 2, for
    // example, is started once the state is Playing in scene "M2".
    bool Started(int mode) {
        return RunUntil([&] { return ControllerGame::State() == GameState::Playing && SceneManager::GetActiveScene()->name() == "M" + std::to_string(mode); },
                        600);
    }
    MenuPanel* menu = nullptr;
};

TEST_F(MenuTest, OneCardPerCatalogueModeNamedAndInOrderMadeOnce) {
    const int modes = ManagerGame::Instance()->MapMax();
    // Fatal, because the loop below indexes the list by mode number.
    ASSERT_EQ(static_cast<int>(menu->listChooseMode.size()), modes);
    for (int i = 0; i < modes; ++i) {
        ChooseMode* card = menu->listChooseMode[i].get();
        EXPECT_EQ(card->idMode, i);
        EXPECT_EQ(card->txtMode->text.str(), UIUtilities::ToTitleCaseWithUnderscore(Data(i).NameMode));
        EXPECT_EQ(card->imageMode->sprite.get(), Data(i).SpriteMode.get());
    }
    // One literal name, since the loop runs the expected text through the same title-case function
    // and could not notice if that function changed.
    EXPECT_EQ(menu->listChooseMode[0]->txtMode->text.str(), "Play Ground");
    // SelfShown again, the menu keeps its cards.
    UIManager::HidePanel<MenuPanel>();
    UIManager::ShowPanel<MenuPanel>(0);
    Frames(2);
    EXPECT_EQ(static_cast<int>(menu->listChooseMode.size()), modes);
    // With 4 modes this is 5 children; building the cards a second time would leave 9.
    EXPECT_EQ(menu->content->childCount(), modes + 1) << "the template and one copy per mode";
}

TEST_F(MenuTest, AComingSoonCardShowsItsBadgeIsGreyAndCannotBeChosen) {
    ChooseMode* soon = SoonCard();
    ASSERT_NE(soon, nullptr) << "the catalogue holds a coming-soon mode";
    EXPECT_TRUE(soon->comingSoon->activeSelf());
    EXPECT_FALSE(soon->bgPlayer->activeSelf());
    EXPECT_FALSE(soon->txtOnline->gameObject()->activeSelf());
    EXPECT_FALSE(soon->btnChoose->interactable);
    EXPECT_LT(soon->imageBGMode->color.r, 0.7f) << "greyed";
    ChooseMode* ready = menu->listChooseMode[0].get();
    EXPECT_FALSE(ready->comingSoon->activeSelf());
    EXPECT_TRUE(ready->bgPlayer->activeSelf());
    const std::string online = ready->txtOnline->text.str();
    // The number is read up to the space, so "612 Online" gives 612.
    const int count = std::stoi(online);
    EXPECT_GE(count, 500);
    EXPECT_LE(count, 999);
    EXPECT_EQ(online.substr(online.size() - 7), " Online");
    // A finger and its number key both leave the menu where it is.
    Tap(soon);
    // Ids count from 0 and the keys from 1, so a mode with id 3 is pressed with the 4 key.
    Press(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + soon->idMode));
    // Time for a wrongly started mode to show itself before the checks that nothing changed.
    Frames(10);
    EXPECT_TRUE(MenuShown());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Menu");
}

TEST_F(MenuTest, ProgressIsTheReachedCheckpointClampedToTheModesCount) {
    const int total = Data(0).Checkpoint;
    // With a total of 20, a stored 32 reads "20/20" and a stored -1, meaning no checkpoint
    // reached, reads "0/20".
    const struct {
        int stored;
        int shown;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {total, total}, {total + 12, total}};
    for (const auto& c : cases) {
        Play().ListCheckPointEachMap[0] = c.stored;
        // The profile was written behind the panel's back, so the labels must be rebuilt before
        // they are read.
        menu->UpdateMode();
        EXPECT_EQ(menu->listChooseMode[0]->txtProgressCheckpoint->text.str(),
                  std::to_string(c.shown) + "/" + std::to_string(total))
            << c.stored;
    }
}

TEST_F(MenuTest, ACompletedModeChosenAgainStartsFromItsFirstCheckpoint) {
    // Progress is left one short of the total and the mode marked completed, so both values have
    // to change for the checks after the start to pass.
    Play().ListCheckPointEachMap[0] = Data(0).Checkpoint - 1;
    Play().ListModeCompleted[0] = true;
    Tap(menu->listChooseMode[0].get());
    ASSERT_TRUE(Started(0));
    EXPECT_FALSE(Play().GetModeCompleted(0));
    EXPECT_EQ(Play().CheckPointInMode(0), -1);
    EXPECT_FALSE(MenuShown());
}

TEST_F(MenuTest, ANumberKeyStartsTheModeOfThatPlace) {
    Press(KeyCode::Alpha2);
    EXPECT_TRUE(Started(1));
}

TEST_F(MenuTest, ReturnStartsTheCurrentModeAndTabMovesTheFocusFirst) {
    Play().Map = 2;
    // Shown again so that the panel takes the changed Map as its current mode.
    UIManager::ShowPanel<MenuPanel>(0);
    Frames(2);
    EXPECT_FALSE(menu->keyFocus->highlight->gameObject()->activeSelf()) << "no highlight before a key is used";
    // Tab then Shift+Tab comes back to the current mode's card.
    Press(KeyCode::Tab);
    EXPECT_TRUE(menu->keyFocus->highlight->gameObject()->activeSelf());
    // Without this check the return by Shift+Tab would also pass if neither key moved the focus.
    EXPECT_NE(menu->keyFocus->Focused(), menu->listChooseMode[2]->btnChoose.get());
    Press(KeyCode::Tab, true);
    EXPECT_EQ(menu->keyFocus->Focused(), menu->listChooseMode[2]->btnChoose.get());
    Press(KeyCode::Return);
    EXPECT_TRUE(Started(2));
}

TEST_F(MenuTest, TheKeyboardReachesTheButtonsAfterTheCardsSkippingTheComingSoonOne) {
    std::vector<Selectable*> seen;
    // One press per focus item makes a full round. A count of exactly 1 below means the button was
    // reached and not visited twice.
    for (size_t i = 0; i < menu->keyFocus->items.size(); ++i) {
        Press(KeyCode::RightArrow);
        seen.push_back(menu->keyFocus->Focused());
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), menu->btnSettings.get()), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), menu->btnShop.get()), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), menu->btnLuckyWheel.get()), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), SoonCard()->btnChoose.get()), 0);
    // Return on the settings button opens the settings.
    menu->keyFocus->Focus(menu->btnSettings.get());
    Press(KeyCode::Return);
    EXPECT_TRUE(SelfShown(UIManager::Panel<SettingsPanel>()));
}

TEST_F(MenuTest, TheCoinLabelCountsToTheProfilesCoinsInHalfASecond) {
    DataManager::CoinUtility()->Profile.Coin = 400;
    menu->OnChangedTextCoin();
    // 15 frames must fall inside the count and the 45 in total past its end, so these waits depend
    // on the frame length. The strict bounds fail both a label that jumps to 400 and one that has
    // not moved.
    Frames(15);
    const int mid = std::stoi(menu->textCoin->text.str());
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 400);
    Frames(30);
    EXPECT_EQ(menu->textCoin->text.str(), "400");
}

TEST_F(MenuTest, ShopAndWheelButtonsOpenTheirPanelsOrSayTheyAreMissing) {
    // Created before the taps, so that an error logged by a button is caught.
    LogCapture cap;
    const struct {
        Button* button;
        const char* panel;
    } cases[] = {{menu->btnShop.get(), "ShopPanel"}, {menu->btnLuckyWheel.get(), "LuckyWheelPanel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        // Asked before the tap, because it decides which outcome is right: the panel opens, or an
        // error is logged and the menu stays.
        const bool exists = UIManager::HasPanel(c.panel);
        Tap(c.button);
        if (exists) {
            auto it = UIManager::Panels.find(c.panel);
            ASSERT_NE(it, UIManager::Panels.end());
            EXPECT_TRUE(SelfShown(it->second.get()));
            // Uncovers the menu again for the next button's tap.
            it->second->OnHide();
        } else {
            EXPECT_TRUE(cap.Contains(LogLevel::Error, std::string("the ") + c.panel + " panel does not exist"));
            EXPECT_TRUE(MenuShown());
        }
    }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST_F(MenuTest, KeysGoToTheSettingsOverTheMenuNotToTheMenuBelow) {
    Tap(menu->btnSettings.get());
    auto* settings = UIManager::Panel<SettingsPanel>();
    ASSERT_TRUE(SelfShown(settings));
    // Copied before the key press. A changed value afterwards proves that Return reached the
    // popup, while the unchanged scene proves that the menu did not take it as well.
    const bool sound = DataManager::SettingsUtility()->Profile.Sound;
    Press(KeyCode::Return);  // the settings' first switch, not the current mode's card
    Press(KeyCode::Alpha1);  // number keys belong to the menu alone
    Frames(10);
    EXPECT_NE(DataManager::SettingsUtility()->Profile.Sound, sound);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Menu");
    EXPECT_TRUE(SelfShown(settings));
}

}  // namespace
}  // namespace vorn
