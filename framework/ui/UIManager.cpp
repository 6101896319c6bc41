/*
 * Keeps the panels in a static map from registered type name to instance, under one root canvas.
 * The startup hook loads the config, spawns the root and makes an inactive copy of each accepted
 * template. Later show calls make sure the root exists, drop stale entries, spawn the panel if its
 * entry is missing or null, and hand it to Present.
 */
#include "framework/ui/UIManager.h"

#include "framework/core/Vorn.h"

namespace vorn {

void UIManager::Fresh() {
    // A null root means the map belongs to a finished run. SpawnRoot clears the map itself, so
    // show calls can create the root first and call this afterwards.
    if (!UIRoot) Panels.clear();
}

void UIManager::OnInit() { InitUI(); }

void UIManager::InitUI() {
    Config = Resources::Load<PanelConfig>("PanelConfig");
    SpawnRoot();
    InitPanels();
    if (UIRoot) KeepAcrossLoads(UIRoot.get());
}

void UIManager::SpawnRoot() {
    if (UIRoot) return;
    Panels.clear();
    Canvas = SpawnCanvas("UI ROOT", 10);
    UIRoot = Canvas->gameObject();
    KeepAcrossLoads(UIRoot.get());
}

// Also makes the new object the UIRoot, so panels spawned later without a root of their own go
// under it.
vorn::Canvas* UIManager::SpawnCanvas(const std::string& name, int sortingOrder) {
    GameObject* go = GameObject::Create(name);
    UIRoot = go;
    auto* c = go->AddComponent<vorn::Canvas>();
    c->renderMode = RenderMode::ScreenSpaceOverlay;
    c->sortingOrder = sortingOrder;
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    // The orientation is decided once, from the window's aspect.
    const Vector2 screen = vorn::Canvas::screenSize();
    // A square window counts as landscape.
    scaler->referenceResolution = screen.x >= screen.y ? Vector2(1920, 1080) : Vector2(1080, 1920);
    scaler->matchWidthOrHeight = 0.5f;
    canvasScaler = scaler;
    c->UpdateLayout();
    return c;
}

void UIManager::SetResolution(int width, int height) {
    if (canvasScaler) canvasScaler->referenceResolution = Vector2(static_cast<float>(width), static_cast<float>(height));
}

// With createNew false the given object itself is moved under the root and hidden; no copy is
// made. A null root falls back to UIRoot.
BaseUI* UIManager::SpawnUI(BaseUI* panel, GameObject* root, bool createNew) {
    if (!panel) return nullptr;
    if (!root) root = UIRoot.get();
    // A copy is made under the root at once, so it never lays out as a root canvas of its own.
    GameObject* go = createNew ? Instantiate(panel->gameObject(), root ? root->transform() : nullptr, false)
                               : panel->gameObject();
    if (!go) return nullptr;
    if (root && go->transform()->parent() != root->transform()) go->transform()->SetParent(root->transform(), false);
    go->SetActive(false);
    go->SetName(panel->gameObject()->name());
    // Finds the panel's index on the template and takes the component at the same index on the
    // copy. This picks the right one when an object carries several panels, and relies on copies
    // keeping the component order.
    const auto& comps = panel->gameObject()->components();
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == panel) return dynamic_cast<BaseUI*>(go->components()[i].get());
    return go->GetComponent<BaseUI>();
}

void UIManager::InitPanels() {
    Fresh();
    if (!Config) return;
    for (const auto& t : Config->Panels) {
        BaseUI* tmpl = t ? t->GetComponent<BaseUI>() : nullptr;
        if (!tmpl) {
            Log::Error("[VORN] PanelConfig holds a template without a panel component");
            continue;
        }
        // The same registered name is used by the typed calls, so both ways of asking find the
        // same entry.
        const std::string key = tmpl->type().name;
        if (Panels.count(key)) {
            // One template per type: keep the first, say which one was refused.
            Log::Error("[VORN] PanelConfig has a second template of " + key + " ('" + t->name() + "'); keeping the first");
            continue;
        }
        Panels[key] = SpawnUI(tmpl, UIRoot.get(), true);
    }
    Vorn::LogStateInitialize("Panels");
}

// Unlike InitPanels, a later panel of the same type replaces the earlier entry.
void UIManager::AddPanels(const std::vector<BaseUI*>& panels, GameObject* root) {
    Fresh();
    for (BaseUI* p : panels)
        if (p) Panels[p->type().name] = SpawnUI(p, root, false);
}

// Needs a non-null panel, and a live UIRoot if the panel has no parent. SetInfo runs before Show
// so the content is filled in before the fade starts, and becoming the last sibling puts the panel
// above the others under its parent.
BaseUI* UIManager::Present(BaseUI* p, float duration) {
    p->gameObject()->SetActive(true);
    if (!p->transform()->parent()) p->transform()->SetParent(UIRoot->transform(), false);
    p->SetInfo();
    p->Show(duration);
    p->transform()->SetAsLastSibling();
    return p;
}

// Also true for a template that has no live instance yet; nothing is spawned here.
bool UIManager::HasPanel(const std::string& typeName) {
    Fresh();
    if (auto it = Panels.find(typeName); it != Panels.end() && it->second) return true;
    if (Config)
        for (const auto& t : Config->Panels)
            if (BaseUI* b = t ? t->GetComponent<BaseUI>() : nullptr; b && b->type().name == typeName) return true;
    return false;
}

BaseUI* UIManager::ShowPanelByName(const std::string& typeName, float duration) {
    if (!UIRoot) SpawnRoot();
    Fresh();
    auto it = Panels.find(typeName);
    // A key whose panel has been destroyed reads null and is treated as missing, so the panel is
    // spawned again.
    if (it == Panels.end() || !it->second) {
        BaseUI* tmpl = nullptr;
        if (Config)
            for (const auto& t : Config->Panels)
                if (BaseUI* b = t ? t->GetComponent<BaseUI>() : nullptr; b && b->type().name == typeName) {
                    tmpl = b;
                    break;
                }
        if (!tmpl) {
            Log::Error("[VORN] no panel of type " + typeName + " to show (not in PanelConfig)");
            return nullptr;
        }
        // A plain insert would keep the null entry already under this key.
        it = Panels.insert_or_assign(typeName, SpawnUI(tmpl, UIRoot.get(), true)).first;
        if (!it->second) return nullptr;
    }
    return Present(it->second.get(), duration);
}

// Deactivates at once, without Hide or OnHide, so alpha and raycast blocking keep their values
// until the next show.
void UIManager::HideAllPanel() {
    Fresh();
    for (auto& [key, p] : Panels)
        if (p) p->gameObject()->SetActive(false);
}

VORN_ASSET(PanelConfig)
VORN_STARTUP_HOOK(BeforeSceneLoad, 20, "UIManager", [] { UIManager::OnInit(); })

}  // namespace vorn
