// The camera demo in an offscreen window: the level shapes draw, and the frame at 3.9 s shows
// the runner with the follow camera pulled in front of the cream wall on its left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/Window.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

TEST(CameraDemoWindowTest, FollowCameraInFrontOfTheWall) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    WindowOptions o;
    o.width = 640;
    o.height = 360;
    o.hidden = true;
    o.vsync = false;
    o.allowOffscreen = true;
    std::string why;
    auto window = Window::Open(o, &why);
    if (!window) GTEST_SKIP() << "no GL window here: " << why;
    GlRenderer renderer;
    if (!renderer.Init(&why)) GTEST_SKIP() << "no usable GL 3.3: " << why;
    test::TempDir data;
    PlayerPrefs::Open(data.path() + "/prefs.db");
    {
        Runtime rt;
        ASSERT_TRUE(rt.Boot("CameraDemo"));
        rt.RunFrames(234, 1.0 / 60);
        auto* body = GameObject::Find("CamFollow")->GetComponent<FollowBody>();
        ASSERT_TRUE(body->isCollided());

        const int w = window->drawableWidth(), h = window->drawableHeight();
        renderer.Render(RenderWorld::Get(), w, h);
        EXPECT_GE(renderer.drawCalls(), 20);  // what is in view of the course and the runner
        std::vector<uint8_t> px;
        ASSERT_TRUE(renderer.ReadPixels(w, h, px));
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            colours.insert(px[i] | (px[i + 1] << 8) | (px[i + 2] << 16));
        EXPECT_GT(colours.size(), 200u) << "the frame looks blank";
        // Rows from the bottom: the left fifth at mid height is the cream wall up close, the top
        // right is the sky.
        auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; };
        const uint8_t* wall = at(w / 10, h / 2);
        EXPECT_GT(wall[0], 200);
        EXPECT_GT(wall[1], 190);
        EXPECT_GT(wall[0], wall[2]);  // warm, not the sky's blue
        const uint8_t* sky = at(w * 9 / 10, h * 9 / 10);
        EXPECT_GT(sky[2], sky[0]);
        const std::string path = data.path() + "/camera-demo.png";
        ASSERT_TRUE(GlRenderer::WritePng(path, w, h, px));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
        rt.Shutdown();
    }
    PlayerPrefs::Close();
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace
}  // namespace vorn
