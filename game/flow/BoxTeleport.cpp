/*
 * Acts on a collider tagged "Player" entering the trigger, and typeTeleport alone decides what
 * follows: a move within the level, the end of the mode or the end of a chapter.
 */
#include "game/flow/BoxTeleport.h"

#include "framework/ui/UIManager.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/ui/FlowPopups.h"

namespace vorn {

void BoxTeleport::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("targetTeleport", &BoxTeleport::targetTeleport);
    r.Field("typeTeleport", &BoxTeleport::typeTeleport);
}

void BoxTeleport::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    switch (typeTeleport) {
        // This is the default, so a box whose type was never set does nothing.
        case TypeTeleport::None:
            break;
        case TypeTeleport::Teleport:
            if (ControllerGame* g = ControllerGame::Current()) g->PlayerTeleport(targetTeleport.get());
            break;
        // Ending the mode shows the popup, reports it and marks the mode completed in the profile;
        // without gameplay data only that last step is skipped.
        case TypeTeleport::EndGame:
            UIManager::ShowPanel<WinPanel>(1);
            AnalyticFirebase::LogPopupWin(ManagerGame::CurrentNameMode());
            if (UtilityGamePlay* gp = DataManager::GamePlayUtility()) gp->Profile.SetModeCompleted();
            break;
        // Unlike EndGame, this sends no event and leaves the profile untouched here.
        case TypeTeleport::NewChapter:
            UIManager::ShowPanel<NewChapterPanel>(1);
            break;
    }
}

VORN_COMPONENT(BoxTeleport)

}  // namespace vorn
