// Pointer events of the UI. Each pointer goes to the topmost graphic under it (canvases by
// sortingOrder, then later siblings first); the event then goes to the nearest object, from
// that graphic up through its parents, with a handler for it. PointerUp goes to the object
// that took the press even when the pointer has left it; a click needs the release over the
// same click handler and no drag.
//   class Pad : public Script, public IPointerDownHandler, public IDragHandler { ... };
#pragma once

#include "engine/core/Core.h"

namespace vorn {

enum class PointerPhase { Began, Moved, Stationary, Ended, Canceled };

struct PointerEventData {
    int pointerId = 0;  // -1: the mouse; touches: their index in the touch list
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Ref<GameObject> pointerPress;
    Ref<GameObject> pointerDrag;
    Ref<GameObject> pointerCurrentRaycast;
    bool dragging = false;
    bool eligibleForClick = false;
    bool used = false;
    void Use() { used = true; }
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

enum class EventTriggerType { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };
}  // namespace vorn
VORN_ENUM_NAMES(vorn::EventTriggerType, {"PointerDown", vorn::EventTriggerType::PointerDown},
                {"PointerUp", vorn::EventTriggerType::PointerUp}, {"PointerClick", vorn::EventTriggerType::PointerClick},
                {"BeginDrag", vorn::EventTriggerType::BeginDrag}, {"Drag", vorn::EventTriggerType::Drag},
                {"EndDrag", vorn::EventTriggerType::EndDrag})
namespace vorn {

// Calls its entries per event in registration order. It takes every pointer event, so none
// reaches its parents.
class EventTrigger final : public Script,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerDown;
        Event<PointerEventData*> callback;
        static void Reflect(StructReflector<Entry>& r) {
            r.Field("eventID", &Entry::eventID).Field("callback", &Entry::callback);
        }
    };
    std::vector<Entry> triggers;

    void AddListener(EventTriggerType type, std::function<void(PointerEventData*)> fn);
    void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
    void OnBeginDrag(PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }
    static void Reflect(Reflector& r);

private:
    void Fire(EventTriggerType type, PointerEventData& e);
};

// What the pointers did this frame, fed by the input layer or by tests.
struct PointerSample {
    int id;  // the pointerId events report
    Vector2 position;
    PointerPhase phase;
    long long key = kNoKey;  // what stays the same for the pointer's whole life (default: id)
    bool fromInput = false;  // listed every frame while it lasts; gone means released
    static constexpr long long kNoKey = -(1ll << 62);
};

class EventSystem {
public:
    // Queues a pointer sample for the next dispatch (tests, automation, the input layer).
    static void Inject(int pointerId, const Vector2& position, PointerPhase phase);
    // Where samples come from each frame besides injection (the input layer installs one).
    static void SetPointerSource(std::function<void(std::vector<PointerSample>&)> source);
    // The topmost raycast target under a screen point, or null.
    static GameObject* RaycastTop(const Vector2& screenPoint);
    // Pixels a pointer must move before a drag starts.
    static constexpr float dragThreshold = 10.0f;
};

}  // namespace vorn
