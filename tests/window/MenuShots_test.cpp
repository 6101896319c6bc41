// The menu, the settings popup (over the menu and in play), the HUD in play with its ranking
// and the boss bar, drawn in a window at 1920x1080 and 1280x720 from the real start-up.
// VORN_SCREEN_SHOTS=folder keeps them as PNGs (docs/menu-1920x1080.png, ...).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/Window.h"
#include "framework/data/CryptoSettings.h"
#include "framework/ui/UIManager.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/DataManager.h"
#include "game/flow/PlayerManager.h"
#include "game/ui/GamePlayPanel.h"
#include "game/ui/ManagerLeaderboard.h"
#include "game/ui/MenuPanel.h"
#include "game/ui/SettingsPanel.h"
#include "sdk/SdkTestSupport.h"
#include "services/API.h"
#include "support/EngineFixture.h"
#include "tests/window/FreshGameData.h"
#include "tests/window/ShotWindow.h"
#include "tests/window/UiPoints.h"

namespace vorn {
namespace {

using test::CentreOf;

// Boots the real start scene at one window size, then walks it by injected touches and keys: menu,
// settings over the menu, first mode, HUD, boss bar, settings in play. Each screen is reached from
// the one before, so the steps can't be reordered freely. Frames are simulated without drawing;
// shoot switches drawing on for a single frame, reads it back and writes the PNG. Both tests share
// this body and differ only in size.
void ShootMenus(int w, int h) {
    test::ShotWindow shot;
    // GTEST_SKIP returns from this helper, and since the tests do nothing after calling it, that
    // ends the whole test as skipped.
    if (std::string why; !shot.Open(w, h, &why)) GTEST_SKIP() << why;
    GlRenderer& renderer = shot.renderer;
    test::TempDir data;
    const char* keep = std::getenv("VORN_SCREEN_SHOTS");
    const std::string folder = keep ? keep : data.path();
    const std::string size = "-" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    test::UseFreshGameData(data.path());
    {
        // The runtime lives in its own block so that it is shut down and destroyed before
        // LeaveFreshGameData runs.
        Runtime rt;
        bool draw = false;
        rt.AddSystem(FramePhase::Render, 0, [&] {
            if (draw) renderer.Render(RenderWorld::Get(), w, h);
        });
        auto frames = [&](int n) { rt.RunFrames(n, 1.0 / 60); };
        // The condition is checked before each frame and once more after the last, so turning true
        // on the final permitted frame still counts. With max 900 it gives up after 15 s of game
        // time.
        auto until = [&](auto pred, int max) {
            for (int i = 0; i < max && !pred(); ++i) frames(1);
            return pred();
        };
        // Began and Ended share one finger id, which makes them a single touch, and the frame
        // between them lets the game see the press before the release.
        auto tap = [&](Component* c) {
            InputInjector::TouchEvent(9301, TouchPhase::Began, CentreOf(c));
            frames(1);
            InputInjector::TouchEvent(9301, TouchPhase::Ended, CentreOf(c));
            frames(1);
        };
        auto key = [&](KeyCode k) {
            InputInjector::Key(k, true);
            frames(2);
            InputInjector::Key(k, false);
            frames(2);
        };
        // Kept outside shoot because the ranking card below is cut out of the last picture taken.
        std::vector<uint8_t> px;
        auto shoot = [&](const std::string& name) {
            draw = true;
            rt.Frame(1.0 / 60);
            draw = false;
            ASSERT_TRUE(renderer.ReadPixels(w, h, px));
            ASSERT_TRUE(GlRenderer::WritePng(folder + "/" + name + size, w, h, px));
        };
        auto shown = [](BaseUI* p) { return p && p->gameObject()->activeInHierarchy(); };
        ASSERT_TRUE(rt.Boot("Start"));
        ASSERT_TRUE(until([&] { return shown(UIManager::Panel<MenuPanel>()); }, 60 * 40));
        MenuPanel* menu = UIManager::Panel<MenuPanel>();
        // The profile is written directly, so the menu's update calls have to follow for the
        // picture to show these values.
        DataManager::CoinUtility()->Profile.Coin = 1250;
        DataManager::GamePlayUtility()->Profile.ListCheckPointEachMap[1] = 1;
        menu->OnChangedTextCoin();
        menu->UpdateMode();
        key(KeyCode::Tab);
        key(KeyCode::LeftArrow);  // the keyboard's highlight on the first card
        frames(40);
        shoot("menu");

        tap(menu->btnSettings.get());
        frames(20);
        auto* settings = UIManager::Panel<SettingsPanel>();
        ASSERT_TRUE(shown(settings));
        shoot("settings-menu");
        key(KeyCode::Escape);
        ASSERT_FALSE(shown(settings));

        tap(menu->listChooseMode[0].get());
        ASSERT_TRUE(until([] { return ControllerGame::State() == GameState::Playing; }, 900));
        frames(30);
        InputInjector::Key(KeyCode::W, true);
        frames(50);
        InputInjector::Key(KeyCode::W, false);
        frames(10);
        ASSERT_NE(ManagerLeaderboard::Instance(), nullptr);
        shoot("hud-leaderboard");
        // The ranking card on its own, from its corners on the screen.
        {
            Vector3 k[4];
            ManagerLeaderboard::Instance()->GetComponent<RectTransform>()->GetWorldCorners(k);
            // Corners 0 and 2 are opposite ones. The 12 pixel margin is clamped to the picture: a
            // corner at x = 5 gives -7, which becomes 0, so the row copy stays inside px.
            const int x0 = std::max(0, static_cast<int>(k[0].x) - 12), y0 = std::max(0, static_cast<int>(k[0].y) - 12);
            const int x1 = std::min(w, static_cast<int>(k[2].x) + 12), y1 = std::min(h, static_cast<int>(k[2].y) + 12);
            std::vector<uint8_t> out(static_cast<size_t>(x1 - x0) * (y1 - y0) * 4);
            for (int y = y0; y < y1; ++y)
                std::copy_n(&px[(static_cast<size_t>(y) * w + x0) * 4], (x1 - x0) * 4, &out[static_cast<size_t>(y - y0) * (x1 - x0) * 4]);
            ASSERT_TRUE(GlRenderer::WritePng(folder + "/leaderboard" + size, x1 - x0, y1 - y0, out));
        }
        // The bar is switched on by hand, with no boss fight, and off again after the shot to keep
        // it out of the settings picture.
        UIManager::Panel<GamePlayPanel>()->ActivePanelShootBazoka(true);
        frames(2);
        shoot("hud-boss");
        UIManager::Panel<GamePlayPanel>()->ActivePanelShootBazoka(false);

        key(KeyCode::Escape);
        frames(20);
        // This is the panel pointer taken over the menu, so the check relies on the same panel
        // serving in play.
        ASSERT_TRUE(shown(settings));
        EXPECT_TRUE(settings->btnHome->gameObject()->activeSelf());
        shoot("settings-play");
        rt.Shutdown();
    }
    test::LeaveFreshGameData();
}

TEST(MenuShotsWindowTest, ScreensAt1920x1080) { ShootMenus(1920, 1080); }
TEST(MenuShotsWindowTest, ScreensAt1280x720) { ShootMenus(1280, 720); }

}  // namespace
}  // namespace vorn
