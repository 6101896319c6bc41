/*
 * Switches two panels, runs a looping countdown and steers an object from two inputs. One flag
 * records which panel is up, and Start shows the panel that the flag begins with. The countdown
 * keeps its remaining time between updates, while the mover keeps nothing and reads its inputs
 * afresh.
 */
#include "app/sandbox/UiDemo.h"

#include <algorithm>
#include <cmath>

namespace vorn {

void UiDemo::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("first", &UiDemo::first).Field("second", &UiDemo::second).Field("switchButton", &UiDemo::switchButton);
    r.Field("fade", &UiDemo::fade);
    r.Method("Switch", &UiDemo::Switch);
}

void UiDemo::Start() {
    if (switchButton) UIUtilities::AddResizeEffect(switchButton.get());
    if (second) second->OnHide();
    if (first) first->Show(fade);
}

void UiDemo::Switch() {
    BaseUI* from = showingFirst_ ? first.get() : second.get();
    BaseUI* to = showingFirst_ ? second.get() : first.get();
    if (from) from->Hide();
    if (to) to->Show(fade);
    // Flips even when a panel is null, so the next call still goes the other way.
    showingFirst_ = !showingFirst_;
}

void CountdownRing::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("ring", &CountdownRing::ring).Field("label", &CountdownRing::label).Field("seconds", &CountdownRing::seconds);
}

void CountdownRing::OnUpdate() {
    if (left_ < 0) left_ = seconds;
    left_ -= Time::deltaTime();
    // Adding seconds keeps the overshoot: with 10 seconds, 0.01 left and a step of 0.03, left_
    // becomes 9.98 and the label reads 10.
    if (left_ < 0) left_ += seconds;
    if (ring) ring->SetFillAmount(seconds > 0 ? left_ / seconds : 0);
    // Two digits by hand: the label changes only when the second does, and nothing allocates.
    const int shown = std::clamp(static_cast<int>(std::ceil(left_)), 0, 99);
    if (label && shown != shown_) {
        shown_ = shown;
        const char digits[2] = {static_cast<char>('0' + shown / 10), static_cast<char>('0' + shown % 10)};
        label->text = std::string_view(digits, 2);
    }
}

void CapsuleMover::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("speed", &CapsuleMover::speed).Field("turnPerPixel", &CapsuleMover::turnPerPixel);
}

void CapsuleMover::OnUpdate() {
    const Vector2 move = InputManager<BaseJoystick>::GetValue();
    const Vector2 turn = InputManager<TouchTrackPad>::GetValue();
    Transform* t = CachedTransform();
    // Turning comes first, so the Self-space move below already follows the new heading. Only the
    // move is scaled by delta time.
    t->Rotate(Vector3(0, turn.x * turnPerPixel, 0), Space::World);
    t->Translate(Vector3(move.x, 0, move.y) * (speed * Time::deltaTime()), Space::Self);
}

VORN_COMPONENT(DemoPanel)
VORN_COMPONENT(UiDemo)
VORN_COMPONENT(CountdownRing)
VORN_COMPONENT(CapsuleMover)

}  // namespace vorn
