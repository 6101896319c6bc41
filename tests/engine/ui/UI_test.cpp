// Layout, raycasts and pointer events of the UI toolkit, headless.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UIWorld.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class UiTest : public test::EngineTest {
protected:
    // The screen size is static state. It is set again for each test, so the one that switches to
    // 3840 x 2160 does not change the numbers of the tests after it.
    UiTest() { Canvas::SetScreenSize({1920, 1080}); }
    Canvas* MakeCanvas(int order = 0) {
        GameObject* go = GameObject::Create("Canvas");
        auto* c = go->AddComponent<Canvas>();
        c->sortingOrder = order;
        return c;
    }
    // An image of `size` at `pos` (anchored at the parent's centre).
    Image* MakeImage(Transform* parent, const std::string& name, Vector2 pos, Vector2 size) {
        GameObject* go = GameObject::Create(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return go->AddComponent<Image>();
    }
    void Tap(Vector2 p) { Press(p), Release(p); }
    // A frame follows each injected phase, so the down, the moves and the up are handled in
    // separate frames and checks can look at the state in between.
    void Press(Vector2 p) {
        EventSystem::Inject(0, p, PointerPhase::Began);
        Frames(1);
    }
    void Move(Vector2 p) {
        EventSystem::Inject(0, p, PointerPhase::Moved);
        Frames(1);
    }
    void Release(Vector2 p) {
        EventSystem::Inject(0, p, PointerPhase::Ended);
        Frames(1);
    }
};

TEST_F(UiTest, CanvasScalerMatchesTheGeometricMean) {
    CanvasScaler s;
    s.referenceResolution = {1080, 1920};
    s.matchWidthOrHeight = 0.5f;
    EXPECT_NEAR(s.ScaleFor({1440, 2560}), 1.3333f, 1e-4f);
    // The width ratio is 1080 / 1080 = 1 and the height ratio 2400 / 1920 = 1.25; an even match
    // gives sqrt(1.25) = 1.1180, where an arithmetic mean would give 1.125. In the case before,
    // both ratios are 4 / 3.
    EXPECT_NEAR(s.ScaleFor({1080, 2400}), 1.1180f, 1e-4f);
}

TEST_F(UiTest, AnchorsPivotAndSizeGiveScreenCorners) {
    Canvas* c = MakeCanvas();
    GameObject* go = GameObject::Create("Bar", c->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 0});  // stretched along the bottom edge
    rt->SetPivot({0.5f, 0});
    // Size is relative to the anchor span: 1920 - 100 = 1820 wide and 0 + 80 high. With the pivot
    // at the middle of the bottom edge, at (960, 20), the bar covers x 50 to 1870 and y 20 to 100;
    // corner 0 is bottom left and corner 2 top right.
    rt->SetSizeDelta({-100, 80});
    rt->SetAnchoredPosition({0, 20});
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    EXPECT_EQ(corners[0], Vector3(50, 20, 0));
    EXPECT_EQ(corners[2], Vector3(1870, 100, 0));
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {960, 30}, local));
    EXPECT_EQ(local, Vector2(0, 10));  // pivot-relative
}

TEST_F(UiTest, ScaledCanvasKeepsReferenceUnits) {
    Canvas::SetScreenSize({3840, 2160});
    Canvas* c = MakeCanvas();
    c->gameObject()->AddComponent<CanvasScaler>()->referenceResolution = {1920, 1080};
    Image* img = MakeImage(c->transform(), "I", {0, 0}, {100, 100});
    Frames(1);
    // Both axes give 2 (3840 / 1920 and 2160 / 1080). The 100-unit image is then 200 pixels wide
    // about the centre (1920, 1080), so its lower left corner is at (1820, 980).
    EXPECT_FLOAT_EQ(c->scaleFactor(), 2.0f);
    Vector3 corners[4];
    img->rectTransform()->GetWorldCorners(corners);
    EXPECT_EQ(corners[0], Vector3(1820, 980, 0));
}

TEST_F(UiTest, TopmostTargetReceivesThePointer) {
    Canvas* low = MakeCanvas(0);
    Image* a = MakeImage(low->transform(), "A", {0, 0}, {200, 200});
    // A covers x 860 to 1060 and B 910 to 1110, so 1000 and 960 both lie in the two of them, and
    // only sibling order, sorting order or the switches below decide the result.
    Image* b = MakeImage(low->transform(), "B", {50, 0}, {200, 200});
    EXPECT_EQ(EventSystem::RaycastTop({1000, 540}), b->gameObject());  // later sibling on top
    b->transform()->SetAsFirstSibling();
    EXPECT_EQ(EventSystem::RaycastTop({1000, 540}), a->gameObject());
    Canvas* high = MakeCanvas(5);
    Image* top = MakeImage(high->transform(), "Top", {0, 0}, {50, 50});
    EXPECT_EQ(EventSystem::RaycastTop({960, 540}), top->gameObject());
    auto* group = high->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0;  // invisible still blocks
    EXPECT_EQ(EventSystem::RaycastTop({960, 540}), top->gameObject());
    // Transparency and blocking are separate: only this flag lets the pointer through the whole
    // group, to A, which lies above B since the reordering.
    group->blocksRaycasts = false;
    EXPECT_EQ(EventSystem::RaycastTop({960, 540}), a->gameObject());
    top->raycastTarget = false;
    a->gameObject()->SetActive(false);
    EXPECT_EQ(EventSystem::RaycastTop({960, 540}), b->gameObject());
    // The canvases themselves are not hit: a point outside the images gives null, even though both
    // canvases cover it.
    EXPECT_EQ(EventSystem::RaycastTop({10, 10}), nullptr);
}

