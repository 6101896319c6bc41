// The shop's screens in a window at 1920x1080 and 1280x720: the take-me offer over the player
// demo course, then from the menu's buttons the shop with its 3D preview and the lucky wheel
// mid-spin and with its result.
// VORN_SCREEN_SHOTS=folder keeps them as PNGs (docs/shop-*.png, docs/lucky-wheel-*.png,
// docs/take-me-*.png).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/Window.h"
#include "framework/ui/UIManager.h"
#include "game/flow/DataManager.h"
#include "game/level/LevelSeams.h"
#include "game/ui/LuckyWheelPanel.h"
#include "game/ui/MenuPanel.h"
#include "game/ui/ShopPanel.h"
#include "game/ui/TakeMePanel.h"
#include "services/API.h"
#include "support/EngineFixture.h"
#include "tests/window/ShotWindow.h"

namespace vorn {
namespace {

// Counts the pixels of a picture's rectangle that differ from its backdrop colour: the 3D model
// drawn into the preview.
int ModelPixels(const std::vector<uint8_t>& px, int w, const Rect& r) {
    int lit = 0;
    const auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; };
    const uint8_t* ref = at(static_cast<int>(r.x) + 4, static_cast<int>(r.y) + 4);
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); y += 2)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); x += 2) {
            const uint8_t* p = at(x, y);
            if (std::abs(p[0] - ref[0]) + std::abs(p[1] - ref[1]) + std::abs(p[2] - ref[2]) > 60) ++lit;
        }
    return lit;
}

Rect ScreenRect(Component* c) {
    Vector3 k[4];
    c->gameObject()->GetComponent<RectTransform>()->GetWorldCorners(k);
    return Rect::MinMaxRect(k[0].x, k[0].y, k[2].x, k[2].y);
}

void ShootShop(int w, int h) {
    test::ShotWindow shot;
    if (std::string why; !shot.Open(w, h, &why)) GTEST_SKIP() << why;
    GlRenderer& renderer = shot.renderer;
    test::TempDir data;
    const char* keep = std::getenv("VORN_SCREEN_SHOTS");
    const std::string folder = keep ? keep : data.path();
    const std::string size = "-" + std::to_string(w) + "x" + std::to_string(h) + ".png";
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
        DataManager::CoinUtility()->Profile.Coin = 1250;
        DataManager::ShopUtility()->Profile.ListSkinUnlocked[2] = true;
        std::vector<uint8_t> px;
        auto shoot = [&](const std::string& name) {
            draw = true;
            rt.Frame(1.0 / 60);
            draw = false;
            ASSERT_TRUE(renderer.ReadPixels(w, h, px));
            ASSERT_TRUE(GlRenderer::WritePng(folder + "/" + name + size, w, h, px));
        };

        // The skin offer during play, over the course.
        LevelSeams::ShowTakeMe(w > 1600 ? 3 : 5);
        rt.RunFrames(75, 1.0 / 60);
        auto* offer = UIManager::Panel<TakeMePanel>();
        ASSERT_NE(offer, nullptr);
        shoot("take-me");
        EXPECT_GT(ModelPixels(px, w, ScreenRect(offer->SkinPreview3D->display.get())), 300);
        offer->OnHide();

        // The shop and the wheel from the menu's buttons.
        auto* menu = UIManager::ShowPanel<MenuPanel>(0);
        ASSERT_NE(menu, nullptr);
        rt.RunFrames(30, 1.0 / 60);
        menu->btnShop->onClick.Invoke();
        rt.RunFrames(2, 1.0 / 60);
        auto* shop = UIManager::Panel<ShopPanel>();
        ASSERT_NE(shop, nullptr);
        shop->ListSkin.at(1)->OnClickBtnSelectSkin();
        rt.RunFrames(40, 1.0 / 60);
        shoot("shop");
        EXPECT_GT(ModelPixels(px, w, ScreenRect(shop->skinPreview->display.get())), 400) << "the 3D skin shows in the preview";
        shop->OnHide();

        menu->btnLuckyWheel->onClick.Invoke();
        rt.RunFrames(2, 1.0 / 60);
        auto* wheel = UIManager::Panel<LuckyWheelPanel>();
        ASSERT_NE(wheel, nullptr);
        wheel->RotateWheel();  // without the advertisement, which would cover the wheel
        rt.RunFrames(50, 1.0 / 60);
        shoot("lucky-wheel-spin");
        rt.RunFrames(static_cast<int>(wheel->timeRotate * 60) + 10, 1.0 / 60);
        EXPECT_FALSE(wheel->IsSpinning());
        shoot("lucky-wheel-result");
        rt.Shutdown();
    }
    API::SetInitBlockSeconds(0.25);
    PlayerPrefs::Close();
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

TEST(ShopWindowTest, TheShopsScreensAt1080p) { ShootShop(1920, 1080); }
TEST(ShopWindowTest, TheShopsScreensAt720p) { ShootShop(1280, 720); }

}  // namespace
}  // namespace vorn
