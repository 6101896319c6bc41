// A run end to end, headless on the build's content: start-up to the menu, a mode started
// from its card, the spawn half a unit behind the checkpoint, checkpoints with and without
// popup, dead zones with and without a shield, each teleport type, the analytics it leaves.
#include "game/flow/ControllerGame.h"

#include "game/flow/BoxCheckPoint.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/GameFlowFixture.h"
#include "game/flow/Loading.h"
#include "game/flow/ManagerGame.h"
#include "game/player/ControllerPlayer.h"
#include "game/ui/ChooseMode.h"
#include "game/ui/FlowPopups.h"
#include "game/ui/GamePlayPanel.h"
#include "game/ui/LoadingPanel.h"

namespace vorn {
namespace {

using test::GameFlowTest;

// A panel that doesn't exist counts as not shown, and so does an active panel under an inactive
// parent.
bool ShownInHierarchy(BaseUI* p) { return p && p->gameObject()->activeInHierarchy(); }

// Reads the names from the analytics store in stored order, so it also covers events sent while
// the mode was starting.
std::vector<std::string> EventNames() {
    std::vector<std::string> out;
    for (const auto& e : sdk::AnalyticsSdk::ReadStore()) out.push_back(e.name);
    return out;
}

// The index counts from 0 and must exist on the map that is current at the time of the call.
Vector3 CheckPointSpot(int i) {
    return ControllerMap::Current()->ArrCheckPoint[i]->transform()->position();
}

// Tests built on this start from a real run, so profile, player and map are in the state that a
// click on the card leaves.
class ControllerGameRunTest : public GameFlowTest {
protected:
    // From the menu into mode 0 by its card.
    void StartModeZero() {
        BootToMenu();
        MenuPanel* menu = UIManager::Panel<MenuPanel>();
        ASSERT_GE(menu->listChooseMode.size(), 4u);
        menu->listChooseMode[0]->OnClickChooseMode();
        // The click only begins the start; the player and the map may be used once the state is
        // Playing, so the helper waits for that, up to a limit.
        ASSERT_TRUE(RunUntil([] { return ControllerGame::State() == GameState::Playing; }, 600));
    }
};

TEST_F(ControllerGameRunTest, AModeStartsBehindTheCurtainWithThePlayerHalfAUnitBehindItsFirstCheckpoint) {
    StartModeZero();
    ASSERT_EQ(SceneManager::GetActiveScene()->name(), "M0");
    ASSERT_NE(Player(), nullptr);
    Transform* cp0 = ControllerMap::Current()->ArrCheckPoint[0]->transform();
    // The offset follows the checkpoint's own facing: one at z = 10 that faces +z puts the player
    // at z = 9.5.
    const Vector3 expected = cp0->position() - 0.5f * cp0->forward();
    EXPECT_LT(Vector3::Distance(Player()->transform()->position(), expected), 1e-4f);
    EXPECT_TRUE(ShownInHierarchy(UIManager::Panel<GamePlayPanel>()));
    // The menu music must have stopped by the time play begins.
    EXPECT_FALSE(ManagerAudio::GetMusicIsPlaying("BGMenu"));
    // Spawning sends no checkpoint event; starting the mode sends start_mode.
    const auto names = EventNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "start_mode"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "checkpoint_PLAY_GROUND"), names.end());
}

TEST_F(ControllerGameRunTest, CheckpointsRecordProgressAndFromTheSecondOnOpenAPopupThatPauses) {
    StartModeZero();
    auto& gp = DataManager::GamePlayUtility()->Profile;
    // -1 means that no checkpoint has been reached yet; spawning at checkpoint 0 doesn't count as
    // reaching it.
    EXPECT_EQ(gp.CheckPointCurrent(), -1);

    // Half a unit behind the checkpoint, where the player spawned, nothing was recorded; this spot
    // 1.5 units ahead in z does set it off.
    StandAt(CheckPointSpot(0) + Vector3(0, 0, 1.5f));
    EXPECT_EQ(gp.CheckPointCurrent(), 0);
    EXPECT_TRUE(ControllerMap::Current()->ArrCheckPoint[0]->effectCheckPoint->activeSelf());
    // The first checkpoint records progress and shows its effect, but play goes on without a
    // popup.
    EXPECT_FALSE(ShownInHierarchy(UIManager::Panel<CheckPointPanel>()));
    EXPECT_EQ(ControllerGame::State(), GameState::Playing);

    StandAt(CheckPointSpot(1) + Vector3(0, 0, 1.5f));
    EXPECT_EQ(gp.CheckPointCurrent(), 1);
    // The build's "PopupRate" first shows the rate popup at checkpoint 3: this one is the plain one.
    EXPECT_TRUE(ShownInHierarchy(UIManager::Panel<CheckPointPanel>()));
    EXPECT_EQ(ControllerGame::State(), GameState::Pause);

    // Re-entering a reached checkpoint sends nothing.
    const size_t before = sdk::AnalyticsSdk::Events().size();
    StandAt(CheckPointSpot(0) + Vector3(0, 0, 1.5f));
    EXPECT_EQ(sdk::AnalyticsSdk::Events().size(), before);

    // The analytics store holds the checkpoint events in order with their parameters.
    std::vector<std::pair<std::string, std::string>> seen;
    // The search matches any name with "checkpoint" in it, so the popup event is collected along
    // with the plain ones. A missing parameter becomes an empty text and fails the comparison
    // below.
    for (const auto& e : sdk::AnalyticsSdk::ReadStore())
        if (e.name.find("checkpoint") != std::string::npos)
            seen.emplace_back(e.name, e.Find("checkpoint") ? e.Find("checkpoint")->text : "");
    // Numbers are the checkpoint index plus one, so index 0 is sent as "1". At the second
    // checkpoint the popup event comes before the checkpoint event.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"checkpoint_PLAY_GROUND", "1"}, {"popup_checkpoint_PLAY_GROUND", "2"}, {"checkpoint_PLAY_GROUND", "2"}};
    EXPECT_EQ(seen, want);
}

