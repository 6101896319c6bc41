// UIManager: one persistent overlay canvas ("UI ROOT") holding one hidden instance of every
// panel of the "PanelConfig" asset; panels are shown, hidden and found by their type.
//   UIManager::ShowPanel<WinPanel>(0.3f);   UIManager::Panel<GamePlayPanel>()->...;
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "framework/ui/BaseUI.h"

namespace vorn {

class PanelConfig final : public Asset {
public:
    std::vector<Ref<GameObject>> Panels;  // templates, one per panel type
    static void Reflect(Reflector& r) { r.Field("Panels", &PanelConfig::Panels); }
};

class UIManager {
public:
    static inline Ref<GameObject> UIRoot;
    static inline Ref<PanelConfig> Config;
    static inline std::map<std::string, Ref<BaseUI>> Panels;
    static inline Ref<vorn::Canvas> Canvas;
    static inline Ref<CanvasScaler> canvasScaler;

    static void OnInit();
    static void InitUI();
    static void SpawnRoot();
    static void InitPanels();
    static vorn::Canvas* SpawnCanvas(const std::string& name, int sortingOrder);
    static vorn::Canvas* CreateCanvas(const std::string& name, int sortingOrder) { return SpawnCanvas(name, sortingOrder); }
    static void SetResolution(int width, int height);
    static BaseUI* SpawnUI(BaseUI* panel, GameObject* root, bool createNew);
    static void AddPanels(const std::vector<BaseUI*>& panels, GameObject* root);
    static void HideAllPanel();
    // ShowPanel by the panel type's registered name, for callers that cannot name the type
    // (a panel built elsewhere, automation). Null with an error line when no such panel exists.
    static BaseUI* ShowPanelByName(const std::string& typeName, float duration);
    static bool HasPanel(const std::string& typeName);

    template <class T>
    static T* ShowPanel(float duration) {
        if (!UIRoot) SpawnRoot();
        Fresh();
        const std::string key = TypeOf<T>().name;
        if (!Panels.count(key) || !Panels[key]) {
            T* made = SpawnUI<T>(false);
            if (!made) {
                Log::Error("[VORN] no panel template of type " + key + " to show");
                return nullptr;
            }
            Panels[key] = made;
        }
        return static_cast<T*>(Present(Panels[key].get(), duration));
    }

    template <class T>
    static void HidePanel() {
        Fresh();
        auto it = Panels.find(TypeOf<T>().name);
        if (it == Panels.end() || !it->second) return;
        it->second->gameObject()->SetActive(false);
        if (!it->second->transform()->parent() && UIRoot) it->second->transform()->SetParent(UIRoot->transform(), false);
    }

    template <class T>
    static T* Panel() {
        Fresh();
        auto it = Panels.find(TypeOf<T>().name);
        return it == Panels.end() ? nullptr : dynamic_cast<T*>(it->second.get());
    }

    template <class T>
    static T* GetPanel() {
        if (!Config) return nullptr;
        for (const auto& t : Config->Panels)
            if (t)
                if (T* p = t->GetComponent<T>()) return p;
        return nullptr;
    }

    template <class T>
    static T* SpawnUI(bool isActivate) {
        T* tmpl = GetPanel<T>();
        if (!tmpl) return nullptr;
        if (!UIRoot) SpawnRoot();
        GameObject* copy = Instantiate(tmpl->gameObject(), UIRoot->transform(), false);
        copy->SetName(TypeOf<T>().name);
        copy->SetActive(isActivate);
        return copy->GetComponent<T>();
    }

private:
    // Activates, fills (SetInfo), shows and raises a panel of the dictionary.
    static BaseUI* Present(BaseUI* p, float duration);
    // Entries of a finished run read null: start over with an empty dictionary.
    static void Fresh();
};

}  // namespace vorn
