// The UI drawn over a frame offscreen: shapes, fills and a rich-text label leave coloured
// pixels where their rectangles are. Skips where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/Window.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Renders small canvases in a hidden 320 x 180 window and checks single pixels of the frame read
// back. The tests share one path: build objects under a Canvas, run one runtime frame, clear with
// RenderEmpty, paint the UI over it with ui.Draw, then read the pixels. SetUp opens the window and
// prepares both renderers, or skips the test with the reason. Box and Pixel use the same
// coordinates, counted from the bottom left, so a box's position and size tell directly which
// pixels to look at.
class UiRenderTest : public test::EngineTest {
protected:
    void SetUp() override {
        // Set before the window opens, because SDL picks its video driver when it starts up.
        // VORN_TEST_VIDEODRIVER replaces the offscreen default, for instance to run on a real
        // display.
        setenv("SDL_VIDEODRIVER", std::getenv("VORN_TEST_VIDEODRIVER") ? std::getenv("VORN_TEST_VIDEODRIVER") : "offscreen", 1);
        WindowOptions o;
        o.width = 320;
        o.height = 180;
        o.hidden = true;
        o.vsync = false;
        std::string why;
        window = Window::Open(o, &why);
        // GTEST_SKIP returns from SetUp, so nothing below runs with a null window, and the test
        // body is not run either.
        if (!window) GTEST_SKIP() << "no GL window here: " << why;
        // The || stops at the first failure, so `why` holds the reason of the renderer that
        // failed.
        if (!renderer.Init(&why) || !ui.Init(&why)) GTEST_SKIP() << "no usable GL 3.3: " << why;
        // The same size as the window and the draw calls, so that one canvas unit is one pixel.
        Screen::SetResolution(320, 180);
    }
    // Also runs after a skip. The resolution is static state that would otherwise carry over into
    // the next test.
    void TearDown() override { Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight); }

    // Anchors and pivot at zero make `pos` the box's bottom left corner, measured from the
    // parent's. A box at {100, 10} of size {60, 40} covers x 100..160 and y 10..50.
    Image* Box(Transform* parent, Vector2 pos, Vector2 size, Color c) {
        GameObject* go = GameObject::Create("Box", parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta(size);
        auto* img = go->AddComponent<Image>();
        img->color = c;
        return img;
    }
    // Rows run from the bottom up with four bytes a pixel: (40, 30) starts at byte (30 * 320 + 40)
    // * 4 = 38560. The width is fixed here and nothing checks the range, so x must stay below 320
    // and y below 180.
    std::array<uint8_t, 4> Pixel(const std::vector<uint8_t>& px, int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * 320 + x) * 4;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }

    // Members are destroyed in reverse order, so the window comes first to keep the GL context
    // until both renderers are gone.
    std::unique_ptr<Window> window;
    GlRenderer renderer;
    UiRenderer ui;
};

TEST_F(UiRenderTest, ShapesFillsAndTextLandWhereTheirRectanglesAre) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    Box(canvas->transform(), {10, 10}, {60, 40}, Color::red);
    Image* half = Box(canvas->transform(), {100, 10}, {60, 40}, Color::blue);
    half->type = ImageType::Filled;
    half->fillMethod = FillMethod::Horizontal;
    // Half of the 60 wide box is drawn, x 100..130. The probes below at x 110 and x 150 fall on
    // either side of that edge.
    half->SetFillAmount(0.5f);
    GameObject* label = GameObject::Create("Label", canvas->transform());
    auto* lrt = label->AddComponent<RectTransform>();
    lrt->SetAnchors({0, 0}, {0, 0});
    lrt->SetPivot({0, 0});
    lrt->SetAnchoredPosition({10, 100});
    lrt->SetSizeDelta({300, 60});
    auto* text = label->AddComponent<Text>();
    text->text = "YOUR RECORD: <size=150%><color=red>01:15</color></size>";
    text->fontSize = 24;
    rt().Frame(1.0 / 60);
    // The empty frame has to come first: ui.Draw paints over whatever the target holds.
    renderer.RenderEmpty(320, 180);
    ui.Draw(320, 180);
    std::vector<uint8_t> px;
    ASSERT_TRUE(renderer.ReadPixels(320, 180, px));
    if (const char* shot = std::getenv("VORN_UI_SHOT")) GlRenderer::WritePng(shot, 320, 180, px);
    // The label's sixteen visible characters are meant to be in this count beside the two boxes.
    EXPECT_GT(ui.quadsDrawn(), 10);
    auto red = Pixel(px, 40, 30);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[2], 50);
    EXPECT_GT(Pixel(px, 110, 30)[2], 200);  // filled half
    EXPECT_LT(Pixel(px, 150, 30)[2], 50);   // empty half
    // The red channel is summed because it is high for the red time as well as for light glyphs.
    int lit = 0;
    for (int y = 100; y < 160; ++y)
        for (int x = 10; x < 310; ++x) lit += Pixel(px, x, y)[0] > 128;
    EXPECT_GT(lit, 100);  // the label's glyphs
}