TEST_F(UiTest, ButtonClicksOnReleaseOverItself) {
    Canvas* c = MakeCanvas();
    Image* img = MakeImage(c->transform(), "Btn", {0, 0}, {200, 100});
    auto* button = img->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Tap({960, 540});
    EXPECT_EQ(clicks, 1);
    Press({960, 540});
    EXPECT_TRUE(button->isPressed());
    // The click depends on where the pointer is released, but the pressed state ends wherever that
    // happens; otherwise the button would stay pressed after the finger slid off.
    Release({10, 10});  // left the button
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
    button->interactable = false;
    Tap({960, 540});
    EXPECT_EQ(clicks, 1);
    // Switched on again so that the next tap tests the group alone: a CanvasGroup on the parent
    // canvas has to disable a button whose own flag is true.
    button->interactable = true;
    c->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
    Tap({960, 540});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ClickReachesTheNearestHandlerAmongParents) {
    Canvas* c = MakeCanvas();
    Image* panel = MakeImage(c->transform(), "Panel", {0, 0}, {400, 400});
    auto* button = panel->gameObject()->AddComponent<Button>();
    // Being a child, the icon lies above the panel and is what the raycast finds, so the click can
    // reach the button only by climbing from the object hit.
    Image* icon = MakeImage(panel->transform(), "Icon", {0, 0}, {50, 50});
    (void)icon;
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Tap({960, 540});  // hits the icon, which has no handler: its parent's button takes it
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, EventTriggerInterceptsAParentScrollRect) {
    Canvas* c = MakeCanvas();
    Image* view = MakeImage(c->transform(), "View", {0, 0}, {400, 200});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    Image* content = MakeImage(view->transform(), "Content", {0, 0}, {1200, 200});
    scroll->content = content->rectTransform();
    // Without inertia the content rests where the drag left it, which the exact position check
    // needs.
    scroll->inertia = false;
    // The content is 1200 wide in a view of 400, leaving 800 to scroll. Position 0 shows its left
    // end and 1 its right end, so a drag of 100 gives 100 / 800 = 0.125.
    scroll->SetHorizontalNormalizedPosition(0);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0, 1e-4f);
    // Drag the content to the left: the view shows more of its right side. The drag starts
    // where the pointer passed the threshold (900), so the content moves 100.
    Press({960, 540});
    Move({900, 540});
    Move({800, 540});
    Release({800, 540});
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 100.0f / 800, 1e-3f);
    scroll->SetHorizontalNormalizedPosition(1);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1, 1e-4f);
    // A child with an event trigger takes every event; the scroll view gets no drag.
    Image* pad = MakeImage(content->transform(), "Pad", {0, 0}, {2000, 200});
    auto* trigger = pad->gameObject()->AddComponent<EventTrigger>();
    std::vector<std::string> seen;
    // Only down and up are listened to, so the list stays at two entries although the pointer also
    // moves; that the drag went no further is shown by the unchanged scroll position.
    trigger->AddListener(EventTriggerType::PointerDown, [&](PointerEventData* e) { seen.push_back("down"); });
    trigger->AddListener(EventTriggerType::PointerUp, [&](PointerEventData* e) { seen.push_back("up"); });
    const float before = scroll->horizontalNormalizedPosition();
    Press({960, 540});
    Move({700, 540});
    Release({10, 10});  // up goes to the pressed object even off it
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), before);
}

TEST_F(UiTest, SliderFollowsThePointer) {
    Canvas* c = MakeCanvas();
    Image* track = MakeImage(c->transform(), "Track", {0, 0}, {1000, 40});
    auto* slider = track->gameObject()->AddComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 10;
    std::vector<float> changes;
    slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });
    // The track covers x 460 to 1460, so pressing at 710 is a quarter of the way along: 0.25 * 10
    // = 2.5. The press alone sets the value, before a move.
    Press({960 - 250, 540});
    EXPECT_NEAR(slider->value(), 2.5f, 1e-4f);
    Move({960 + 500, 540});
    // The release lies 100 past the end of the track. The value is already 10 and stays there, so
    // no further change is reported.
    Release({960 + 600, 540});
    EXPECT_FLOAT_EQ(slider->value(), 10);  // clamped
    slider->wholeNumbers = true;
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    slider->SetValueWithoutNotify(7);
    // Holds just the changes that notify: 3.4 arrives rounded to 3, the release past the end adds
    // nothing, and the 7 set without notice is missing.
    EXPECT_EQ(changes, (std::vector<float>{2.5f, 10, 3}));
}

