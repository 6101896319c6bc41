/*
 * Flies the helicopter to one target with a single tween and ends the ride by typeTeleport.
 * Interact works once, guarded by isStart: it turns on the camera, hands the player to
 * ControllerGame, then starts the sound, the blades and the flight. The flight's completion calls
 * MoveEndHelicopter, which either wins the mode or closes the chapter.
 */
#include "game/level/ItemHelicopter.h"

#include "framework/ui/UIManager.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/ui/FlowPopups.h"

namespace vorn {

void ItemHelicopter::Reflect(Reflector& r) {
    Items::Reflect(r);
    r.Field("typeTeleport", &ItemHelicopter::typeTeleport)
        .Field("camHelicopter", &ItemHelicopter::camHelicopter)
        .Field("helicopterBlades", &ItemHelicopter::helicopterBlades)
        .Field("helicopter", &ItemHelicopter::helicopter)
        .Field("targetMove", &ItemHelicopter::targetMove)
        .Field("targetTele", &ItemHelicopter::targetTele);
}

void ItemHelicopter::OnDisable() {
    Items::OnDisable();
    // Stops the flight when the component is disabled.
    tweenMoveHelicopter.Kill();
}

void ItemHelicopter::Interact() {
    if (isStart) return;
    isStart = true;
    if (camHelicopter) camHelicopter->SetActive(true);
    if (ControllerGame* g = ControllerGame::Current())
        g->MoveBusOrHelocopter(true, targetTele.get(), helicopter.get());
    ManagerAudio::PlaySoundOne("Helicopter");
    // A loop count of -1 repeats without end. Each loop adds a full -360 degrees about y at
    // constant speed, so the restart shows no jump.
    if (helicopterBlades)
        Tween::LocalRotate(helicopterBlades.get(), Vector3(0, -360, 0), kTimeBladeTurn, RotateMode::FastBeyond360)
            .SetRelative()
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Restart);
    // The target's local position is used as it is, so the helicopter reaches the target only if
    // both have the same parent space. InQuad makes it start slowly and gain speed.
    if (helicopter && targetMove)
        tweenMoveHelicopter = Tween::LocalMove(helicopter.get(), targetMove->localPosition(), kTimeFly)
                                  .SetDelay(kDelayFly)
                                  .SetEase(Ease::InQuad)
                                  .OnComplete([this] { MoveEndHelicopter(); });
}

void ItemHelicopter::MoveEndHelicopter() {
    switch (typeTeleport) {
        case TypeTeleport::NewChapter: NewChapter(); break;
        case TypeTeleport::EndGame: EndMap(); break;
        // Other values, Teleport among them, have no ending here: the flight just stops at its
        // target.
        default: break;
    }
}

void ItemHelicopter::EndMap() {
    // Completion is stored before the win panel is shown; a missing profile skips just this step.
    if (UtilityGamePlay* gp = DataManager::GamePlayUtility()) gp->Profile.SetModeCompleted();
    UIManager::ShowPanel<WinPanel>(1);
    AnalyticFirebase::LogPopupWin(ManagerGame::CurrentNameMode());
}

void ItemHelicopter::NewChapter() {
    // The ride's camera goes off before the chapter panel opens, whereas EndMap leaves it on.
    if (camHelicopter) camHelicopter->SetActive(false);
    UIManager::ShowPanel<NewChapterPanel>(1);
}

VORN_COMPONENT(ItemHelicopter)

}  // namespace vorn
