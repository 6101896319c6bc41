// The follow camera passing under a checkpoint arch, in a window from the real start-up: the
// arch's bar and light leave the view at the top instead of filling it, walking and in a hop
// timed to lift the camera to the bar. VORN_ARCH_SHOTS=folder keeps the frames as PNGs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "framework/data/CryptoSettings.h"
#include "framework/ui/UIManager.h"
#include "game/flow/BoxCheckPoint.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"
#include "game/ui/GamePlayPanel.h"
#include "game/ui/MenuPanel.h"
#include "sdk/SdkTestSupport.h"
#include "services/API.h"
#include "support/EngineFixture.h"
#include "tests/window/FreshGameData.h"
#include "tests/window/ShotGame.h"
#include "tests/window/ShotWindow.h"
#include "tests/window/UiPoints.h"

namespace vorn {
namespace {


// Share of the upper third of a frame (rows are read bottom up) in the arch's light green.
float GlowShareAtTop(const std::vector<uint8_t>& px, int w, int h) {
    int glow = 0, all = 0;
    for (int y = h * 2 / 3; y < h; y += 2)
        for (int x = 0; x < w; x += 2, ++all) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            glow += p[1] > 170 && p[1] > p[0] + 60 && p[1] > p[2] + 40 ? 1 : 0;
        }
    return static_cast<float>(glow) / all;
}

TEST(ArchShotWindowTest, TheCameraPassesUnderACheckpointArch) {
    const int w = 1280, h = 720;
    test::ShotWindow window;
    if (std::string why; !window.Open(w, h, &why)) GTEST_SKIP() << why;
    GlRenderer& renderer = window.renderer;
    test::TempDir data;
    const char* keep = std::getenv("VORN_ARCH_SHOTS");
    const std::string folder = keep ? keep : data.path();
    test::UseFreshGameData(data.path());
    {
        test::ShotGame game(renderer, w, h);
        ASSERT_TRUE(game.BootToMenu());
        ASSERT_TRUE(game.EnterMode(9302, 0));
        MovementPlayer* player = PlayerManager::GetPlayer<MovementPlayer>();
        ASSERT_NE(player, nullptr);
        UIManager::HidePanel<GamePlayPanel>();  // the course without the HUD
        Transform* arch = ControllerMap::Current()->ArrCheckPoint[0]->transform();
        const Vector3 fwd = arch->forward(), bar = arch->position() + 1.6f * fwd;
        std::vector<uint8_t> px;
        // Walking, then a hop whose top comes as the camera reaches the bar.
        for (const bool hop : {false, true}) {
            player->transform()->SetPosition(arch->position() - 3.0f * fwd);
            game.Frames(90);
            int shot = 0;
            const float marks[] = {-1.0f, -0.3f, 0.3f};  // camera before, at and past the bar
            for (float d = -3.0f; d < 14.0f && shot < 3; d += 6.0f / 60) {
                const float k = (d - 1.6f - 4.5f) / 3.0f;
                const float up = hop && std::fabs(k) < 1 ? 2.5f * (1 - k * k) : 0.0f;
                player->transform()->SetPosition(arch->position() + d * fwd + Vector3(0, up, 0));
                game.Frames(1);
                const float along = Vector3::Dot(Camera::main()->transform()->position() - bar, fwd);
                if (along < marks[shot]) continue;
                game.draw = true;
                game.rt.Frame(1.0 / 60);
                game.draw = false;
                ASSERT_TRUE(renderer.ReadPixels(w, h, px));
                const std::string name = std::string("arch-") + (hop ? "hop-" : "walk-") + std::to_string(shot) + ".png";
                ASSERT_TRUE(GlRenderer::WritePng(folder + "/" + name, w, h, px));
                EXPECT_LT(GlowShareAtTop(px, w, h), 0.08f) << name;
                ++shot;
            }
            EXPECT_EQ(shot, 3) << (hop ? "hop" : "walk") << ": the camera never passed the arch";
        }
        game.rt.Shutdown();
    }
    test::LeaveFreshGameData();
}

}  // namespace
}  // namespace vorn
