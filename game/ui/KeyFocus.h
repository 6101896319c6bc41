// KeyFocus: keyboard reach for a panel's controls. Tab / Shift+Tab and the arrow keys move a
// highlight through `items`; Return presses the focused one with a virtual touch at its centre,
// the same path a finger takes (so a covered or disabled control does nothing). On a focused
// slider Left / Right move its value. Only the panel drawn on top listens.
//   {"type": "KeyFocus", "items": ["Menu/Play", "Menu/Shop"], "highlight": "Menu/Focus"}
#pragma once

#include <vector>

#include "engine/ui/Controls.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class KeyFocus : public TickBehaviour {
public:
    std::vector<Ref<Selectable>> items;  // in order; code may add more (the menu's cards)
    Ref<RectTransform> highlight;        // drawn around the focused item once keys were used
    float padding = 14;                  // canvas units the highlight sticks out by
    float sliderStep = 0.05f;            // of the slider's range per key press
    int index = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

    // Moves the focus to an item (kept even when it cannot be pressed now).
    void Focus(Selectable* item);
    Selectable* Focused() const;
    // A press and, next frame, a release at the item's centre.
    void Press(Selectable* item);
    // Usable now: alive, shown and interactable.
    static bool Usable(const Selectable* s);
    // No panel of the UI root drawn above this one.
    bool OnTop() const;

    static void Reflect(Reflector& r);

private:
    void Move(int step);
    void Release();
    void PlaceHighlight();
    bool keysUsed_ = false;
    bool pressing_ = false;
    Vector2 pressedAt_;
};

}  // namespace vorn
