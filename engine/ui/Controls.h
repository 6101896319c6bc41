// Controls: Button (click on release over the pressed button), Toggle (on and off, one of a
// ToggleGroup), Slider (value from a pointer along its rectangle) and a horizontal/vertical
// ScrollRect (drag, normalised position; inertia after a fling, elastic or clamped edges).
#pragma once

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace vorn {

class Selectable : public Script {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::white;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable itself and through the canvas groups above it.
    bool IsInteractable() const;
    // The tint the target graphic shows now (normal, pressed or disabled).
    Color CurrentTint() const;
    bool isPressed() const { return pressed_; }
    // Subclasses that override these call them first.
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

protected:
    bool pressed_ = false;
};

class ToggleGroup;

// Switches on a click; shows its check mark graphic while on. In a group, switching one on
// switches the others off, and an on toggle stays on unless the group allows switching off.
class Toggle final : public Selectable, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    Ref<Graphic> graphic;  // the check mark
    Ref<ToggleGroup> group;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);  // tells listeners on change
    void SetIsOnWithoutNotify(bool on);
    void SetGroup(ToggleGroup* g);

    void OnPointerDown(PointerEventData&) override { pressed_ = IsInteractable(); }
    void OnPointerUp(PointerEventData&) override { pressed_ = false; }
    void OnPointerClick(PointerEventData&) override;
    void Awake() override { UpdateGraphic(); }
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void UpdateGraphic();
    bool isOn_ = false;
    Ref<ToggleGroup> registeredIn_;
};

class ToggleGroup final : public Script {
public:
    bool allowSwitchOff = false;

    // Switches every other toggle of the group off (`toggle` was switched on).
    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    bool AnyTogglesOn() const;
    Toggle* ActiveToggle() const;  // the first one on
    void SetAllTogglesOff(bool notify = true);
    // Without switching off allowed, one toggle is on (the first when none is).
    void EnsureValidState();
    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }
    void Start() override;
    static void Reflect(Reflector& r);

private:
    std::vector<Ref<Toggle>> toggles_;
};

class Button final : public Selectable, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    Event<> onClick;
    void OnPointerDown(PointerEventData&) override { pressed_ = IsInteractable(); }
    void OnPointerUp(PointerEventData&) override { pressed_ = false; }
    void OnPointerClick(PointerEventData&) override {
        if (IsInteractable()) onClick.Invoke();
    }
    static void Reflect(Reflector& r);
};

class Slider final : public Selectable, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;    // stretched from the left to the value
    Ref<RectTransform> handleRect;  // placed at the value
    Event<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v);  // clamped (and rounded for whole numbers); tells listeners on change
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData&) override { pressed_ = false; }
    void Awake() override { UpdateVisuals(); }
    static void Reflect(Reflector& r);

private:
    float Clamp(float v) const;
    void FromPointer(const Vector2& screen);
    void UpdateVisuals();
    float value_ = 0;
};

enum class MovementType { Unrestricted, Elastic, Clamped };
}  // namespace vorn
VORN_ENUM_NAMES(vorn::MovementType, {"Unrestricted", vorn::MovementType::Unrestricted},
                {"Elastic", vorn::MovementType::Elastic}, {"Clamped", vorn::MovementType::Clamped})
namespace vorn {

class ScrollRect final : public Script, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // own rectangle when null
    bool horizontal = true;
    bool vertical = false;
    // Elastic: dragged past an edge the content follows less and less and springs back;
    // Clamped: it stops at the edges.
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the spring takes, about
    bool inertia = true;
    // Fraction of the speed left after one second of gliding.
    float decelerationRate = 0.135f;
    Event<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(const Vector2& v) { velocity_ = v; }
    void StopMovement() { velocity_ = Vector2(0, 0); }
    bool dragging() const { return dragging_; }

    // 0: content's left edge at the viewport's left; 1: right edges aligned.
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float t);
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float t);

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData&) override { dragging_ = false; }
    void LateUpdate() override;
    void OnDisable() override;
    void ValidateContent(LoadContext& ctx) const;
    static void Reflect(Reflector& r);

private:
    RectTransform* view() const;
    // How far the content (moved by `delta`) must go back to fill the view along its axes.
    Vector2 CalculateOffset(const Vector2& delta) const;
    // From the content's anchored units to the view's (and back by dividing).
    float ContentToView(int axis) const;
    void SetContentPosition(Vector2 p);
    Vector2 velocity_;
    Vector2 pointerStart_, contentStart_, previous_;
    bool dragging_ = false;
};

}  // namespace vorn
