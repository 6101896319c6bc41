// Each mode in a window from the real start-up: once the level's still meshes have settled into
// batches, the same frame drawn with the batches and with every renderer on its own must show the
// same picture (nothing lost to a batch or to culling), with fewer draw calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/StaticBatch.h"
#include "framework/data/CryptoSettings.h"
#include "framework/ui/UIManager.h"
#include "game/flow/ControllerGame.h"
#include "game/ui/MenuPanel.h"
#include "sdk/SdkTestSupport.h"
#include "services/API.h"
#include "support/EngineFixture.h"
#include "tests/window/FreshGameData.h"
#include "tests/window/ShotWindow.h"
#include "tests/window/UiPoints.h"

namespace vorn {
namespace {

using test::CentreOf;

class BatchingWindowTest : public ::testing::TestWithParam<int> {};

TEST_P(BatchingWindowTest, BatchedFrameMatchesTheUnbatchedOne) {
    const int mode = GetParam();
    const int w = 640, h = 360;
    test::ShotWindow window;
    if (std::string why; !window.Open(w, h, &why)) GTEST_SKIP() << why;
    GlRenderer& renderer = window.renderer;
    test::TempDir data;
    test::UseFreshGameData(data.path());
    {
        Runtime rt;
        bool draw = false;  // batches form while drawing; the menu and loading need no pictures
        rt.AddSystem(FramePhase::Render, 0, [&] {
            if (draw) renderer.Render(RenderWorld::Get(), w, h);
        });
        auto frames = [&](int n) { rt.RunFrames(n, 1.0 / 60); };
        auto until = [&](auto pred, int max) {
            for (int i = 0; i < max && !pred(); ++i) frames(1);
            return pred();
        };
        auto shown = [](BaseUI* p) { return p && p->gameObject()->activeInHierarchy(); };
        ASSERT_TRUE(rt.Boot("Start"));
        ASSERT_TRUE(until([&] { return shown(UIManager::Panel<MenuPanel>()); }, 60 * 40));
        MenuPanel* menu = UIManager::Panel<MenuPanel>();
        ASSERT_GT(menu->listChooseMode.size(), static_cast<size_t>(mode));
        Component* card = menu->listChooseMode[mode].get();
        InputInjector::TouchEvent(9303, TouchPhase::Began, CentreOf(card));
        frames(1);
        InputInjector::TouchEvent(9303, TouchPhase::Ended, CentreOf(card));
        const std::string scene = "M" + std::to_string(mode);
        ASSERT_TRUE(until(
            [&] {
                return ControllerGame::State() == GameState::Playing && SceneManager::GetActiveScene()->name() == scene;
            },
            900));
        draw = true;
        frames(StaticBatches::kSettleFrames * 3);
        draw = false;

        // The same moment twice: no game frame runs between the two pictures.
        std::vector<uint8_t> batched, alone;
        renderer.Render(RenderWorld::Get(), w, h);
        const int batchedDraws = renderer.drawCalls(), batchedShadows = renderer.shadowDrawCalls();
        ASSERT_TRUE(renderer.ReadPixels(w, h, batched));
        renderer.staticBatching = false;
        renderer.Render(RenderWorld::Get(), w, h);
        const int aloneDraws = renderer.drawCalls(), aloneShadows = renderer.shadowDrawCalls();
        ASSERT_TRUE(renderer.ReadPixels(w, h, alone));
        renderer.staticBatching = true;

        int differing = 0;
        for (size_t i = 0; i + 3 < batched.size(); i += 4) {
            const int d = std::abs(batched[i] - alone[i]) + std::abs(batched[i + 1] - alone[i + 1]) +
                          std::abs(batched[i + 2] - alone[i + 2]);
            differing += d > 24 ? 1 : 0;
        }
        // Merged vertices are transformed on the CPU instead of the GPU: only rounding may differ.
        EXPECT_LT(differing, w * h / 500) << "pixels that differ between the batched and the unbatched frame";
        RecordProperty("differing_pixels", differing);
        EXPECT_LT(batchedDraws, aloneDraws);
        EXPECT_LT(batchedShadows, aloneShadows);
        if (std::getenv("VORN_BATCH_SHOTS")) {
            GlRenderer::WritePng(std::string(std::getenv("VORN_BATCH_SHOTS")) + "/batched-" + scene + ".png", w, h, batched);
            GlRenderer::WritePng(std::string(std::getenv("VORN_BATCH_SHOTS")) + "/alone-" + scene + ".png", w, h, alone);
        }
        rt.Shutdown();
    }
    API::SetInitBlockSeconds(0.25);
    CryptoSettings::Set({});
    PlayerPrefs::Close();
    test::ResetStandIns();
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

INSTANTIATE_TEST_SUITE_P(Modes, BatchingWindowTest, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "M" + std::to_string(info.param); });

}  // namespace
}  // namespace vorn
