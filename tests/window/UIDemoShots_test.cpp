// The UI demo drawn in a window offscreen: the wrapped paragraph, the grid of cards in its
// scroll view (scrolled by a drag) and the world-space health bar over the capsule land where
// they should. With VORN_DOCS_SHOTS=<folder> the three views are written there as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/ui/Controls.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/Window.h"

namespace vorn {
namespace {

constexpr int kShotW = 1280, kShotH = 720;

struct Shot {
    std::vector<uint8_t> px;
    std::array<int, 3> At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * kShotW + x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    // Pixels in [x0, x1) x [y0, y1) (from the bottom) that pass `test`.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(At(x, y));
        return n;
    }
    void Write(const char* folder, const char* name, int x0, int y0, int w, int h) const {
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            std::copy_n(&px[(static_cast<size_t>(y0 + y) * kShotW + x0) * 4], w * 4, &out[static_cast<size_t>(y) * w * 4]);
        GlRenderer::WritePng(std::string(folder) + "/" + name, w, h, out);
    }
};

bool White(const std::array<int, 3>& c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; }
bool Green(const std::array<int, 3>& c) { return c[1] > 150 && c[0] < 120 && c[2] < 150; }

TEST(UIDemoShotsTest, ParagraphGridAndHealthBar) {
    setenv("SDL_VIDEODRIVER", std::getenv("VORN_TEST_VIDEODRIVER") ? std::getenv("VORN_TEST_VIDEODRIVER") : "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    WindowOptions o;
    o.width = kShotW;
    o.height = kShotH;
    o.hidden = true;
    o.vsync = false;
    std::string why;
    auto window = Window::Open(o, &why);
    if (!window) GTEST_SKIP() << "no GL window here: " << why;
    GlRenderer renderer;
    UiRenderer ui;
    ASSERT_TRUE(renderer.Init(&why)) << why;
    ASSERT_TRUE(ui.Init(&why)) << why;
    renderer.overlay = [&](int w, int h) { ui.Draw(w, h); };
    renderer.afterCamera = [&](const Camera& cam) { ui.DrawWorld(cam); };
    Screen::SetResolution(kShotW, kShotH);
    const char* docs = std::getenv("VORN_DOCS_SHOTS");
    {
        Runtime rt;
        bool draw = false;  // only the frames that are read back are drawn (software GL is slow)
        rt.AddSystem(FramePhase::Render, 0, [&] {
            if (draw) renderer.Render(RenderWorld::Get(), kShotW, kShotH);
        });
        ASSERT_TRUE(rt.Boot("UIDemo"));
        rt.RunFrames(30, 1.0 / 60);
        draw = true;
        rt.Frame(1.0 / 60);
        draw = false;
        Shot a;
        ASSERT_TRUE(renderer.ReadPixels(kShotW, kShotH, a.px));
        // The paragraph: white glyphs on five or more lines inside panel A (x 48..500).
        int lines = 0;
        for (int y = 450; y < 630; y += 27) lines += a.Count(48, y, 500, y + 20, White) > 40;
        EXPECT_GE(lines, 5);
        // The health bar: green fill above the capsule, over the sky.
        EXPECT_GT(a.Count(590, 435, 690, 450, Green), 200);
        if (docs) {
            a.Write(docs, "ui-paragraph.png", 16, 396, 532, 316);
            a.Write(docs, "ui-health-bar.png", 540, 320, 200, 170);
        }
        // Fling the grid up; inertia carries it on and the elastic edge brings it to rest.
        auto* scroll = GameObject::Find("UI/Cards")->GetComponent<ScrollRect>();
        const float top = scroll->content->anchoredPosition().y;
        EventSystem::Inject(0, {1030, 250}, PointerPhase::Began);
        rt.Frame(1.0 / 60);
        for (int i = 1; i <= 8; ++i) {
            EventSystem::Inject(0, {1030, 250.0f + i * 20}, PointerPhase::Moved);
            rt.Frame(1.0 / 60);
        }
        EventSystem::Inject(0, {1030, 410}, PointerPhase::Ended);
        rt.RunFrames(120, 1.0 / 60);
        EXPECT_GT(scroll->content->anchoredPosition().y, top + 100);
        EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
        draw = true;
        rt.Frame(1.0 / 60);
        Shot b;
        ASSERT_TRUE(renderer.ReadPixels(kShotW, kShotH, b.px));
        if (docs) b.Write(docs, "ui-card-grid.png", 800, 150, 464, 392);
        rt.Shutdown();
    }
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace
}  // namespace vorn
