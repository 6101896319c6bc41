// The HUD in play at 1920x1080: the player demo course with the HUD over it, read back after
// a short run, then the revive offer over it. VORN_SCREEN_SHOTS=folder keeps them as PNGs
// (docs/hud-in-play.png, docs/popup-revive.png).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/Window.h"
#include "framework/ui/UIManager.h"
#include "game/flow/DataManager.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"
#include "game/ui/FlowPopups.h"
#include "game/ui/GamePlayPanel.h"
#include "services/API.h"
#include "support/EngineFixture.h"
#include "tests/window/ShotWindow.h"

namespace vorn {
namespace {

// Plays the demo course with a held key, then captures the HUD and, after opening the revive
// panel, the popup over it. Drawing is a system in the runtime's own Render phase, switched by a
// flag, so the frames between captures simulate without the cost of rendering. Each capture runs
// one game frame of its own, reads the pixels back and writes a PNG, to a temporary folder unless
// the environment names another.
TEST(HudShotWindowTest, TheHudDrawsOverThePlayAt1080p) {
    const int w = 1920, h = 1080;
    test::ShotWindow shot;
    if (std::string why; !shot.Open(w, h, &why)) GTEST_SKIP() << why;
    GlRenderer& renderer = shot.renderer;
    test::TempDir data;
    const char* keep = std::getenv("VORN_SCREEN_SHOTS");
    const std::string folder = keep ? keep : data.path();
    Application::SetPersistentDataPath(data.path());
    PlayerPrefs::Open(data.path() + "/prefs.db");
    API::SetInitBlockSeconds(0);
    {
        Runtime rt;
        bool draw = false;
        // The lambda holds draw by reference, so flipping the local flag takes effect on the next
        // frame.
        rt.AddSystem(FramePhase::Render, 0, [&] {
            if (draw) renderer.Render(RenderWorld::Get(), w, h);
        });
        ASSERT_TRUE(rt.Boot("PlayerDemo"));
        rt.RunFrames(10, 1.0 / 60);
        ASSERT_NE(PlayerManager::GetPlayer<MovementPlayer>(), nullptr);
        if (UtilityCoin* coins = DataManager::CoinUtility()) coins->Profile.Coin = 125;
        GamePlayPanel* hud = UIManager::Panel<GamePlayPanel>();
        ASSERT_NE(hud, nullptr);
        // The balance was written straight into the profile, so the label is refreshed by hand;
        // the check for "125" further down reads that label.
        hud->OnChangedTextCoin();
        // The key stays down for 75 frames, 1.25 s of game time, until the matching release.
        InputInjector::Key(KeyCode::W, true);
        rt.RunFrames(75, 1.0 / 60);
        InputInjector::Key(KeyCode::W, false);
        EXPECT_EQ(hud->textCoin->text, "125");
        // Advances the game as well as capturing it: the HUD picture is frame 86 (10 + 75 + 1) and
        // the popup picture frame 89, after two more undrawn frames.
        auto shoot = [&](const std::string& name) {
            draw = true;
            rt.Frame(1.0 / 60);
            draw = false;
            std::vector<uint8_t> px;
            ASSERT_TRUE(renderer.ReadPixels(w, h, px));
            ASSERT_TRUE(GlRenderer::WritePng(folder + "/" + name, w, h, px));
        };
        shoot("hud-in-play.png");
        ASSERT_NE(UIManager::ShowPanel<RevivePanel>(0), nullptr);
        rt.RunFrames(2, 1.0 / 60);
        shoot("popup-revive.png");
        // Shuts the game down while the prefs are still open; they close only after the runtime
        // has left its scope.
        rt.Shutdown();
    }
    API::SetInitBlockSeconds(0.25);
    PlayerPrefs::Close();
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace
}  // namespace vorn
