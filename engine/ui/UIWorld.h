// Per-runtime UI state: live canvases and graphics, pointer states, the layout queue (rebuilt
// in the layout pass, nothing walked when it is empty) and pointer dispatch.
#pragma once

#include <map>
#include <vector>

#include "engine/ui/EventSystem.h"

namespace vorn {

class Canvas;
class Graphic;
class RectTransform;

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
    // Rebuilds the queued layout roots (and every overlay canvas once the screen size changed).
    void LayoutAll();
    void DispatchPointers();
    // Root overlay canvases in draw order (lowest sortingOrder first); valid until the next call.
    const std::vector<Canvas*>& RootCanvasesInDrawOrder() const;
    // Overlay canvases, nested ones included, in draw order: each draws its own tree without
    // the canvases nested in it. Valid until the next call.
    const std::vector<Canvas*>& CanvasesInDrawOrder() const;
    // Root world-space canvases by sortingOrder. Valid until the next call.
    const std::vector<Canvas*>& WorldCanvasesInDrawOrder() const;

    void QueueLayout(RectTransform* root);
    bool rebuildingLayout() const { return rebuilding_; }
    void SetRebuildingLayout(bool on) { rebuilding_ = on; }
    size_t queuedLayouts() const { return layoutQueue_.size(); }
    // Layout roots rebuilt since the runtime started (tests read it to see that nothing ran).
    long layoutRebuilds() const { return rebuilds_; }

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
    std::vector<std::map<long long, PointerState>::node_type> spareNodes_;  // of finished presses
    std::vector<long long> staleScratch_;
    std::vector<PointerSample> injected_;
    std::vector<PointerSample> frame_;
    int layoutSystem_ = 0, pointerSystem_ = 0;
    mutable std::vector<Canvas*> rootsScratch_, drawScratch_, worldScratch_;
    mutable std::vector<int> depthScratch_;
    std::vector<Ref<RectTransform>> layoutQueue_;
    bool rebuilding_ = false;
    long rebuilds_ = 0;
    Vector2 lastScreen_{-1, -1};
};

}  // namespace vorn
