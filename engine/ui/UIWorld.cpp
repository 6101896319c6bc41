#include "engine/core/ScratchVectors.h"
#include "engine/ui/UIWorld.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace vorn {
namespace {

template <class I>
bool LiveHandler(Component* c, I*& out) {
    out = dynamic_cast<I*>(c);
    return out && c->isLive();
}

// The nearest object, from `go` up through its parents, with a live handler I.
template <class I>
GameObject* FindHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components()) {
            I* h = nullptr;
            if (LiveHandler(c.get(), h)) return t->gameObject();
        }
    return nullptr;
}

// Calls fn on every live handler I of exactly `go`; a handler may destroy things.
template <class I, class Fn>
bool Execute(GameObject* go, Fn fn) {
    if (!go) return false;
    Ref<GameObject> guard(go);
    // A handler may send other pointer events: each nesting level has its own list.
    static ScratchVectors<Ref<Component>> scratch;
    auto comps = scratch.Borrow();
    for (const auto& c : go->components()) comps->emplace_back(c.get());
    bool any = false;
    for (auto& c : *comps) {
        if (!guard) break;
        I* h = nullptr;
        if (c && LiveHandler(c.get(), h)) {
            fn(h);
            any = true;
        }
    }
    return any;
}

// The topmost raycast target under p in the tree of `rt`, leaving out canvases nested in it
// (they take pointers as their own layers). Children are hit before their parent, later
// siblings before earlier ones.
GameObject* HitIn(RectTransform* rt, const Vector2& p, bool isRoot) {
    if (!isRoot && rt->canvas()) return nullptr;
    const auto& children = rt->childRects();
    for (size_t i = children.size(); i-- > 0;)
        if (GameObject* hit = HitIn(children[i], p, false)) return hit;
    const auto& graphics = rt->graphics();
    for (size_t i = graphics.size(); i-- > 0;) {
        Graphic* g = graphics[i];
        if (!g->isLive() || !g->raycastTarget) continue;
        Transform* t = rt->transform();
        if (rt->ContainsWorldPoint(Vector3(p.x, p.y, 0)) && CanvasGroup::BlocksRaycasts(t) && RectMask2D::Passes(t, p))
            return rt->gameObject();
    }
    return nullptr;
}

// Canvases sort by sortingOrder; at equal orders roots come before the canvases nested in
// them, and otherwise the order they were switched on in.
void SortCanvases(std::vector<Canvas*>& list, std::vector<int>& depth) {
    for (size_t i = 1; i < list.size(); ++i)
        for (size_t j = i; j > 0; --j) {
            Canvas* a = list[j - 1];
            Canvas* b = list[j];
            const bool after = a->sortingOrder > b->sortingOrder || (a->sortingOrder == b->sortingOrder && depth[j - 1] > depth[j]);
            if (!after) break;
            std::swap(list[j - 1], list[j]);
            std::swap(depth[j - 1], depth[j]);
        }
}

PointerPhase FromTouch(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return PointerPhase::Began;
        case TouchPhase::Moved: return PointerPhase::Moved;
        case TouchPhase::Stationary: return PointerPhase::Stationary;
        case TouchPhase::Ended: return PointerPhase::Ended;
        case TouchPhase::Canceled: return PointerPhase::Canceled;
    }
    return PointerPhase::Canceled;
}

// Touches (by index), keyboard-driven touches (ids from 1000, so no index lookup finds them)
// and the left mouse button (-1), as the input layer sampled them this frame.
void ReadInputPointers(std::vector<PointerSample>& out) {
    // Keys keep a finger's state when earlier fingers lift and the indices move down.
    constexpr long long kTouchKeys = 1ll << 40, kVirtualKeys = 2ll << 40;
    for (const Touch& t : Input::touches())
        out.push_back({t.fingerId, t.position, FromTouch(t.phase), kTouchKeys + t.contactId, true});
    for (const Touch& t : Input::virtualTouches())
        out.push_back({1000 + t.fingerId, t.position, FromTouch(t.phase), kVirtualKeys + t.contactId, true});
    const Vector2 mouse(Input::mousePosition());
    const bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0), held = Input::GetMouseButton(0);
    if (down) out.push_back({-1, mouse, PointerPhase::Began, -1, true});
    if (up) out.push_back({-1, mouse, PointerPhase::Ended, -1, true});  // also a press and release in one frame
    if (held && !down) out.push_back({-1, mouse, PointerPhase::Moved, -1, true});
}

}  // namespace

UIWorld::UIWorld() {
    source = ReadInputPointers;
    // The two lists swap every frame: room for several fingers in both, so a second finger
    // (or a key-driven touch beside one) never grows them inside a frame.
    frame_.reserve(16);
    injected_.reserve(16);
    Runtime& rt = Runtime::Current();
    pointerSystem_ = rt.AddSystem(FramePhase::AfterUpdate, 0, [this] { DispatchPointers(); });
    layoutSystem_ = rt.AddSystem(FramePhase::Render, -1000, [this] { LayoutAll(); });
}

