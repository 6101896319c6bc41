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
#include "tests/window/ShotGame.h"
#include "tests/window/ShotWindow.h"
#include "tests/window/UiPoints.h"

namespace vorn {
namespace {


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
        test::ShotGame game(renderer, w, h);  // batches form while drawing
        ASSERT_TRUE(game.BootToMenu());
        ASSERT_GT(UIManager::Panel<MenuPanel>()->listChooseMode.size(), static_cast<size_t>(mode));
        ASSERT_TRUE(game.EnterMode(9303, mode));
        const std::string scene = "M" + std::to_string(mode);
        game.draw = true;
        game.Frames(StaticBatches::kSettleFrames * 3);
        game.draw = false;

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
        game.rt.Shutdown();
    }
    test::LeaveFreshGameData();
}

INSTANTIATE_TEST_SUITE_P(Modes, BatchingWindowTest, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "M" + std::to_string(info.param); });

}  // namespace
}  // namespace vorn
