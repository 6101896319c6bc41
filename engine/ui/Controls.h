// Controls: Button (click on release over the pressed button), Slider (value from a pointer
// along its rectangle) and a horizontal/vertical ScrollRect (drag, normalised position).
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
    static void Reflect(Reflector& r);

protected:
    bool pressed_ = false;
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

class ScrollRect final : public Script, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // own rectangle when null
    bool horizontal = true;
    bool vertical = false;
    Event<Vector2> onValueChanged;

    // 0: content's left edge at the viewport's left; 1: right edges aligned.
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float t);
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float t);

    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData&) override {}
    static void Reflect(Reflector& r);

private:
    RectTransform* view() const;
    void Clamp();
};

}  // namespace vorn
