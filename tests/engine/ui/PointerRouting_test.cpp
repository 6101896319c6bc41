// Pointer routing through the input layer: fingers whose indices move, releases while the
// application was suspended, a click within one frame, drags on the pressed object, and
// canvases placed under plain objects.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Counts the callbacks, so a test can tell a press that ended once from one that was lost or ended
// twice. It handles down and up but not clicks, which the child-over-button test relies on.
class Presses : public Script, public IPointerDownHandler, public IPointerUpHandler {
public:
    int downs = 0, ups = 0;
    void OnPointerDown(PointerEventData&) override { ++downs; }
    void OnPointerUp(PointerEventData&) override { ++ups; }
};

class RoutingTest : public test::EngineTest {
protected:
    RoutingTest() {
        Canvas::SetScreenSize({1920, 1080});
        canvas = GameObject::Create("C");
        canvas->AddComponent<Canvas>();
    }
    // With a zero size delta the rectangle is exactly its anchor span: {0, 0} to {0.5, 1} on the
    // 1920 x 1080 screen covers x from 0 to 960. The Image gives the pointer something to hit.
    GameObject* Area(const std::string& name, Vector2 min, Vector2 max, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent ? parent : canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors(min, max);
        rt->SetSizeDelta({0, 0});
        go->AddComponent<Image>();
        return go;
    }
    GameObject* canvas;
};

TEST_F(RoutingTest, AFingerKeepsItsPressWhenAnEarlierFingerLifts) {
    auto* left = Area("L", {0, 0}, {0.5f, 1})->AddComponent<Presses>();
    auto* right = Area("R", {0.5f, 0}, {1, 1})->AddComponent<Presses>();
    // Finger 10 goes down first, on the right half (1500 > 960), and finger 11 second, on the
    // left. Lifting 10 then shifts the place of 11 among the touches while its press is still
    // open; a press tracked by index instead of finger id would be lost or end on the wrong
    // object.
    InputInjector::TouchEvent(10, TouchPhase::Began, {1500, 500});
    InputInjector::TouchEvent(11, TouchPhase::Began, {300, 500});
    Frames(1);
    InputInjector::TouchEvent(10, TouchPhase::Ended, {1500, 500});
    Frames(1);
    InputInjector::TouchEvent(11, TouchPhase::Moved, {320, 500});
    Frames(1);
    InputInjector::TouchEvent(11, TouchPhase::Ended, {320, 500});
    Frames(2);
    EXPECT_EQ(right->ups, 1);
    EXPECT_EQ(left->ups, 1);
}

TEST_F(RoutingTest, AReleaseWhileSuspendedStillEndsThePress) {
    auto* area = Area("A", {0, 0}, {1, 1})->AddComponent<Presses>();
    InputInjector::TouchEvent(1, TouchPhase::Began, {500, 500});
    Frames(1);
    EXPECT_EQ(area->downs, 1);
    Application::SetSuspended(true);
    // The release arrives during suspension and three frames pass before resuming. The ups are
    // read only after that, so the test does not fix the frame in which the up is delivered.
    InputInjector::TouchEvent(1, TouchPhase::Ended, {500, 500});
    Frames(3);
    Application::SetSuspended(false);
    Frames(2);
    EXPECT_EQ(area->ups, 1);
}

TEST_F(RoutingTest, APressAndReleaseInOneFrameClick) {
    GameObject* b = Area("B", {0, 0}, {1, 1});
    int clicks = 0;
    b->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    InputInjector::MouseMove({500, 500});
    // Both changes are made before a frame runs, so input that kept just the state at the end of a
    // frame would see no press at all.
    InputInjector::MouseButton(0, true);
    InputInjector::MouseButton(0, false);
    Frames(2);
    EXPECT_EQ(clicks, 1);
    InputInjector::TouchEvent(5, TouchPhase::Began, {500, 500});
    InputInjector::TouchEvent(5, TouchPhase::Ended, {500, 500});
    Frames(3);
    EXPECT_EQ(clicks, 2);
}

TEST_F(RoutingTest, DraggingThePressedObjectKeepsItsClick) {
    GameObject* b = Area("B", {0, 0}, {1, 1});
    int clicks = 0;
    b->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    b->AddComponent<EventTrigger>();  // also a drag handler (the press-shrink effect adds one)
    EventSystem::Inject(0, {500, 500}, PointerPhase::Began);
    Frames(1);
    EventSystem::Inject(0, {515, 500}, PointerPhase::Moved);
    Frames(1);
    EventSystem::Inject(0, {515, 500}, PointerPhase::Ended);
    Frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(RoutingTest, AChildThatTakesThePressKeepsTheClickFromItsParentButton) {
    GameObject* b = Area("B", {0, 0}, {1, 1});
    int clicks = 0;
    b->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    // The pad covers the whole button and lies above it. Having a down handler of its own, it
    // takes the press, so the release does not climb to the button as a click.
    auto* pad = Area("Pad", {0, 0}, {1, 1}, b->transform())->AddComponent<Presses>();
    EventSystem::Inject(0, {500, 500}, PointerPhase::Began);
    Frames(1);
    EventSystem::Inject(0, {500, 500}, PointerPhase::Ended);
    Frames(1);
    EXPECT_EQ(pad->downs, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(RoutingTest, ACanvasUnderAPlainObjectStaysItsChild) {
    GameObject* owner = GameObject::Create("HudOwner");
    owner->transform()->SetLocalScale({2, 2, 2});
    GameObject* hud = GameObject::Create("Hud", owner->transform());
    hud->AddComponent<RectTransform>()->SetPivot({0, 0});
    hud->AddComponent<Canvas>();
    Frames(1);
    EXPECT_EQ(hud->transform()->parent(), owner->transform());
    EXPECT_EQ(hud->GetComponent<RectTransform>()->pivot(), Vector2(0, 0));
    // The owner's scale of 2 must not reach the canvas: its world scale stays 1, and it sits at
    // the screen centre (1920 / 2, 1080 / 2) even with its pivot in the corner.
    EXPECT_EQ(hud->transform()->lossyScale(), Vector3(1, 1, 1));
    EXPECT_EQ(hud->transform()->position(), Vector3(960, 540, 0));
    // The parent link still has to carry the active state down to the canvas.
    owner->SetActive(false);
    EXPECT_FALSE(hud->activeInHierarchy());
}

}  // namespace
}  // namespace vorn
