/*
 * Shows and hides a panel by moving its canvas group's alpha. Show and Hide share corFade and stop
 * the fade it holds before starting another, so two fades do not pull the alpha in opposite
 * directions. With or without a fade, both paths end in OnShow or OnHide, which set the final
 * state.
 */
#include "framework/ui/BaseUI.h"

namespace vorn {

void BaseUI::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("Group", &BaseUI::Group);
}

void BaseUI::Awake() {
    TickBehaviour::Awake();
    Init();
}

CanvasGroup* BaseUI::group() {
    if (!Group) {
        Group = GetComponent<CanvasGroup>();
        if (!Group) Group = gameObject()->AddComponent<CanvasGroup>();
    }
    return Group.get();
}

void BaseUI::Show(float duration) {
    gameObject()->SetActive(true);
    // A fade-out still running would hide the panel again.
    StopCoroutine(corFade);
    // Zero or less skips the fade, which also keeps FadeIn from dividing by zero.
    if (duration > 0) {
        corFade = StartCoroutine(FadeIn(duration), "FadeIn");
        return;
    }
    OnShow();
}

Routine BaseUI::FadeIn(float duration) {
    CanvasGroup* g = group();
    g->alpha = 0;
    while (g->alpha < 1) {
        g->alpha = Mathf::MoveTowards(g->alpha, 1, Time::unscaledDeltaTime() / duration);
        co_await WaitForEndOfFrame();
    }
    OnShow();
}

void BaseUI::OnShow() {
    CanvasGroup* g = group();
    g->alpha = 1;
    g->blocksRaycasts = true;
    gameObject()->SetActive(true);
}

void BaseUI::Hide() {
    if (gameObject()->activeInHierarchy()) {
        StopCoroutine(corFade);  // a fade-in still running would show it again
        corFade = StartCoroutine(FadeOut(), "FadeOut");
    } else {
        OnHide();
    }
}

Routine BaseUI::FadeOut() {
    CanvasGroup* g = group();
    while (g->alpha > 0) {
        // Starts from the current alpha: a panel at 0.5 is gone in 0.05 s.
        g->alpha = Mathf::MoveTowards(g->alpha, 0, Time::unscaledDeltaTime() * 10);
        co_await WaitForEndOfFrame();
    }
    OnHide();
}

void BaseUI::OnHide() {
    CanvasGroup* g = group();
    g->alpha = 0;
    // Raycast blocking is left alone during the fade and is switched off only here.
    g->blocksRaycasts = false;
    gameObject()->SetActive(false);
}

VORN_COMPONENT(BaseUI)

}  // namespace vorn
