/*
 * Drives one overlay button through injected keyboard and gamepad input and checks the virtual
 * touch that results. The fixture builds the canvas, the button and the component; a test then
 * sets names on the component, injects a press, runs frames and reads the outcome from
 * Input::virtualTouches() through Held(). Injected state lasts until it is changed, so each press
 * is released and stepped before the next check begins.
 */
#include "framework/input/KeyboardTouch.h"

#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "framework/core/TickUpdateManager.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// One on-screen button (200 x 100, centred at (400, 300) of a 1920 x 1080 overlay) held by keys
// or gamepad buttons.
class KeyboardTouchTest : public test::EngineTest {
protected:
    KeyboardTouchTest() {
        Canvas::SetScreenSize({1920, 1080});
        TickUpdateManager::Init();
        GameObject* canvas = GameObject::Create("HUD");
        canvas->AddComponent<Canvas>();
        GameObject* button = GameObject::Create("Button", canvas->transform());
        rect = button->AddComponent<RectTransform>();
        // With both anchors on the parent's lower left corner, the anchored position equals the
        // screen position here, so the tests can compare a touch with the same numbers.
        rect->SetAnchors({0, 0}, {0, 0});
        rect->SetSizeDelta({200, 100});
        rect->SetAnchoredPosition({400, 300});
        button->AddComponent<Image>();
        touch = button->AddComponent<KeyboardTouch>();
        Frames(1);
    }
    // The button's virtual touch, if one is down.
    const Touch* Held() const {
        // A listed touch that has ended or been cancelled counts as released, so null means that
        // nothing is held, not that the list is empty.
        for (const Touch& t : Input::virtualTouches())
            if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
        return nullptr;
    }
    RectTransform* rect = nullptr;
    KeyboardTouch* touch = nullptr;
};

struct HoldCase {
    const char* what;
    std::vector<std::string> keys, pads;
    // None and Count stand for "inject nothing of this kind"; a row sets a real value just for the
    // device it tries.
    KeyCode key = KeyCode::None;
    GamepadButton button = GamepadButton::Count;
    float rightTrigger = 0;
    bool pressed;
};

TEST_F(KeyboardTouchTest, NamedKeysAndButtonsHoldTheTouch) {
    const HoldCase cases[] = {
        {"key by name, any case", {"space"}, {}, KeyCode::Space, GamepadButton::Count, 0, true},
        {"letter", {"Q"}, {}, KeyCode::Q, GamepadButton::Count, 0, true},
        {"another letter does not", {"Q"}, {}, KeyCode::W, GamepadButton::Count, 0, false},
        {"digit", {"7"}, {}, KeyCode::Alpha7, GamepadButton::Count, 0, true},
        {"second of two keys", {"E", "Return"}, {}, KeyCode::Return, GamepadButton::Count, 0, true},
        {"gamepad button", {}, {"south"}, KeyCode::None, GamepadButton::South, 0, true},
        {"unknown name skipped", {}, {"Nonsense", "East"}, KeyCode::None, GamepadButton::East, 0, true},
        {"other gamepad button does not", {}, {"East"}, KeyCode::None, GamepadButton::North, 0, false},
        {"trigger past half way", {}, {"RightTrigger"}, KeyCode::None, GamepadButton::Count, 0.7f, true},
        {"trigger short of half way", {}, {"RightTrigger"}, KeyCode::None, GamepadButton::Count, 0.3f, false},
    };
    InputInjector::GamepadConnected(true);
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.what);
        touch->keys = c.keys;
        touch->gamepadButtons = c.pads;
        // The new names get one frame before the press, so the press is judged by this row's names
        // and not by those of the row before.
        Frames(1);
        if (c.key != KeyCode::None) InputInjector::Key(c.key, true);
        if (c.button != GamepadButton::Count) InputInjector::GamepadButtonState(c.button, true);
        // The trigger is an axis, not a button, so it is set in every row. 0.7 must hold the touch
        // and 0.3 must not.
        InputInjector::GamepadAxisValue(GamepadAxis::RightTrigger, c.rightTrigger);
        Frames(2);
        const Touch* held = Held();
        EXPECT_EQ(held != nullptr, c.pressed);
        if (held) {
            EXPECT_EQ(held->position, Vector2(400, 300));
        }
        if (c.key != KeyCode::None) InputInjector::Key(c.key, false);
        if (c.button != GamepadButton::Count) InputInjector::GamepadButtonState(c.button, false);
        InputInjector::GamepadAxisValue(GamepadAxis::RightTrigger, 0);
        // The release has to end the touch, or the next row would find it held and pass or fail
        // for the wrong reason.
        Frames(2);
        EXPECT_EQ(Held(), nullptr);
    }
}

TEST_F(KeyboardTouchTest, ChangedNamesAndPlaceTakeEffect) {
    touch->keys = {"Q"};
    InputInjector::Key(KeyCode::Q, true);
    Frames(2);
    ASSERT_NE(Held(), nullptr);
    InputInjector::Key(KeyCode::Q, false);
    Frames(2);
    // New keys replace the old ones while it runs.
    touch->keys = {"E"};
    // The old key is pressed on its own first: a touch here would mean that "Q" still counts after
    // the list was replaced.
    InputInjector::Key(KeyCode::Q, true);
    Frames(2);
    EXPECT_EQ(Held(), nullptr);
    InputInjector::Key(KeyCode::Q, false);
    InputInjector::Key(KeyCode::E, true);
    Frames(2);
    ASSERT_NE(Held(), nullptr);
    InputInjector::Key(KeyCode::E, false);
    Frames(2);
    // A moved button is pressed where it is now.
    rect->SetAnchoredPosition({900, 500});
    // The button gets a frame at its new place before the key goes down.
    Frames(1);
    InputInjector::Key(KeyCode::E, true);
    Frames(2);
    ASSERT_NE(Held(), nullptr);
    EXPECT_EQ(Held()->position, Vector2(900, 500));
}

}  // namespace
}  // namespace vorn
