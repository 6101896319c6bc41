/*
 * Reads the keys once per frame, keeps the focus as an index into the item list, and turns Return
 * into a synthetic touch. OnUpdate first ends a touch begun in the frame before; otherwise it lets
 * the keys move the focus, change a slider or start the next touch through Press. OnLateUpdate
 * then fits the highlight round the focused item, so it follows what the updates moved. The
 * highlight stays hidden until a key has moved the focus or a slider since the last enabling.
 */
#include "game/ui/KeyFocus.h"

#include "engine/input/Input.h"
#include "framework/ui/BaseUI.h"
#include "framework/ui/UIManager.h"

namespace vorn {

namespace {
Vector2 CentreOf(const Component* c) {
    auto* rt = c->GetComponent<RectTransform>();
    if (!rt) return Vector2(c->transform()->position());
    Vector3 k[4];
    rt->GetWorldCorners(k);
    return Vector2((k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2);
}
}  // namespace

void KeyFocus::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("items", &KeyFocus::items)
        .Field("highlight", &KeyFocus::highlight)
        .Field("padding", &KeyFocus::padding)
        .Field("sliderStep", &KeyFocus::sliderStep)
        .Field("index", &KeyFocus::index);
}

void KeyFocus::OnEnable() {
    TickBehaviour::OnEnable();
    keysUsed_ = false;
    if (highlight) highlight->gameObject()->SetActive(false);
}

void KeyFocus::OnDisable() {
    // A touch still held must end here, since no OnUpdate will release it while the component is
    // disabled.
    Release();
    TickBehaviour::OnDisable();
}

bool KeyFocus::Usable(const Selectable* s) {
    return s && s->gameObject()->activeInHierarchy() && s->enabled() && s->IsInteractable();
}

Selectable* KeyFocus::Focused() const {
    if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
    return items[index].get();
}

void KeyFocus::Focus(Selectable* item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == item) index = static_cast<int>(i);
}

bool KeyFocus::OnTop() const {
    // The panel this belongs to, as a child of the UI root.
    Transform* t = transform();
    const Transform* root = UIManager::UIRoot ? UIManager::UIRoot->transform() : nullptr;
    while (t && t->parent() && t->parent() != root) t = t->parent();
    // With no UI root the climb ends at the topmost transform, which has no siblings to check.
    if (!t || !t->parent()) return true;
    Transform* parent = t->parent();
    for (int i = t->GetSiblingIndex() + 1; i < parent->childCount(); ++i) {
        GameObject* above = parent->GetChild(i)->gameObject();
        if (above->activeSelf() && above->GetComponent<BaseUI>()) return false;
    }
    return true;
}

void KeyFocus::Move(int step) {
    const int n = static_cast<int>(items.size());
    if (n == 0) return;
    keysUsed_ = true;
    // An index outside the list starts just before the end being entered, so a forward step tries
    // item 0 and a backward one item n - 1.
    int i = index < 0 || index >= n ? (step > 0 ? -1 : 0) : index;
    for (int tries = 0; tries < n; ++tries) {
        // The second modulo wraps negatives: from 0 with step -1 and n = 5, -1 + 5 gives 4. After
        // n tries the walk is back at its start, and with nothing usable the index stays.
        i = ((i + step) % n + n) % n;
        if (Usable(items[i].get())) {
            index = i;
            return;
        }
    }
}

void KeyFocus::Press(Selectable* item) {
    Release();
    if (!item) return;
    pressedAt_ = CentreOf(item);
    InputInjector::VirtualTouchEvent(GetInstanceID(), TouchPhase::Began, pressedAt_);
    pressing_ = true;
}

void KeyFocus::Release() {
    if (!pressing_) return;
    InputInjector::VirtualTouchEvent(GetInstanceID(), TouchPhase::Ended, pressedAt_);
    pressing_ = false;
}

void KeyFocus::OnUpdate() {
    // A press lasts one frame, as a quick tap.
    if (pressing_) {
        Release();
        return;
    }
    if (!OnTop()) return;
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    // Taken before the keys below move the focus, so Left and Right in the same frame still adjust
    // the slider that was focused at its start.
    Selectable* focused = Focused();
    auto* slider = dynamic_cast<Slider*>(focused);
    if (Input::GetKeyDown(KeyCode::Tab)) Move(shift ? -1 : 1);
    if (Input::GetKeyDown(KeyCode::DownArrow)) Move(1);
    if (Input::GetKeyDown(KeyCode::UpArrow)) Move(-1);
    const bool left = Input::GetKeyDown(KeyCode::LeftArrow), right = Input::GetKeyDown(KeyCode::RightArrow);
    if (left || right) {
        if (slider && Usable(slider)) {
            keysUsed_ = true;
            slider->SetValue(slider->value() + (right ? 1 : -1) * sliderStep * (slider->maxValue - slider->minValue));
        } else {
            Move(right ? 1 : -1);
        }
    }
    if (Input::GetKeyDown(KeyCode::Return)) {
        // An unusable item (a card coming soon) moves the focus to the next usable one first.
        if (!Usable(Focused())) Move(1);
        // A slider is skipped because a touch at its centre would act on the middle of its track
        // instead of confirming anything.
        if (Usable(Focused()) && !dynamic_cast<Slider*>(Focused())) Press(Focused());
    }
}

void KeyFocus::OnLateUpdate() { PlaceHighlight(); }

void KeyFocus::PlaceHighlight() {
    if (!highlight) return;
    Selectable* item = Focused();
    const bool show = keysUsed_ && Usable(item);
    if (highlight->gameObject()->activeSelf() != show) highlight->gameObject()->SetActive(show);
    if (!show) return;
    auto* rt = item->GetComponent<RectTransform>();
    Transform* up = highlight->transform()->parent();
    auto* parent = up ? up->gameObject()->GetComponent<RectTransform>() : nullptr;
    if (!rt || !parent) return;
    Vector3 k[4];
    rt->GetWorldCorners(k);
    const Vector3 a = parent->transform()->InverseTransformPoint(k[0]);
    const Vector3 b = parent->transform()->InverseTransformPoint(k[2]);
    highlight->SetAnchors(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f));
    highlight->SetPivot(Vector2(0.5f, 0.5f));
    // Corners at x -100 and 100 with padding 14 give a width of 228.
    highlight->SetSizeDelta(Vector2(b.x - a.x + 2 * padding, b.y - a.y + 2 * padding));
    // With centred anchors the position counts from the centre of the parent's rect, while a and b
    // count from its pivot, so the centre is subtracted.
    highlight->SetAnchoredPosition(Vector2((a.x + b.x) / 2, (a.y + b.y) / 2) - parent->rect().center());
}

VORN_COMPONENT(KeyFocus)

}  // namespace vorn
