// BaseUI: the base of every panel. Show fades in on unscaled time (or shows at once), Hide
// fades out in 0.1 s; a panel's canvas group carries its alpha and whether it takes pointers.
#pragma once

#include "engine/ui/Canvas.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class BaseUI : public TickBehaviour {
public:
    Ref<CanvasGroup> Group;

    void Awake() override;
    virtual void SetInfo() {}
    virtual void Init() {}
    virtual void OnShow();
    virtual void Show(float duration);
    virtual void OnHide();
    virtual void Hide();

    static void Reflect(Reflector& r);

protected:
    CoroutineHandle corFade;

private:
    Routine FadeIn(float duration);
    Routine FadeOut();
    CanvasGroup* group();
};

}  // namespace vorn
