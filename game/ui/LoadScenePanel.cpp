/*
 * Holds the panel opaque while one coroutine waits out the load and a second animates the text and
 * sets the mode's picture. OnShow restarts both, so a new call replaces a run in progress along
 * with its callbacks.
 */
#include "game/ui/LoadScenePanel.h"

#include "engine/tween/Tween.h"
#include "game/flow/ManagerGame.h"

namespace vorn {

namespace {
CanvasGroup* GroupOf(BaseUI* panel) {
    if (!panel->Group) {
        panel->Group = panel->GetComponent<CanvasGroup>();
        if (!panel->Group) panel->Group = panel->gameObject()->AddComponent<CanvasGroup>();
    }
    return panel->Group.get();
}
}  // namespace

void LoadScenePanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("txtLoading", &LoadScenePanel::txtLoading);
    r.Field("imageLoadScene", &LoadScenePanel::imageLoadScene);
}

void LoadScenePanel::OnShow(CoroutineHandle c, std::function<void()> onDark, std::function<void()> complete) {
    Show(0);
    StopCoroutine(corShow_);
    corShow_ = StartCoroutine(IEShow(std::move(c), std::move(onDark), std::move(complete)), "IEShow");
}

Routine LoadScenePanel::IEShow(CoroutineHandle c, std::function<void()> onDark, std::function<void()> complete) {
    running_ = true;
    StopCoroutine(corText_);
    corText_ = StartCoroutine(IELoadingText(), "IELoadingText");
    CanvasGroup* g = GroupOf(this);
    g->alpha = 1;
    // Alpha is already 1, so this fade and the next change nothing visible and serve as waits.
    // This one starts before the load is awaited, so a load of 0.1 s still gives the curtain 0.3 s
    // before onDark.
    Tween fadeIn = Tween::Fade(g, 1, 0.3f).SetUpdate(true);
    co_await c;
    co_await fadeIn.WaitForCompletion();
    if (onDark) onDark();
    Tween hold = Tween::Fade(g, 1, 0.5f).SetUpdate(true);
    co_await hold.WaitForCompletion();
    // Cleared before the callback, so isRunning() is already false inside complete.
    running_ = false;
    if (complete) complete();
    Hide();
}

Routine LoadScenePanel::IELoadingText() {
    if (imageLoadScene)
        if (ModeData* mode = ManagerGame::isInitialized() ? ManagerGame::Instance()->CurrentMode() : nullptr)
            imageLoadScene->sprite = mode->SpriteLoadScene;
    int dots = 0;
    while (true) {
        if (txtLoading) txtLoading->text = "LOADING" + std::string(dots, '.');
        dots = (dots + 1) % 4;
        co_await WaitForSeconds(0.1);
    }
}

VORN_COMPONENT(LoadScenePanel)

}  // namespace vorn