TEST_F(UiTest, ImageFillAndNativeSize) {
    content().Write("resources/Sprites/Dot.json", R"({"asset": "Sprite", "data": {"shape": "circle", "size": [48, 32]}})");
    Canvas* c = MakeCanvas();
    Image* img = MakeImage(c->transform(), "I", {0, 0}, {10, 10});
    img->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1);
    img->SetFillAmount(-1);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0);
    img->sprite = Resources::Load<Sprite>("Sprites/Dot");
    // Stops the test if the sprite did not load, since the native size is taken from its 48 x 32
    // and would mean nothing without it.
    ASSERT_TRUE(img->sprite);
    img->SetNativeSize();
    EXPECT_EQ(img->rectTransform()->sizeDelta(), Vector2(48, 32));
}

TEST(RichTextTest, RunsFromTags) {
    const auto runs = ParseRichText("Get <color=yellow>100</color> <size=50%>coins</size>\n<b>now</b> <oops>", Color::white, 40);
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0].text, "Get ");
    EXPECT_EQ(runs[1].text, "100");
    EXPECT_EQ(runs[1].color, Color(1, 1, 0, 1));  // the rich-text "yellow" is #FFFF00
    EXPECT_EQ(runs[2].text, " ");
    EXPECT_EQ(runs[3].text, "coins");
    // A percentage is taken of the base size passed in: 50% of 40 is 20. The newline after the
    // closing tag is a flag on this run and appears in no run's text.
    EXPECT_FLOAT_EQ(runs[3].size, 20);
    EXPECT_TRUE(runs[3].lineBreakAfter);
    EXPECT_TRUE(runs[4].bold);
    EXPECT_EQ(runs[5].text, " <oops>");  // unknown tags stay literal
    // A closing tag with nothing open is kept as text too, while the matched colour pair is
    // removed.
    EXPECT_EQ(StripRichText("<color=#FF0000>red</color> </b>"), "red </b>");
}

TEST_F(UiTest, CanvasFromContentWiresButtonEvents) {
    struct Counter : Script {
        int n = 0;
        void Add(int v) { n += v; }
        // Makes the method reachable by the name "Add", which is how the scene file refers to it.
        static void Reflect(Reflector& r) { r.Method("Add", &Counter::Add); }
    };
    // The type must be registered before the scene loads, because the file names the component by
    // this string. The button's target, Logic, comes after the canvas in the file, so the link
    // must also work for an object listed later.
    RegisterType<Counter>("UiTestCounter");
    content().Write("scenes/Menu.json", R"({"objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [1920, 1080]}],
         "children": [{"name": "Play", "components": [
             {"type": "RectTransform", "sizeDelta": [300, 120], "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 100]},
             {"type": "Image", "color": "#33AA33"},
             {"type": "Button", "onClick": [{"target": "Logic", "method": "Add", "argument": 2}]}]}]},
        {"name": "Logic", "components": [{"type": "UiTestCounter"}]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Menu"));
    Frames(1);
    Tap({960, 100});
    // Play is anchored at the middle of the bottom edge and raised by 100, so the tap hits its
    // centre. One click adds the argument 2 from the file; a doubled listener or click would give
    // 4.
    EXPECT_EQ(GameObject::Find("Logic")->GetComponent<Counter>()->n, 2);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(CanvasGroupFade, TweensDriveTheGroupAlpha) {
    // There is no fixture here, so the runtime is created first and must outlive the objects and
    // the tween.
    Runtime rt;
    auto* g = GameObject::Create("G")->AddComponent<CanvasGroup>();
    Tween::Fade(g, 0, 1).SetEase(Ease::Linear);
    // 30 frames of 1/60 s are half of the one-second fade, so a linear alpha is near 0.5; the
    // tolerance is a little over one frame's step of 0.0167. The 31 frames after it go one past
    // the end, where the value must be exactly 0.
    rt.RunFrames(30, 1.0 / 60);
    EXPECT_NEAR(g->alpha, 0.5f, 0.02f);
    rt.RunFrames(31, 1.0 / 60);
    EXPECT_FLOAT_EQ(g->alpha, 0);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(RectMaskTest, ChildrenOutsideTheMaskAreNotHit) {
    Runtime rt;
    Canvas::SetScreenSize({1920, 1080});
    GameObject* canvas = GameObject::Create("C");
    canvas->AddComponent<Canvas>();
    GameObject* view = GameObject::Create("View", canvas->transform());
    view->AddComponent<RectTransform>()->SetSizeDelta({200, 200});
    view->AddComponent<RectMask2D>();
    GameObject* wide = GameObject::Create("Wide", view->transform());
    wide->AddComponent<RectTransform>()->SetSizeDelta({1000, 100});
    wide->AddComponent<Image>();
    EXPECT_EQ(EventSystem::RaycastTop({960, 540}), wide);
    // Wide covers x 460 to 1460, but the mask is only 200 wide and ends at 1060, so 1300 is cut
    // off. The mask has no Image and cannot be hit in its place.
    EXPECT_EQ(EventSystem::RaycastTop({1300, 540}), nullptr);  // inside Wide, outside the mask
}

}  // namespace
}  // namespace vorn
