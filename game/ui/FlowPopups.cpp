#include "game/ui/FlowPopups.h"

#include "framework/ui/UIManager.h"
#include "framework/ui/UIProgress.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/ControllerGame.h"
#include "game/ui/GamePlayPanel.h"
#include "game/ui/MenuPanel.h"

namespace vorn {

namespace {
void Pause() {
    if (ControllerGame* g = ControllerGame::Current()) g->GameState = GameState::Pause;
}
void Resume() {
    if (ControllerGame* g = ControllerGame::Current()) g->GameState = GameState::Playing;
}
template <class P>
void Wire(P* panel) {
    if (!panel->btnContinue) return;
    panel->btnContinue->onClick.AddListener(panel, [panel] {
        ManagerAudio::AudioClickBtn();
        panel->OnClickContinue();
    });
    UIUtilities::AddResizeEffect(panel->btnContinue.get());
}
template <class P>
void ReflectPopup(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("btnContinue", &P::btnContinue);
}
}  // namespace

void CheckPointPanel::Reflect(Reflector& r) { ReflectPopup<CheckPointPanel>(r); }
void CheckPointPanel::Awake() {
    BaseUI::Awake();
    Wire(this);
}
void CheckPointPanel::SetInfo() { Pause(); }
void CheckPointPanel::OnClickContinue() {
    Hide();
    Resume();
}

void RatePanel::Reflect(Reflector& r) { ReflectPopup<RatePanel>(r); }
void RatePanel::Awake() {
    BaseUI::Awake();
    Wire(this);
}
void RatePanel::SetInfo() { Pause(); }
void RatePanel::OnClickContinue() {
    Hide();
    Resume();
}

void RevivePanel::Reflect(Reflector& r) { ReflectPopup<RevivePanel>(r); }
void RevivePanel::Awake() {
    BaseUI::Awake();
    Wire(this);
}
void RevivePanel::SetInfo() { Pause(); }
void RevivePanel::OnClickContinue() {
    Hide();
    if (ControllerGame* g = ControllerGame::Current()) g->ReplayGame(false);
}

void LosePanel::Reflect(Reflector& r) { ReflectPopup<LosePanel>(r); }
void LosePanel::Awake() {
    BaseUI::Awake();
    Wire(this);
}
void LosePanel::SetInfo() { Pause(); }
void LosePanel::OnClickContinue() {
    Hide();
    if (ControllerGame* g = ControllerGame::Current()) g->ReplayGame(false);
}

void WinPanel::Reflect(Reflector& r) { ReflectPopup<WinPanel>(r); }
void WinPanel::Awake() {
    BaseUI::Awake();
    Wire(this);
}
void WinPanel::SetInfo() { Pause(); }
void WinPanel::OnClickContinue() {
    Hide();
    UIManager::HidePanel<GamePlayPanel>();
    UIManager::ShowPanel<MenuPanel>(0);
}

void NewChapterPanel::Reflect(Reflector& r) { ReflectPopup<NewChapterPanel>(r); }
void NewChapterPanel::Awake() {
    BaseUI::Awake();
    Wire(this);
}
void NewChapterPanel::SetInfo() { Pause(); }
void NewChapterPanel::OnClickContinue() {
    Hide();
    if (ControllerGame* g = ControllerGame::Current()) g->IncreaseCheckpoint();
}

VORN_COMPONENT(CheckPointPanel)
VORN_COMPONENT(RatePanel)
VORN_COMPONENT(RevivePanel)
VORN_COMPONENT(LosePanel)
VORN_COMPONENT(WinPanel)
VORN_COMPONENT(NewChapterPanel)

}  // namespace vorn
