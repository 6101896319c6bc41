#include "framework/input/Joystick.h"

#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "framework/core/TickUpdateManager.h"
#include "framework/input/KeyboardTouch.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class ControlsTest : public test::EngineTest {
protected:
    ControlsTest() {
        Canvas::SetScreenSize({1920, 1080});
        TickUpdateManager::Init();
        GameObject* canvas = GameObject::Create("HUD");
        canvas->AddComponent<Canvas>();
        // Left half: the joystick's touch area with its ring and knob.
        GameObject* area = GameObject::Create("JoystickArea", canvas->transform());
        auto* art = area->AddComponent<RectTransform>();
        // Anchors from (0, 0) to (0.5, 1) with a size delta of zero stretch the area over the left
        // half, 960 of the 1920 units across.
        art->SetAnchors({0, 0}, {0.5f, 1});
        art->SetSizeDelta({0, 0});
        area->AddComponent<Image>();
        GameObject* ring = GameObject::Create("Ring", area->transform());
        auto* rrt = ring->AddComponent<RectTransform>();
        rrt->SetAnchors({0, 0}, {0, 0});
        // A ring 200 wide has a radius of 100, and that radius is the unit of joystick->Value: a
        // drag of 50 pixels reads as 0.5.
        rrt->SetSizeDelta({200, 200});
        GameObject* knob = GameObject::Create("Knob", ring->transform());
        knob->AddComponent<RectTransform>()->SetSizeDelta({80, 80});
        joystick = area->AddComponent<Joystick>();
        joystick->background = rrt;
        joystick->handle = knob->GetComponent<RectTransform>();
        // Right half: the camera track-pad.
        GameObject* pad = GameObject::Create("Pad", canvas->transform());
        auto* prt = pad->AddComponent<RectTransform>();
        prt->SetAnchors({0.5f, 0}, {1, 1});
        prt->SetSizeDelta({0, 0});
        pad->AddComponent<Image>();
        trackPad = pad->AddComponent<TouchTrackPad>();
        // Each drag event is recorded, so a test can check how many were sent as well as the last
        // value.
        joystick->OnDragEvent.AddListener([this](Vector2 v) { drags.push_back(v); });
        // One frame runs before any input, after which the ring is expected to be hidden.
        Frames(1);
    }
    // Every call uses pointer id 0, so Began, Moved and Ended belong to one press. The frame lets
    // the controls react before the caller looks at them.
    void Pointer(Vector2 p, PointerPhase phase) {
        EventSystem::Inject(0, p, phase);
        Frames(1);
    }
    Joystick* joystick = nullptr;
    TouchTrackPad* trackPad = nullptr;
    std::vector<Vector2> drags;
};

TEST_F(ControlsTest, RingAppearsUnderTheThumbAndTheDirectionIsClamped) {
    EXPECT_FALSE(joystick->background->gameObject()->activeSelf());
    Pointer({300, 400}, PointerPhase::Began);
    EXPECT_TRUE(joystick->isPressed);
    EXPECT_TRUE(joystick->background->gameObject()->activeSelf());
    // The ring's centre moves to the press point, so later offsets are measured from (300, 400).
    EXPECT_EQ(Vector2(joystick->background->transform()->position()), Vector2(300, 400));
    Pointer({400, 400}, PointerPhase::Moved);  // a full ring radius to the right
    EXPECT_EQ(joystick->Value, Vector2(1, 0));
    Pointer({500, 400}, PointerPhase::Moved);  // twice as far
    // The offset is 200 / 100 = 2 radii and is cut back to length 1. The knob stops with it, 100
    // pixels from the centre.
    EXPECT_EQ(joystick->Value, Vector2(1, 0));
    EXPECT_EQ(joystick->handle->anchoredPosition(), Vector2(100, 0));
    // The registry finds the joystick through its base type and reports the same value.
    EXPECT_EQ(InputManager<BaseJoystick>::GetValue(), Vector2(1, 0));
}

TEST_F(ControlsTest, DeadZoneAndReleaseWithoutAZeroDrag) {
    // The sign is dropped, so -0.2 acts as a dead zone of 0.2.
    joystick->SetDeadZone(-0.2f);
    EXPECT_FLOAT_EQ(joystick->DeadZone(), 0.2f);
    Pointer({300, 400}, PointerPhase::Began);
    Pointer({312, 400}, PointerPhase::Moved);  // 0.12 radii
    EXPECT_EQ(joystick->Value, Vector2(0, 0));
    Pointer({350, 400}, PointerPhase::Moved);
    // 50 / 100 = 0.5 lies outside the dead zone and is passed on as it is. It is not rescaled to
    // start from the zone's edge, which would give (0.5 - 0.2) / 0.8 = 0.375.
    EXPECT_EQ(joystick->Value, Vector2(0.5f, 0));
    const size_t sent = drags.size();
    Pointer({350, 400}, PointerPhase::Ended);
    EXPECT_EQ(joystick->GetValue(), Vector2(0, 0));
    // Release sets the value to zero but sends no event, so a listener's last drag stays (0.5, 0).
    // Code that needs the resting value has to read GetValue.
    EXPECT_EQ(drags.size(), sent);  // no (0, 0) drag on release
    EXPECT_EQ(drags.back(), Vector2(0.5f, 0));
    EXPECT_FALSE(joystick->background->gameObject()->activeSelf());
}