// Each kind of quad draws with a program of its own: the outline, the fill and the mask's clip
// must still be the quad's own (a quad drawn with another kind's program shows the wrong shape).
TEST_F(UiRenderTest, EachShapeKeepsItsOutlineFillAndClip) {
    // The sprite files must exist before the Resources::Load calls further down. The string pieces
    // join to {"asset": "Sprite", "data": {"shape": "circle"}}, saved under the shape's own name.
    for (const char* shape : {"circle", "roundedRect", "ring", "triangle"})
        content().Write(std::string("resources/Sprites/") + shape + ".json",
                        std::string(R"({"asset": "Sprite", "data": {"shape": ")") + shape + R"("}})");
    struct Probe {
        float u, v;  // 0..1 across the 40 x 40 box, from its bottom left
        bool covered;
    };
    struct Case {
        const char* what;
        const char* shape;  // null: a plain rectangle
        FillMethod fill;
        float amount;       // 1: no fill
        bool masked;        // a mask over the box's left half
        std::vector<Probe> probes;
    };
    // Probes sit where a wrong outline would show. The circle's (0.06, 0.06) is about 0.62 from
    // the centre, outside its radius of 0.5. The triangle's probes expect the tip at the bottom.
    // The radial fill of 0.3 is a 108 degree sweep: the left and lower left probes are covered,
    // the right and top ones are not.
    const std::vector<Case> cases = {
        {"rectangle", nullptr, FillMethod::Horizontal, 1, false, {{0.5f, 0.5f, true}, {0.04f, 0.04f, true}}},
        {"circle", "circle", FillMethod::Horizontal, 1, false, {{0.5f, 0.5f, true}, {0.06f, 0.06f, false}}},
        {"rounded rectangle", "roundedRect", FillMethod::Horizontal, 1, false,
         {{0.5f, 0.5f, true}, {0.04f, 0.5f, true}, {0.03f, 0.03f, false}}},
        {"ring", "ring", FillMethod::Horizontal, 1, false,
         {{0.5f, 0.5f, false}, {0.08f, 0.5f, true}, {0.06f, 0.06f, false}}},
        {"triangle", "triangle", FillMethod::Horizontal, 1, false,
         {{0.5f, 0.1f, true}, {0.06f, 0.1f, false}, {0.06f, 0.94f, true}}},
        {"rectangle filled halfway", nullptr, FillMethod::Horizontal, 0.5f, false, {{0.25f, 0.5f, true}, {0.75f, 0.5f, false}}},
        {"circle filled radially", "circle", FillMethod::Radial360, 0.3f, false,
         {{0.15f, 0.5f, true}, {0.85f, 0.5f, false}, {0.35f, 0.2f, true}, {0.5f, 0.85f, false}}},
        {"masked rectangle", nullptr, FillMethod::Horizontal, 1, true, {{0.25f, 0.5f, true}, {0.75f, 0.5f, false}}},
        {"masked ring", "ring", FillMethod::Horizontal, 1, true, {{0.08f, 0.5f, true}, {0.92f, 0.5f, false}}},
    };
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Six boxes to a row, 50 apart, with rows 60 apart. Case 7 lands at (60, 70), and the last
        // column ends at x 300, inside the window.
        const Vector2 at(10 + (i % 6) * 50.0f, 10 + (i / 6) * 60.0f);
        Transform* parent = canvas->transform();
        // The mask takes over the box's place and the box moves to (0, 0) inside it, so both kinds
        // of case are probed at the same screen position.
        if (c.masked) {
            GameObject* mask = GameObject::Create("Mask", parent);
            auto* mrt = mask->AddComponent<RectTransform>();
            mrt->SetAnchors({0, 0}, {0, 0});
            mrt->SetPivot({0, 0});
            mrt->SetAnchoredPosition(at);
            mrt->SetSizeDelta({20, 40});
            mask->AddComponent<RectMask2D>();
            parent = mask->transform();
        }
        Image* img = Box(parent, c.masked ? Vector2(0, 0) : at, {40, 40}, Color::red);
        if (c.shape) img->sprite = Resources::Load<Sprite>(std::string("Sprites/") + c.shape);
        // An unfilled case keeps the image's default type, so it does not go through the fill path
        // at all.
        if (c.amount < 1) {
            img->type = ImageType::Filled;
            img->fillMethod = c.fill;
            img->SetFillAmount(c.amount);
        }
    }
    rt().Frame(1.0 / 60);
    renderer.RenderEmpty(320, 180);
    ui.Draw(320, 180);
    std::vector<uint8_t> px;
    ASSERT_TRUE(renderer.ReadPixels(320, 180, px));
    if (const char* shot = std::getenv("VORN_UI_SHAPES_SHOT")) GlRenderer::WritePng(shot, 320, 180, px);
    for (size_t i = 0; i < cases.size(); ++i) {
        // Must stay the same formula as in the loop that places the boxes.
        const Vector2 at(10 + (i % 6) * 50.0f, 10 + (i / 6) * 60.0f);
        for (const Probe& p : cases[i].probes) {
            // For the masked ring at (110, 70), the probe (0.92, 0.5) reads pixel (146, 90), past
            // the mask's edge at x 130.
            const auto c = Pixel(px, static_cast<int>(at.x + p.u * 40), static_cast<int>(at.y + p.v * 40));
            EXPECT_EQ(c[0] > 128, p.covered) << cases[i].what << " at (" << p.u << ", " << p.v << ")";
        }
    }
}