TEST_F(ControllerGameRunTest, DeadZonesKillUnlessTheShieldHoldsAndTeleportBoxesDoWhatTheirTypeSays) {
    StartModeZero();
    // Only the scene is changed here; mode 0 stays the chosen one, which is why the events below
    // still end in PLAY_GROUND.
    SceneManager::LoadScene("FlowTest");
    Frames(2);
    ASSERT_EQ(SceneManager::GetActiveScene()->name(), "FlowTest");
    // A replay puts a living player into the newly loaded scene; the later ones do the same after
    // each death.
    Game()->ReplayGame(false);
    Frames(1);

    // Shield allowed here: survives while the shield is shown, dies in the first step after.
    auto* cp = PlayerManager::GetPlayer<ControllerPlayer>();
    ASSERT_NE(cp, nullptr);
    cp->ActiveShield(true);
    StandAt(GameObject::Find("DeadZone_Shield")->transform()->position(), 10);
    EXPECT_FALSE(Player()->IsPlayerDie());
    // The player hasn't moved, so the zone must kill someone already standing in it, not only
    // someone who enters.
    cp->ActiveShield(false);
    Frames(2);
    EXPECT_TRUE(Player()->IsPlayerDie());
    const auto& loseBy = sdk::AnalyticsSdk::Events().back();
    EXPECT_EQ(loseBy.name, "lose_by_PLAY_GROUND");
    EXPECT_EQ(loseBy.Find("lose")->text, "spikes_2_cp_1");

    // No shield here, trap number 0: killed with no lose-by event; paused, nothing happens.
    Game()->ReplayGame(false);
    Frames(1);
    // The state is set directly, with no popup involved, so that the zone's own check of the state
    // is what gets tested.
    Game()->GameState = GameState::Pause;
    PlayerManager::GetPlayer<ControllerPlayer>()->ActiveShield(true);
    StandAt(GameObject::Find("DeadZone_Plain")->transform()->position(), 6);
    EXPECT_FALSE(Player()->IsPlayerDie());
    // Play resumes with the player still inside the zone and the shield still on; the death that
    // follows shows that this zone ignores the shield.
    Game()->GameState = GameState::Playing;
    // The count is taken just before the deadly frames, so that the difference holds the events of
    // this death alone.
    const size_t events = sdk::AnalyticsSdk::Events().size();
    Frames(2);
    EXPECT_TRUE(Player()->IsPlayerDie());
    // The death's own loss event only; no lose-by event of a trap.
    ASSERT_EQ(sdk::AnalyticsSdk::Events().size(), events + 1);
    EXPECT_EQ(sdk::AnalyticsSdk::Events().back().name, "lose_checkpoint_PLAY_GROUND");

    // Teleport: paused for the move, then on at the target facing its yaw.
    Game()->ReplayGame(false);
    Frames(1);
    StandAt(GameObject::Find("Tele_Teleport")->transform()->position(), 6);
    const Vector3 target = GameObject::Find("TeleTarget")->transform()->position();
    EXPECT_LT(Vector3::Distance(Player()->transform()->position(), target), 1e-3f);
    // The body faces the target's yaw + 180 (towards the camera).
    EXPECT_NEAR(Player()->main->eulerAngles().y, 270, 1e-3);
    EXPECT_EQ(ControllerGame::State(), GameState::Playing);

    // A box of this type leaves the game running, as the unchanged state shows.
    StandAt(GameObject::Find("Tele_None")->transform()->position(), 6);
    EXPECT_EQ(ControllerGame::State(), GameState::Playing);

    StandAt(GameObject::Find("Tele_NewChapter")->transform()->position(), 6);
    EXPECT_TRUE(ShownInHierarchy(UIManager::Panel<NewChapterPanel>()));
    EXPECT_EQ(ControllerGame::State(), GameState::Pause);

    // The end box does three things that are checked in turn: it shows the win panel, marks mode 0
    // as completed in the profile and sends popup_win last.
    StandAt(GameObject::Find("Tele_EndGame")->transform()->position(), 6);
    EXPECT_TRUE(ShownInHierarchy(UIManager::Panel<WinPanel>()));
    EXPECT_TRUE(DataManager::GamePlayUtility()->Profile.GetModeCompleted(0));
    EXPECT_EQ(sdk::AnalyticsSdk::Events().back().name, "popup_win");
}

