/*
 * Connects the splash's progress and completion events to the text, the bar and the move to the
 * menu. Awake subscribes first and OnEnable then starts the loading, so the listeners are in place
 * before the first report. Completed ends the sequence, whether the splash or a direct call
 * reaches it.
 */
#include "game/ui/LoadingPanel.h"

#include "engine/math/Mathf.h"
#include "framework/core/Vorn.h"
#include "framework/ui/UIManager.h"
#include "game/ui/MenuPanel.h"
#include "services/API.h"
#include "services/ads/ServiceAds.h"

namespace vorn {

void LoadingPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("w_Splash", &LoadingPanel::w_Splash);
    r.Field("txtPercentLoading", &LoadingPanel::txtPercentLoading);
    r.Field("imgLoadingProgress", &LoadingPanel::imgLoadingProgress);
}

std::string LoadingPanel::LoadingText(float percent) {
    // A percent of 0.426 becomes 42.6 and shows as 43%.
    return "LOADING " + std::to_string(Mathf::RoundToInt(percent * 100)) + "%...";
}

void LoadingPanel::Awake() {
    BaseUI::Awake();
    if (!w_Splash) w_Splash = GetComponentInChildren<Splash>(true);
    if (w_Splash) {
        w_Splash->OnProgressPercent.AddListener(this, [this](float p) { OnProgressPercent(p); });
        w_Splash->OnComplete.AddListener(this, [this] { OnComplete(); });
    }
}

void LoadingPanel::OnEnable() {
    BaseUI::OnEnable();
    if (UIManager::Canvas) UIManager::Canvas->sortingOrder = 100;
    if (w_Splash) w_Splash->StartLoading();
}

void LoadingPanel::OnProgressPercent(float percent) {
    if (txtPercentLoading) txtPercentLoading->text = LoadingText(percent);
    if (imgLoadingProgress) imgLoadingProgress->SetFillAmount(percent);
}

void LoadingPanel::OnComplete() { Completed(); }

void LoadingPanel::Completed() {
    // The flag is set before anything else, so a second completion cannot ask for the banner or
    // show the menu again.
    if (isCompleted) return;
    isCompleted = true;
    Vorn::Log("Complete");
    OnHide();
    if (auto* ads = API::Get<ServiceAds>()) ads->ShowBanner();
    UIManager::ShowPanel<MenuPanel>(0);
}

VORN_COMPONENT(LoadingPanel)

}  // namespace vorn