UIWorld::~UIWorld() {
    if (Runtime* rt = Runtime::TryCurrent()) {
        rt->RemoveSystem(pointerSystem_);
        rt->RemoveSystem(layoutSystem_);
    }
}

UIWorld& UIWorld::Get() { return Runtime::Current().Module<UIWorld>(); }
UIWorld* UIWorld::Find() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->FindModule<UIWorld>() : nullptr;
}

void UIWorld::AddCanvas(Canvas* c) {
    for (auto& r : canvases_)
        if (r.get() == c) return;
    canvases_.emplace_back(c);
}
void UIWorld::RemoveCanvas(Canvas* c) {
    std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
}
void UIWorld::AddGraphic(Graphic* g) { graphics_.emplace_back(g); }
void UIWorld::RemoveGraphic(Graphic* g) {
    std::erase_if(graphics_, [g](const Ref<Graphic>& r) { return !r || r.get() == g; });
}

const std::vector<Canvas*>& UIWorld::RootCanvasesInDrawOrder() const {
    std::vector<Canvas*>& roots = rootsScratch_;
    roots.clear();
    depthScratch_.clear();
    for (const auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isLive() && c->isRootCanvas() && c->renderMode == RenderMode::ScreenSpaceOverlay) {
            roots.push_back(c);
            depthScratch_.push_back(0);
        }
    SortCanvases(roots, depthScratch_);
    return roots;
}

const std::vector<Canvas*>& UIWorld::CanvasesInDrawOrder() const {
    std::vector<Canvas*>& list = drawScratch_;
    list.clear();
    depthScratch_.clear();
    for (const auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isLive() && c->effectiveRenderMode() == RenderMode::ScreenSpaceOverlay) {
            list.push_back(c);
            depthScratch_.push_back(c->nestingDepth());
        }
    SortCanvases(list, depthScratch_);
    return list;
}

const std::vector<Canvas*>& UIWorld::WorldCanvasesInDrawOrder() const {
    std::vector<Canvas*>& list = worldScratch_;
    list.clear();
    depthScratch_.clear();
    for (const auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isLive() && c->isRootCanvas() && c->renderMode == RenderMode::WorldSpace) {
            list.push_back(c);
            depthScratch_.push_back(0);
        }
    SortCanvases(list, depthScratch_);
    return list;
}

void UIWorld::QueueLayout(RectTransform* root) {
    if (!root || root->queued_) return;
    root->queued_ = true;
    layoutQueue_.emplace_back(root);
}

void UIWorld::LayoutAll() {
    if (rebuilding_) return;
    const Vector2 screen = Canvas::screenSize();
    if (screen != lastScreen_) {
        // Root overlay canvases follow the screen; everything under them is laid out again.
        lastScreen_ = screen;
        for (size_t i = 0; i < canvases_.size(); ++i)
            if (Canvas* c = canvases_[i].get(); c && c->isLive() && c->isRootCanvas()) {
                c->PlaceOnScreen();
                QueueLayout(c->GetComponent<RectTransform>());
            }
    }
    if (layoutQueue_.empty()) return;
    rebuilding_ = true;
    for (size_t i = 0; i < layoutQueue_.size(); ++i) {
        RectTransform* rt = layoutQueue_[i].get();
        if (!rt || !rt->isLive()) continue;
        // A queued ancestor rebuilds this one with it.
        bool covered = false;
        for (RectTransform* p = rt->parentRect(); p && !covered; p = p->parentRect()) covered = p->queued_;
        if (covered) continue;
        rebuilding_ = false;  // the rebuild sets it itself
        LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
        rebuilding_ = true;
        ++rebuilds_;
    }
    for (auto& r : layoutQueue_)
        if (RectTransform* rt = r.get()) rt->queued_ = false;
    layoutQueue_.clear();
    rebuilding_ = false;
}

GameObject* UIWorld::RaycastTop(const Vector2& p) const {
    const auto& list = CanvasesInDrawOrder();
    for (size_t i = list.size(); i-- > 0;)
        if (auto* rt = list[i]->GetComponent<RectTransform>())
            if (GameObject* hit = HitIn(rt, p, true)) return hit;
    return nullptr;
}

void UIWorld::DispatchPointers() {
    frame_.clear();
    frame_.swap(injected_);
    if (source) source(frame_);
    if (frame_.empty() && pointers_.empty()) return;
    LayoutAll();
    const long frame = Time::frameCount();
    for (size_t i = 0; i < frame_.size(); ++i) {
        if (frame_[i].key == PointerSample::kNoKey) frame_[i].key = frame_[i].id;
        Handle(frame_[i]);
    }
    // An input pointer that is no longer listed was released while nobody listened (the
    // application was suspended): its pressed object still gets its pointer-up.
    staleScratch_.clear();
    for (auto& [key, st] : pointers_)
        if (st.fromInput && st.frameSeen != frame) staleScratch_.push_back(key);
    for (long long key : staleScratch_)
        if (auto it = pointers_.find(key); it != pointers_.end()) Release(key, it->second, it->second.data.position, true);
}

