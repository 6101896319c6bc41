// LoadScenePanel: the curtain shown while a mode's scene loads. Shown at once, it waits for
// the loading routine and its own fades, runs onDark, then complete, and fades out.
//   UIManager::ShowPanel<LoadScenePanel>(0)->OnShow(handle, nullptr, [] { ... });
#pragma once

#include <functional>

#include "engine/ui/Graphic.h"
#include "framework/ui/BaseUI.h"

namespace vorn {

class LoadScenePanel : public BaseUI {
public:
    Ref<Text> txtLoading;
    Ref<Image> imageLoadScene;

    using BaseUI::OnShow;
    void OnShow(CoroutineHandle c, std::function<void()> onDark, std::function<void()> complete);
    // The curtain's run is under way.
    bool isRunning() const { return running_; }

    static void Reflect(Reflector& r);

private:
    Routine IEShow(CoroutineHandle c, std::function<void()> onDark, std::function<void()> complete);
    Routine IELoadingText();
    CoroutineHandle corShow_;
    CoroutineHandle corText_;
    bool running_ = false;
};

}  // namespace vorn