TEST_F(UiRenderTest, RawImagesAndPngSpritesShowTheirPictures) {
    // A 2x2 yellow PNG as a sprite, and a generated green texture on a raw image.
    std::vector<uint8_t> yellow(2 * 2 * 4);
    // Red 255, green 220, blue 0, opaque: the checks at the end look for these channels.
    for (size_t i = 0; i < yellow.size(); i += 4) yellow[i] = 255, yellow[i + 1] = 220, yellow[i + 2] = 0, yellow[i + 3] = 255;
    std::filesystem::create_directories(content().path() + "/resources/Sprites");
    ASSERT_TRUE(GlRenderer::WritePng(content().path() + "/resources/Sprites/dot.png", 2, 2, yellow));
    content().Write("resources/Sprites/Dot.json", R"({"asset": "Sprite", "data": {"texture": "Sprites/dot.png"}})");
    // The raw image is given this local's address, so it has to live until the frame is drawn.
    Texture2D green(4, 4);
    green.colorA = Color::green;
    green.Apply();
    // The UI renderer asks this hook for a texture's GL name, which the scene renderer supplies.
    ui.textureName = [this](const Texture* t) { return renderer.TextureName(t); };

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    // A white tint, so the picture's own yellow is what should show.
    Image* sprite = Box(canvas->transform(), {10, 10}, {60, 60}, Color::white);
    sprite->sprite = Resources::Load<Sprite>("Sprites/Dot");
    ASSERT_TRUE(sprite->sprite);
    GameObject* rawGo = GameObject::Create("Raw", canvas->transform());
    auto* rrt = rawGo->AddComponent<RectTransform>();
    rrt->SetAnchors({0, 0}, {0, 0});
    rrt->SetPivot({0, 0});
    rrt->SetAnchoredPosition({100, 10});
    rrt->SetSizeDelta({60, 60});
    rawGo->AddComponent<RawImage>()->texture = &green;
    rt().Frame(1.0 / 60);
    renderer.RenderEmpty(320, 180);
    ui.Draw(320, 180);
    std::vector<uint8_t> px;
    ASSERT_TRUE(renderer.ReadPixels(320, 180, px));
    // (40, 40) is the middle of the sprite's box and (130, 40) the middle of the raw image's.
    const auto s = Pixel(px, 40, 40);
    EXPECT_GT(s[0], 200);
    EXPECT_GT(s[1], 180);
    EXPECT_LT(s[2], 60);
    const auto g = Pixel(px, 130, 40);
    EXPECT_LT(g[0], 60);
    EXPECT_GT(g[1], 200);
    // Two different textures, hence at least two draw calls.
    EXPECT_GE(ui.drawCalls(), 2);
}

}  // namespace
}  // namespace vorn
