// The player demo course in a window, played by keys through the HUD's touch controls: the
// player runs (W), then climbs the ladder; two frames are read back. VORN_PLAYER_SHOTS=folder
// keeps them as PNGs (docs/player-demo-run.png and docs/player-demo-climb.png).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/Window.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"
#include "services/API.h"
#include "support/EngineFixture.h"
#include "tests/window/ShotWindow.h"

namespace vorn {
namespace {

// Holds W from the start of the run until the climb picture is taken, with one jump in between,
// and checks position and animation state at both stops. Steps run undrawn; shoot draws one extra
// frame, which also advances the game with the keys still held. Preferences, the API's block time
// and the screen size outlive the runtime, so they are put back after its block.
TEST(PlayerDemoWindowTest, RunsAndClimbsByKeys) {
    const int w = 1280, h = 720;
    test::ShotWindow shot;
    if (std::string why; !shot.Open(w, h, &why)) GTEST_SKIP() << why;
    GlRenderer& renderer = shot.renderer;
    test::TempDir data;
    const char* keep = std::getenv("VORN_PLAYER_SHOTS");
    const std::string folder = keep ? keep : data.path();
    Application::SetPersistentDataPath(data.path());
    PlayerPrefs::Open(data.path() + "/prefs.db");
    API::SetInitBlockSeconds(0);
    {
        Runtime rt;
        bool draw = false;
        rt.AddSystem(FramePhase::Render, 0, [&] {
            if (draw) renderer.Render(RenderWorld::Get(), w, h);
        });
        ASSERT_TRUE(rt.Boot("PlayerDemo"));
        rt.RunFrames(10, 1.0 / 60);
        auto* mp = PlayerManager::GetPlayer<MovementPlayer>();
        ASSERT_NE(mp, nullptr);
        auto shoot = [&](const char* name) {
            draw = true;
            rt.Frame(1.0 / 60);
            draw = false;
            std::vector<uint8_t> px;
            ASSERT_TRUE(renderer.ReadPixels(w, h, px));
            ASSERT_TRUE(GlRenderer::WritePng(folder + "/" + name, w, h, px));
        };
        InputInjector::Key(KeyCode::W, true);
        // 75 frames are 1.25 s of running, in which the player has to get past z = 4.
        rt.RunFrames(75, 1.0 / 60);
        EXPECT_GT(mp->transform()->position().z, 4);
        EXPECT_EQ(mp->GetAnimState(), PlayerState::Run);
        shoot("player-demo-run.png");
        // Up the hop block and on to the ladder.
        InputInjector::Key(KeyCode::Space, true);
        rt.RunFrames(2, 1.0 / 60);
        InputInjector::Key(KeyCode::Space, false);
        bool climbed = false;
        // Polls one frame at a time, for at most 10 s, and stops at the first frame that is both
        // on the ladder and above 1.8. The height keeps the picture from being taken at the
        // ladder's foot, and stopping at once leaves the player still climbing for the state
        // check.
        for (int i = 0; i < 600 && !climbed; ++i) {
            rt.RunFrames(1, 1.0 / 60);
            climbed = mp->isOnLadder && mp->transform()->position().y > 1.8f;
        }
        EXPECT_TRUE(climbed);
        EXPECT_EQ(mp->GetAnimState(), PlayerState::Ladder);
        shoot("player-demo-climb.png");
        // W is released only now, since letting go earlier would end the climb before its picture.
        InputInjector::Key(KeyCode::W, false);
        rt.Shutdown();
    }
    API::SetInitBlockSeconds(0.25);
    PlayerPrefs::Close();
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace
}  // namespace vorn
