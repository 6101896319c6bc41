// Toggles in groups and the scroll view's feel, headless: one toggle on at a time, a fling
// that glides and comes to rest, an elastic edge that springs back, a clamped one that stops.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Puts a canvas on a 1920 by 1080 screen, so a box at anchored position (0, 0) has its centre at
// screen point (960, 540). Tests work out their pointer positions from that.
class ControlsTest : public test::EngineTest {
protected:
    ControlsTest() {
        Canvas::SetScreenSize({1920, 1080});
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
    }
    RectTransform* Box(Transform* parent, const std::string& name, Vector2 pos, Vector2 size) {
        GameObject* go = GameObject::Create(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        // The image gives the box something the pointer can hit.
        go->AddComponent<Image>();
        return rt;
    }
    void Tap(Vector2 p) {
        // Press and release go into separate frames, so the event system sees the press before the
        // release arrives at the same point.
        EventSystem::Inject(0, p, PointerPhase::Began);
        Frames(1);
        EventSystem::Inject(0, p, PointerPhase::Ended);
        Frames(1);
    }
    GameObject* canvas;
};

TEST_F(ControlsTest, AToggleGroupKeepsOneOn) {
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<int> changes(3, 0);
    for (int i = 0; i < 3; ++i) {
        // Centres lie 300 apart: the toggles sit at screen x 660, 960 and 1260, each 200 wide, so
        // a tap on one cannot touch its neighbour.
        RectTransform* rt = Box(canvas->transform(), "T" + std::to_string(i), {-300.0f + 300 * i, 0}, {200, 100});
        Image* check = Box(rt->transform(), "Check", {0, 0}, {50, 50})->GetComponent<Image>();
        // The check covers the middle of the toggle, right where the taps land, and must not take
        // the hit itself.
        check->raycastTarget = false;
        auto* t = rt->gameObject()->AddComponent<Toggle>();
        t->graphic = check;
        t->SetGroup(group);
        t->onValueChanged.AddListener([&changes, i](bool) { ++changes[i]; });
        toggles.push_back(t);
    }
    Frames(1);  // the group's Start switches the first on
    auto on = [&] {
        std::vector<bool> v;
        for (Toggle* t : toggles) v.push_back(t->isOn());
        return v;
    };
    EXPECT_EQ(on(), (std::vector<bool>{true, false, false}));
    Tap({1260, 540});  // the third
    EXPECT_EQ(on(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(group->ActiveToggle(), toggles[2]);
    EXPECT_TRUE(toggles[2]->graphic->enabled());
    EXPECT_FALSE(toggles[0]->graphic->enabled());
    Tap({1260, 540});  // an on toggle stays on without switching off allowed
    EXPECT_EQ(on(), (std::vector<bool>{false, false, true}));
    group->allowSwitchOff = true;
    Tap({1260, 540});
    EXPECT_EQ(on(), (std::vector<bool>{false, false, false}));
    // Switching the second on and then the first from code must turn the second off again, so the
    // group's rule holds for SetIsOn as well as for taps.
    toggles[1]->SetIsOn(true);
    toggles[0]->SetIsOn(true);
    EXPECT_EQ(on(), (std::vector<bool>{true, false, false}));
    // The tap that left the third toggle on did not count as a change, so its listener ran twice,
    // not three times.
    EXPECT_EQ(changes, (std::vector<int>{3, 2, 2}));  // on, off, on; on, off; on, off
    toggles[1]->interactable = false;
    // This hits the middle toggle, which is off and no longer interactable, so it has to stay off.
    Tap({960, 540});
    EXPECT_FALSE(toggles[1]->isOn());
}

class ScrollFeel : public ControlsTest {
protected:
    // The content is 1500 high in a 300 high view, which leaves 1200 to scroll. It hangs from the
    // view's top edge, so y 0 shows the top and y grows to 1200 at the bottom.
    ScrollRect* MakeScroll(MovementType type) {
        RectTransform* view = Box(canvas->transform(), "View", {0, 0}, {400, 300});
        auto* s = view->gameObject()->AddComponent<ScrollRect>();
        s->horizontal = false;
        s->vertical = true;
        s->movementType = type;
        RectTransform* content = Box(view->transform(), "Content", {0, 0}, {0, 1500});
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        // Set after the anchors and pivot, because the anchored position is measured from them.
        content->SetAnchoredPosition({0, 0});
        s->content = content;
        return s;
    }
    // Drags from the view's centre up by `dy` over `steps` frames, then lets go.
    void Fling(float dy, int steps) {
        EventSystem::Inject(0, {960, 540}, PointerPhase::Began);
        Frames(1);
        for (int i = 1; i <= steps; ++i) {
            // Equal steps give the drag an even speed: 300 over 6 frames is 50 per frame. The
            // release comes at the last point and adds no movement.
            EventSystem::Inject(0, {960, 540 + dy * i / steps}, PointerPhase::Moved);
            Frames(1);
        }
        EventSystem::Inject(0, {960, 540 + dy}, PointerPhase::Ended);
        Frames(1);
    }
};

TEST_F(ScrollFeel, AFlingGlidesOnAndComesToRest) {
    ScrollRect* s = MakeScroll(MovementType::Elastic);
    Fling(300, 6);
    const float released = s->content->anchoredPosition().y;
    // Speed has to survive the release frame, or there would be nothing to glide on.
    EXPECT_GT(s->velocity().y, 500);
    Frames(20);
    const float gliding = s->content->anchoredPosition().y;
    EXPECT_GT(gliding, released + 50);  // inertia carries it on
    Frames(300);
    // Exactly zero, not just small: the motion must be cut off at some point, or the position
    // would keep creeping and the exact comparison below would fail.
    EXPECT_EQ(s->velocity(), Vector2(0, 0));
    const float rest = s->content->anchoredPosition().y;
    Frames(10);
    EXPECT_EQ(s->content->anchoredPosition().y, rest);
    // The normalized position is 1 at the top and 0 at the bottom. Staying between them means the
    // fling did not come to rest past an edge.
    EXPECT_GE(s->verticalNormalizedPosition(), -1e-3f);
    EXPECT_LE(s->verticalNormalizedPosition(), 1 + 1e-3f);
}

TEST_F(ScrollFeel, WithoutInertiaItStopsOnRelease) {
    ScrollRect* s = MakeScroll(MovementType::Elastic);
    s->inertia = false;
    Fling(300, 6);
    const float released = s->content->anchoredPosition().y;
    Frames(30);
    // A 300 drag stays well inside the 1200 range, so no elastic pull moves the content either and
    // the two values can be compared exactly.
    EXPECT_EQ(s->content->anchoredPosition().y, released);
}

TEST_F(ScrollFeel, ALowerDecelerationRateStopsSooner) {
    // Without edges the glide's length depends on the deceleration rate alone.
    ScrollRect* s = MakeScroll(MovementType::Unrestricted);
    s->decelerationRate = 0.5f;
    Fling(200, 5);
    const float a0 = s->content->anchoredPosition().y;
    Frames(240);
    const float slow = s->content->anchoredPosition().y - a0;
    // Back to the start, so both flings begin from the same place.
    s->content->SetAnchoredPosition({0, 0});
    s->decelerationRate = 0.01f;
    Fling(200, 5);
    const float b0 = s->content->anchoredPosition().y;
    Frames(240);
    EXPECT_LT(s->content->anchoredPosition().y - b0, slow);
}

TEST_F(ScrollFeel, AnElasticEdgeGivesWayAndSpringsBack) {
    ScrollRect* s = MakeScroll(MovementType::Elastic);
    // With inertia off, the return to the edge comes from the spring and not from leftover speed.
    s->inertia = false;
    // Pull down past the top edge: the content follows less than the finger.
    EventSystem::Inject(0, {960, 540}, PointerPhase::Began);
    Frames(1);
    EventSystem::Inject(0, {960, 520}, PointerPhase::Moved);
    Frames(1);
    EventSystem::Inject(0, {960, 320}, PointerPhase::Moved);
    Frames(1);
    const float pulled = s->content->anchoredPosition().y;
    // The finger ends 220 below its start. The content must have given way by more than 20 but
    // less than 200.
    EXPECT_LT(pulled, -20);
    EXPECT_GT(pulled, -200);
    EventSystem::Inject(0, {960, 320}, PointerPhase::Ended);
    Frames(60);
    EXPECT_NEAR(s->content->anchoredPosition().y, 0, 0.5f);
}

TEST_F(ScrollFeel, AClampedEdgeStopsTheContent) {
    ScrollRect* s = MakeScroll(MovementType::Clamped);
    Fling(-300, 3);  // down, past the top
    EXPECT_NEAR(s->content->anchoredPosition().y, 0, 1e-3f);
    // 750 per frame, far more than the 1200 there is to scroll, with the pointer leaving the
    // screen on the way. The content has to stop at the bottom and lose its speed there.
    Fling(3000, 4);  // far up, past the bottom
    Frames(60);
    EXPECT_NEAR(s->verticalNormalizedPosition(), 0, 1e-3f);
    EXPECT_EQ(s->velocity().y, 0);
}

}  // namespace
}  // namespace vorn