TEST_F(ControlsTest, SnappingByAngleFromStraightUp) {
    joystick->snapX = true;
    struct Case {
        float degrees;
        float horizontal;
    };
    // Snapping turns the horizontal part into -1, 0 or 1 by the angle. At 30 degrees the raw value
    // is 80 * 0.5 / 100 = 0.4 and becomes 1; at 10 degrees, and at 170 near straight down, it
    // becomes 0.
    for (const Case& c : {Case{30, 1}, Case{10, 0}, Case{-30, -1}, Case{170, 0}}) {
        const float rad = c.degrees * Mathf::Deg2Rad;
        Pointer({300, 400}, PointerPhase::Began);
        // The angle is measured from straight up, so sine gives x and cosine gives y. The distance
        // of 80 stays inside the ring's radius, which keeps clamping out of the result.
        Pointer({300 + 80 * Mathf::Sin(rad), 400 + 80 * Mathf::Cos(rad)}, PointerPhase::Moved);
        EXPECT_FLOAT_EQ(joystick->Horizontal(), c.horizontal) << c.degrees;
        Pointer({300, 400}, PointerPhase::Ended);
    }
}

TEST_F(ControlsTest, TrackPadReportsMovementSinceTheLastFrame) {
    std::vector<Vector2> seen;
    trackPad->OnPressEvent.AddListener([&](Vector2 v) { seen.push_back(v); });
    // The pad reads the touch by index from the input layer, like the platform's touch list.
    InputInjector::TouchEvent(7, TouchPhase::Began, {1500, 500});
    Frames(2);
    EXPECT_TRUE(trackPad->pressed);
    // The pad stores the touch's index in the list, 0 for the only touch, and not the id 7 it was
    // injected with.
    EXPECT_EQ(trackPad->pointerId, 0);
    seen.clear();
    Frames(2);  // held still
    // A held pad sends its event every frame even without movement, so two frames give two zero
    // entries.
    EXPECT_EQ(seen, (std::vector<Vector2>{{0, 0}, {0, 0}}));
    InputInjector::TouchEvent(7, TouchPhase::Moved, {1505, 500});
    Frames(1);
    EXPECT_EQ(trackPad->Value, Vector2(5, 0));
    Time::SetTimeScale(0);
    InputInjector::TouchEvent(7, TouchPhase::Moved, {1520, 500});
    Frames(1);
    // The touch moved 15 pixels, but at a time scale of 0 the pad reports no movement.
    EXPECT_EQ(trackPad->Value, Vector2(0, 0));  // paused by a time scale of 0
    Time::SetTimeScale(1);
    InputInjector::TouchEvent(7, TouchPhase::Ended, {1520, 500});
    Frames(2);
    EXPECT_FALSE(trackPad->pressed);
}

TEST_F(ControlsTest, DisabledControlsLeaveTheRegistry) {
    EXPECT_EQ(InputManager<TouchTrackPad>::GetInput(), trackPad);
    trackPad->SetEnabled(false);
    EXPECT_EQ(InputManager<TouchTrackPad>::GetInput(), nullptr);
    // With no control registered the value is zero, so callers that only use GetValue need no null
    // check.
    EXPECT_EQ(InputManager<TouchTrackPad>::GetValue(), Vector2(0, 0));
}

TEST_F(ControlsTest, KeyboardHoldsATouchOnTheJoystick) {
    auto* keys = joystick->gameObject()->AddComponent<KeyboardTouch>();
    keys->mode = KeyboardTouchMode::Stick;
    // 150 reaches past the ring's radius of 100, so holding the key counts as full deflection and
    // is clamped to (1, 0).
    keys->radius = 150;
    InputInjector::Key(KeyCode::D, true);
    // Several frames give the key press time to become a touch and reach the joystick.
    Frames(4);
    EXPECT_TRUE(joystick->isPressed);
    EXPECT_EQ(joystick->Value, Vector2(1, 0));
    InputInjector::Key(KeyCode::D, false);
    Frames(3);
    EXPECT_FALSE(joystick->isPressed);
    EXPECT_EQ(joystick->Value, Vector2(0, 0));
}

TEST(JoystickOutsideCanvas, LogsAndDoesNothing) {
    // A plain TEST has no fixture, so it creates the Runtime itself. The object has no Canvas
    // above it, and the error is expected by the end of the first frame.
    Runtime rt;
    TickUpdateManager::Init();
    LogCapture cap;
    GameObject* go = GameObject::Create("Stick");
    go->AddComponent<RectTransform>();
    go->AddComponent<Joystick>();
    rt.Frame(1.0 / 60);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "The Joystick is not placed inside a canvas"));
}

}  // namespace
}  // namespace vorn
