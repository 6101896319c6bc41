// The level course in a window: an overview of the items and mechanisms, and the Green Light
// Red Light stretch on red with its boss turned to the course. VORN_LEVEL_SHOTS=folder keeps
// the frames as PNGs (docs/level-demo.png and docs/level-demo-red-light.png).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/CameraRig.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/Window.h"
#include "framework/ui/UIManager.h"
#include "game/flow/PlayerManager.h"
#include "game/level/BoxGreenLightRedLight.h"
#include "game/player/MovementPlayer.h"
#include "game/ui/GamePlayPanel.h"
#include "services/API.h"
#include "support/EngineFixture.h"
#include "tests/window/ShotWindow.h"

namespace vorn {
namespace {

TEST(LevelDemoWindowTest, TheCourseAndTheRedLight) {
    const int w = 1280, h = 720;
    test::ShotWindow shot;
    if (std::string why; !shot.Open(w, h, &why)) GTEST_SKIP() << why;
    GlRenderer& renderer = shot.renderer;
    test::TempDir data;
    const char* keep = std::getenv("VORN_LEVEL_SHOTS");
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
        ASSERT_TRUE(rt.Boot("LevelDemo"));
        rt.RunFrames(30, 1.0 / 60);
        ASSERT_NE(PlayerManager::GetPlayer<MovementPlayer>(), nullptr);
        UIManager::HidePanel<GamePlayPanel>();  // the course without the HUD
        GameObject* overview = nullptr;
        for (VirtualCamera* cam : FindObjectsOfType<VirtualCamera>(true))
            if (cam->gameObject()->name() == "Overview") overview = cam->gameObject();
        ASSERT_NE(overview, nullptr);
        overview->SetActive(true);
        auto shoot = [&](const char* name) {
            draw = true;
            rt.Frame(1.0 / 60);
            draw = false;
            std::vector<uint8_t> px;
            ASSERT_TRUE(renderer.ReadPixels(w, h, px));
            ASSERT_TRUE(GlRenderer::WritePng(folder + "/" + name, w, h, px));
            // Not one flat colour: the course is there.
            size_t differing = 0;
            for (size_t i = 4; i < px.size(); i += 4 * 97) differing += px[i] != px[0] || px[i + 1] != px[1];
            EXPECT_GT(differing, px.size() / (4 * 97) / 4) << name;
        };
        rt.RunFrames(90, 1.0 / 60);  // the brain blends over
        shoot("level-demo.png");

        // Into the zone, on to red: the boss turns, the plates and the overlay glow red.
        auto* zone = GameObject::Find("GreenLightRedLight/Zone")->GetComponent<BoxGreenLightRedLight>();
        PlayerManager::GetPlayer<MovementPlayer>()->transform()->SetPosition(zone->transform()->position() + Vector3(0, 0, 3));
        overview->transform()->SetPosition(zone->transform()->position() + Vector3(7, 7, -6));
        overview->transform()->SetRotation(Quaternion::Euler(24, -28, 0));
        rt.RunFrames(60 * 5 + 20, 1.0 / 60);
        EXPECT_TRUE(zone->IsRed());
        shoot("level-demo-red-light.png");
        rt.Shutdown();
    }
    API::SetInitBlockSeconds(0.25);
    PlayerPrefs::Close();
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace
}  // namespace vorn