TEST_F(ControllerGameRunTest, TwoSpawnsInOneFrameLeaveOneRegisteredPlayer) {
    StartModeZero();
    Transform* cp0 = ControllerMap::Current()->ArrCheckPoint[0]->transform();
    // No frame runs between the two spawns, so the second has to replace a player that was
    // registered only a moment ago.
    GameObject* a = Game()->InitPlayer(cp0, true);
    GameObject* b = Game()->InitPlayer(cp0, true);
    ASSERT_NE(a, b);
    // The registry must be right at once, while the scene's objects are counted only after a
    // frame, when the replaced player has to be gone.
    EXPECT_EQ(PlayerManager::GetPlayers<MovementPlayer>().size(), 1u);
    EXPECT_EQ(Player()->gameObject(), b);
    Frames(1);
    EXPECT_EQ(FindObjectsOfType<MovementPlayer>().size(), 1u);
    // The template is left where it was.
    EXPECT_EQ(Game()->playerPrefab->transform()->position(), Vector3::zero);
}

TEST_F(ControllerGameRunTest, TheJetpackKeyActsOnlyOnALivePlayerWhilePlaying) {
    // The switch is static and outlives the test, so it is turned on here and off again at the
    // end.
    ControllerGame::devShortcuts = true;
    BootToMenu();
    InputInjector::Key(KeyCode::I, true);  // in the menu: no player, nothing happens
    Frames(1);
    InputInjector::Key(KeyCode::I, false);
    UIManager::Panel<MenuPanel>()->listChooseMode[0]->OnClickChooseMode();
    ASSERT_TRUE(RunUntil([] { return ControllerGame::State() == GameState::Playing; }, 600));
    // The key is held for one frame and released for another, so that each call counts as a new
    // press.
    auto press = [&] {
        InputInjector::Key(KeyCode::I, true);
        Frames(1);
        InputInjector::Key(KeyCode::I, false);
        Frames(1);
    };
    Game()->GameState = GameState::Pause;
    press();
    EXPECT_FALSE(Player()->IsJetpack());
    Game()->GameState = GameState::Playing;
    press();
    EXPECT_TRUE(Player()->IsJetpack());
    // The jetpack is stopped before the death, so the last check can only fail if the key started
    // it again.
    Player()->StopJetpack();
    Player()->Die(false);
    press();
    EXPECT_FALSE(Player()->IsJetpack());
    ControllerGame::devShortcuts = false;
}

TEST_F(GameFlowTest, StartUpHooksRunInTheOrderOfTheStartUpSequence) {
    const auto hooks = StartupHooks::InOrder(StartupPhase::AfterSceneLoad);
    std::vector<std::string> names;
    for (const auto* h : hooks) names.push_back(h->name);
    // Gives a hook's position in the run order. An absent name gives names.size(), which the
    // assertion in the loop catches for the earlier name of a pair.
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    const std::vector<std::string> order = {"ManagerAudio.Init", "FirebaseManager.InitFirebaseManager",
                                            "FirebaseTracking.InitFirebaseTracking", "Loading.Init",
                                            "Loading.LoadPrefab", "API.Init", "AppLovinAdsService.InitAppLovin"};
    // Only neighbours in the list are compared, which fixes the whole order and still lets other
    // hooks run in between.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        ASSERT_LT(at(order[i]), static_cast<long>(names.size())) << order[i];
        EXPECT_LT(at(order[i]), at(order[i + 1])) << order[i] << " before " << order[i + 1];
    }
    const auto before = StartupHooks::InOrder(StartupPhase::BeforeSceneLoad);
    std::vector<std::string> early;
    for (const auto* h : before) early.push_back(h->name);
    // Both searches run over the same vector, so comparing their iterators compares positions. The
    // data must be ready before the tick manager, and that before the UI.
    EXPECT_LT(std::find(early.begin(), early.end(), "DataManager"), std::find(early.begin(), early.end(), "TickUpdateManager"));
    EXPECT_LT(std::find(early.begin(), early.end(), "TickUpdateManager"), std::find(early.begin(), early.end(), "UIManager"));
}

TEST_F(GameFlowTest, ThePersistentManagersComeOnceFromTheLoadingTemplates) {
    BootToMenu();
    EXPECT_EQ(FindObjectsOfType<ControllerGame>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<ManagerGame>().size(), 1u);
    // Loading the templates a second time must not leave a second copy of either manager; the
    // count is taken one frame later.
    Loading::LoadPrefab();
    Frames(1);
    EXPECT_EQ(FindObjectsOfType<ControllerGame>().size(), 1u);
    EXPECT_EQ(ManagerGame::Instance()->MapMax(), 4);
    // The profile holds one checkpoint list for each of the four maps, so every map index has its
    // place in it.
    EXPECT_EQ(DataManager::GamePlayUtility()->Profile.ListCheckPointEachMap.size(), 4u);
}

}  // namespace
}  // namespace vorn
