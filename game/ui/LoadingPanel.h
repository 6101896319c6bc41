// LoadingPanel: the loading screen shown while the start-up sequence runs. Shows
// "LOADING 42%..." and fills its bar from its splash; on completion hides itself once, asks
// for the banner and shows the menu.
#pragma once

#include "engine/ui/Graphic.h"
#include "framework/ui/BaseUI.h"
#include "game/flow/Splash.h"

namespace vorn {

class LoadingPanel : public BaseUI {
public:
    Ref<Splash> w_Splash;
    Ref<Text> txtPercentLoading;
    Ref<Image> imgLoadingProgress;
    bool isCompleted = false;

    void Awake() override;
    void OnEnable() override;

    void OnProgressPercent(float percent);
    void OnComplete();
    void Completed();

    // "LOADING " + the percentage with no decimals + "%...".
    static std::string LoadingText(float percent);

    static void Reflect(Reflector& r);
};

}  // namespace vorn
