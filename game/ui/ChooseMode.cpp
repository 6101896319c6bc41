/*
 * Fills a mode card from ManagerGame's mode list and starts that mode when the card is clicked.
 * SetMode stores the id and draws the card; later calls look the mode up again by idMode, so the
 * card holds no pointer to its data. A click passes IsChoosable, closes the menu, resets a
 * completed mode and loads it.
 */
#include "game/ui/ChooseMode.h"

#include "framework/core/Vorn.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIProgress.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/ProfileRules.h"
#include "game/ui/MenuPanel.h"

namespace vorn {

namespace {
// Returns null when the manager is not up or the id is outside the list, so callers treat both as
// a missing mode.
ModeData* ModeAt(int id) {
    if (!ManagerGame::isInitialized()) return nullptr;
    auto& list = ManagerGame::Instance()->ListModeData;
    return profile::InRange(list, id) ? list[id].get() : nullptr;
}
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

void ChooseMode::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("txtMode", &ChooseMode::txtMode);
    r.Field("txtProgressCheckpoint", &ChooseMode::txtProgressCheckpoint);
    r.Field("txtOnline", &ChooseMode::txtOnline);
    r.Field("imageBGMode", &ChooseMode::imageBGMode);
    r.Field("imageMode", &ChooseMode::imageMode);
    r.Field("comingSoon", &ChooseMode::comingSoon);
    r.Field("bgPlayer", &ChooseMode::bgPlayer);
    r.Field("idMode", &ChooseMode::idMode);
}

void ChooseMode::Awake() {
    TickBehaviour::Awake();
    btnChoose = GetComponent<Button>();
    if (btnChoose) {
        btnChoose->onClick.AddListener(this, [this] { OnClickChooseMode(); });
        UIUtilities::AddResizeEffect(btnChoose.get());
    }
}

void ChooseMode::OnEnable() {
    TickBehaviour::OnEnable();
    OnChangedTextOnline();
}

void ChooseMode::OnChangedTextOnline() {
    // The number shown is random, not a measured count, and is drawn again on each enable.
    if (txtOnline) txtOnline->text = std::to_string(Random::Range(500, 1000)) + " Online";
}

void ChooseMode::SetMode(int id) {
    idMode = id;
    // Made during the menu's own activation, a card may be set before its Awake has run.
    if (!btnChoose) btnChoose = GetComponent<Button>();
    const ModeData* mode = ModeAt(id);
    // An unknown id counts as coming soon, so the card is greyed and its button disabled.
    const bool soon = !mode || mode->IsComingSoon;
    if (mode) {
        if (txtMode) txtMode->text = UIUtilities::ToTitleCaseWithUnderscore(mode->NameMode);
        if (imageBGMode && mode->SpriteBGMode) imageBGMode->sprite = mode->SpriteBGMode;
        if (imageMode && mode->SpriteMode) imageMode->sprite = mode->SpriteMode;
    }
    // A mode not ready yet is greyed out behind its badge.
    const Color tint = soon ? Color(0.5f, 0.53f, 0.58f, 1) : Color::white;
    if (imageBGMode) imageBGMode->color = tint;
    if (imageMode) imageMode->color = tint;
    Show(comingSoon, soon);
    Show(bgPlayer, !soon);
    if (txtOnline) txtOnline->gameObject()->SetActive(!soon);
    if (btnChoose) btnChoose->interactable = !soon;
    OnChangedTextProgressCheckpoint();
}

void ChooseMode::OnChangedTextProgressCheckpoint() {
    const ModeData* mode = ModeAt(idMode);
    const UtilityGamePlay* gp = DataManager::GamePlayUtility();
    if (!txtProgressCheckpoint || !mode) return;
    const int total = mode->Checkpoint;
    // Without saved play data the value is -1, which shows as 0. With total 10, a stored 12 shows
    // as 10/10.
    const int reached = Mathf::Clamp(gp ? gp->Profile.CheckPointInMode(idMode) : -1, 0, total);
    txtProgressCheckpoint->text = std::to_string(reached) + "/" + std::to_string(total);
}

bool ChooseMode::IsChoosable() const {
    const ModeData* mode = ModeAt(idMode);
    return mode && !mode->IsComingSoon;
}

void ChooseMode::OnClickChooseMode() {
    if (!IsChoosable()) return;
    ControllerGame* game = ControllerGame::Current();
    // Checked before the menu is hidden, so a missing controller leaves the player in the menu.
    if (!game) {
        Log::Error("[ChooseMode] no game controller to start mode " + std::to_string(idMode));
        return;
    }
    Vorn::Log("Chon mode");
    ManagerAudio::AudioClickBtn();
    UIManager::HidePanel<MenuPanel>();
    // A completed mode is reset before LoadMode, so the load comes after its saved state has been
    // changed.
    if (UtilityGamePlay* gp = DataManager::GamePlayUtility(); gp && gp->Profile.GetModeCompleted(idMode))
        gp->Profile.ResetMap(idMode);
    game->LoadMode(idMode);
    AnalyticFirebase::LogStartMode(ManagerGame::CurrentNameMode());
}

VORN_COMPONENT(ChooseMode)

}  // namespace vorn