void UIWorld::Handle(const PointerSample& s) {
    if (s.phase != PointerPhase::Began && !pointers_.count(s.key)) return;  // no press to go on from
    auto found = pointers_.find(s.key);
    if (found == pointers_.end()) {
        // A new press takes the node a finished one left, so pressing allocates nothing.
        if (!spareNodes_.empty()) {
            auto node = std::move(spareNodes_.back());
            spareNodes_.pop_back();
            node.key() = s.key;
            found = pointers_.insert(std::move(node)).position;
        } else {
            found = pointers_.try_emplace(s.key).first;
        }
    }
    PointerState& st = found->second;
    PointerEventData& d = st.data;
    st.frameSeen = Time::frameCount();
    if (s.phase == PointerPhase::Began) {
        st = PointerState{};
        st.fromInput = s.fromInput;
        st.frameSeen = Time::frameCount();
        d.pointerId = s.id;
        d.position = d.pressPosition = s.position;
        GameObject* hit = RaycastTop(s.position);
        d.pointerCurrentRaycast = hit;
        // The pressed object takes the down event, or is the click handler when none does.
        GameObject* down = FindHandler<IPointerDownHandler>(hit);
        d.pointerPress = down ? down : FindHandler<IPointerClickHandler>(hit);
        st.dragHandler = FindHandler<IDragHandler>(hit);
        d.pointerDrag = st.dragHandler;
        d.eligibleForClick = true;
        Execute<IPointerDownHandler>(down, [&](IPointerDownHandler* h) { h->OnPointerDown(d); });
        return;
    }
    d.pointerId = s.id;
    d.delta = s.position - d.position;
    d.position = s.position;
    if (s.phase == PointerPhase::Moved || s.phase == PointerPhase::Stationary) {
        if (!st.dragHandler) return;
        if (!d.dragging && (d.position - d.pressPosition).magnitude() >= EventSystem::dragThreshold) {
            d.dragging = true;
            Execute<IBeginDragHandler>(st.dragHandler.get(), [&](IBeginDragHandler* h) { h->OnBeginDrag(d); });
            // Dragging something other than the pressed object ends the press without a click.
            if (d.pointerPress.get() != st.dragHandler.get()) {
                Execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler* h) { h->OnPointerUp(d); });
                d.eligibleForClick = false;
                d.pointerPress = nullptr;
            }
        }
        if (d.dragging && d.delta.sqrMagnitude() > 0)
            Execute<IDragHandler>(st.dragHandler.get(), [&](IDragHandler* h) { h->OnDrag(d); });
        return;
    }
    Release(s.key, st, s.position, s.phase == PointerPhase::Canceled);
}

void UIWorld::Release(long long key, PointerState& st, const Vector2& position, bool canceled) {
    PointerEventData& d = st.data;
    GameObject* hit = RaycastTop(position);
    d.pointerCurrentRaycast = hit;
    Execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler* h) { h->OnPointerUp(d); });
    // A click needs the release over the click handler of the pressed object.
    GameObject* click = FindHandler<IPointerClickHandler>(hit);
    if (!canceled && d.eligibleForClick && click && click == d.pointerPress.get())
        Execute<IPointerClickHandler>(click, [&](IPointerClickHandler* h) { h->OnPointerClick(d); });
    if (d.dragging)
        Execute<IEndDragHandler>(st.dragHandler.get(), [&](IEndDragHandler* h) { h->OnEndDrag(d); });
    auto node = pointers_.extract(key);
    if (node && spareNodes_.size() < 8) {
        node.mapped() = PointerState{};
        spareNodes_.push_back(std::move(node));
    }
}

void EventSystem::Inject(int pointerId, const Vector2& position, PointerPhase phase) {
    UIWorld::Get().Inject({pointerId, position, phase});
}

void EventSystem::SetPointerSource(std::function<void(std::vector<PointerSample>&)> source) {
    UIWorld::Get().source = std::move(source);
}

GameObject* EventSystem::RaycastTop(const Vector2& p) {
    UIWorld& w = UIWorld::Get();
    w.LayoutAll();
    return w.RaycastTop(p);
}

void EventTrigger::Reflect(Reflector& r) {
    Script::Reflect(r);
    r.Field("triggers", &EventTrigger::triggers);
}

void EventTrigger::AddListener(EventTriggerType type, std::function<void(PointerEventData*)> fn) {
    for (auto& e : triggers)
        if (e.eventID == type) {
            e.callback.AddListener(std::move(fn));
            return;
        }
    triggers.emplace_back();
    triggers.back().eventID = type;
    triggers.back().callback.AddListener(std::move(fn));
}

void EventTrigger::Fire(EventTriggerType type, PointerEventData& e) {
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i].eventID == type) triggers[i].callback.Invoke(&e);
}

VORN_COMPONENT(EventTrigger)

}  // namespace vorn
