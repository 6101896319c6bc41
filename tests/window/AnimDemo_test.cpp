// The animation demo in a window: two moments of the timeline (mid-stride, mid-jump) render the
// character in different poses. VORN_ANIM_SHOTS=folder keeps the two frames there as PNGs
// (docs/anim-demo-walk.png and docs/anim-demo-jump.png come from a run under Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/Window.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Pixels near the character's shirt blue (#3A7BD5, lit or shaded) in the middle of the frame.
int ShirtPixels(const std::vector<uint8_t>& px, int w, int h) {
    int n = 0;
    for (int y = h / 5; y < h * 4 / 5; ++y)
        for (int x = w / 4; x < w * 3 / 4; ++x) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            if (p[2] > 120 && p[2] > p[0] + 70 && p[1] > p[0] + 20 && p[2] > p[1] + 25) ++n;
        }
    return n;
}

TEST(AnimDemoWindowTest, TwoMomentsShowTwoPoses) {
    setenv("SDL_VIDEODRIVER", std::getenv("VORN_TEST_VIDEODRIVER") ? std::getenv("VORN_TEST_VIDEODRIVER") : "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const int w = 960, h = 540;
    WindowOptions o;
    o.width = w;
    o.height = h;
    o.hidden = true;
    o.vsync = false;
    o.allowOffscreen = true;
    std::string why;
    auto window = Window::Open(o, &why);
    if (!window) GTEST_SKIP() << "no GL window here: " << why;
    GlRenderer renderer;
    if (!renderer.Init(&why)) GTEST_SKIP() << "no usable GL 3.3: " << why;
    Screen::SetResolution(w, h);
    test::TempDir data;
    const char* keep = std::getenv("VORN_ANIM_SHOTS");
    const std::string folder = keep ? keep : data.path();
    PlayerPrefs::Open(data.path() + "/prefs.db");
    {
        Runtime rt;
        ASSERT_TRUE(rt.Boot("AnimDemo"));
        std::vector<uint8_t> walk, jump;
        auto shoot = [&](int frames, std::vector<uint8_t>& px, const char* name) {
            rt.RunFrames(frames, 1.0 / 60);
            const int dw = window->drawableWidth(), dh = window->drawableHeight();
            renderer.Render(RenderWorld::Get(), dw, dh);
            ASSERT_TRUE(renderer.ReadPixels(dw, dh, px));
            ASSERT_TRUE(GlRenderer::WritePng(folder + "/" + name, dw, dh, px));
        };
        shoot(270, walk, "anim-demo-walk.png");  // 4.5 s: mid-stride
        shoot(264, jump, "anim-demo-jump.png");  // 8.9 s: in the air
        ASSERT_EQ(walk.size(), jump.size());
        EXPECT_GT(ShirtPixels(walk, w, h), 800) << "the character stands in the middle of the frame";
        EXPECT_GT(ShirtPixels(jump, w, h), 800);
        // The camera keeps its place by the character, so what differs is mostly the pose.
        long changed = 0;
        for (int y = h / 5; y < h * 4 / 5; ++y)
            for (int x = w / 3; x < w * 2 / 3; ++x) {
                const size_t i = (static_cast<size_t>(y) * w + x) * 4;
                if (std::abs(walk[i] - jump[i]) + std::abs(walk[i + 1] - jump[i + 1]) + std::abs(walk[i + 2] - jump[i + 2]) > 60)
                    ++changed;
            }
        EXPECT_GT(changed, 3000) << "the two frames show the same pose";
        rt.Shutdown();
    }
    PlayerPrefs::Close();
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace
}  // namespace vorn
