// Per-runtime UI state: live canvases and graphics, pointer states, the per-frame layout and
// pointer dispatch.
#pragma once

#include <map>
#include <vector>

#include "engine/ui/EventSystem.h"

namespace vorn {

class Canvas;
class Graphic;

class UIWorld {
public:
    UIWorld();
    ~UIWorld();
    static UIWorld& Get();    // made on first use in the current runtime
    static UIWorld* Find();   // null if the runtime has no UI yet

    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    void AddGraphic(Graphic* g);
    void RemoveGraphic(Graphic* g);

    void Inject(const PointerSample& s) { injected_.push_back(s); }
    std::function<void(std::vector<PointerSample>&)> source;

    GameObject* RaycastTop(const Vector2& screenPoint) const;
    void LayoutAll();
    void DispatchPointers();
    // Root canvases in draw order (lowest sortingOrder first); valid until the next call.
    const std::vector<Canvas*>& RootCanvasesInDrawOrder() const;

private:
    struct PointerState {
        PointerEventData data;
        Ref<GameObject> dragHandler;
        bool fromInput = false;
        long frameSeen = 0;
    };
    void Handle(const PointerSample& s);
    void Release(long long key, PointerState& st, const Vector2& position, bool canceled);

    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<Graphic>> graphics_;
    std::map<long long, PointerState> pointers_;
    std::vector<long long> staleScratch_;
    std::vector<PointerSample> injected_;
    std::vector<PointerSample> frame_;
    int layoutSystem_ = 0, pointerSystem_ = 0;
    mutable std::vector<Canvas*> rootsScratch_;
    std::vector<Ref<Canvas>> layoutScratch_;
};

}  // namespace vorn
