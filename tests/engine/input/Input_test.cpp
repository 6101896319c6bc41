// Input sampling: key and button phases, touch phases and index ids, the mouse apart from
// touches, and keyboard-driven touches kept in their own list.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Injected events wait until the next frame samples them, so the tests inject first, call Frames,
// and then read the state.
class InputTest : public test::EngineTest {};

// Down and up each hold for the one frame that sampled the change, while the held state lasts from
// the press to the release.
TEST_F(InputTest, KeyPhasesHoldForOneFrame) {
    InputInjector::Key(KeyCode::Space, true);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));  // not before the next sampling
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    InputInjector::Key(KeyCode::Space, false);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    Frames(1);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
}

// Both events fall between two samplings. The tap is not lost: both edges are reported in the same
// frame, while the held state follows the last event and reads false.
TEST_F(InputTest, PressAndReleaseInOneFrameGivesBothFlags) {
    InputInjector::Key(KeyCode::A, true);
    InputInjector::Key(KeyCode::A, false);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
}

// A letter and an arrow key each drive their axis to the full value of 1. An unknown axis name
// reads as 0 and is not an error.
TEST_F(InputTest, AxesFromArrowsAndLetters) {
    InputInjector::Key(KeyCode::D, true);
    InputInjector::Key(KeyCode::UpArrow, true);
    Frames(1);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1);
    EXPECT_EQ(Input::GetAxisRaw("Nonsense"), 0);
}

// The injected contact id 77 is not exposed; the touch reports 0, its place in the list. A frame
// without a new event turns Began into Stationary.
TEST_F(InputTest, TouchPhasesAcrossFrames) {
    InputInjector::TouchEvent(77, TouchPhase::Began, {100, 200});
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    InputInjector::TouchEvent(77, TouchPhase::Moved, {130, 190});
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta is measured from the position of the previous frame: 130 - 100 = 30 and 190 - 200
    // = -10.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, -10));
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(130, 190));
    InputInjector::TouchEvent(77, TouchPhase::Ended, {130, 190});
    Frames(1);
    // An ended touch stays in the list for one frame so that callers can see the phase, and is
    // removed on the next.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TouchIdIsTheIndexInTheCurrentList) {
    InputInjector::TouchEvent(5, TouchPhase::Began, {10, 10});
    InputInjector::TouchEvent(9, TouchPhase::Began, {500, 10});
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(500, 10));
    InputInjector::TouchEvent(5, TouchPhase::Ended, {10, 10});
    // The first frame still lists contact 5 as ended; the second removes it. Contact 9 then moves
    // from index 1 to 0 and its finger id changes with it, so an id must not be kept across frames
    // as a lasting handle.
    Frames(2);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(500, 10));
    // Out of range: a default touch, no crash.
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(-1).position, Vector2::zero);
}

// A contact enters the list through Began. Moved or Ended for an id that never began is dropped
// and creates no touch.
TEST_F(InputTest, UnknownContactsAreIgnored) {
    InputInjector::TouchEvent(3, TouchPhase::Moved, {1, 1});
    InputInjector::TouchEvent(4, TouchPhase::Ended, {1, 1});
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

// Mouse input has its own position and button state and leaves the touch count at 0. The position
// is a Vector3 whose z is 0.
TEST_F(InputTest, MouseIsNotATouch) {
    InputInjector::MouseMove({640, 360});
    InputInjector::MouseButton(0, true);
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), Vector3(640, 360, 0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    InputInjector::MouseButton(0, false);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(7));
}

// Virtual touches go through the same phases but are read from a separate list, so code that
// counts real touches does not see them.
TEST_F(InputTest, KeyboardTouchesStayOutOfTheTouchList) {
    InputInjector::VirtualTouchEvent(1, TouchPhase::Began, {300, 300});
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    ASSERT_EQ(Input::virtualTouches().size(), 1u);
    EXPECT_EQ(Input::virtualTouches()[0].phase, TouchPhase::Began);
}

TEST_F(InputTest, ReleaseAllEndsContactsAndKeys) {
    InputInjector::Key(KeyCode::W, true);
    InputInjector::TouchEvent(1, TouchPhase::Began, {1, 1});
    Frames(1);
    // The release is sampled like other input and shows one frame later. Keys report a normal up
    // edge, but contacts end as Canceled, which lets callers tell an interrupted touch from a
    // lifted finger.
    InputInjector::ReleaseAll();
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
}

}  // namespace
}  // namespace vorn
