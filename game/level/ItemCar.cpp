/*
 * Drives the car through its waypoints in a coroutine that starts one move tween per leg and
 * sleeps for the same time before the next. Interact runs once, hands the player to ControllerGame
 * and starts the drive. The last waypoint's tween calls MoveEndCar, which picks the ending from
 * typeTeleport. The flags isStart and ended_ guard the two ends of the ride and are not reset
 * here.
 */
#include "game/level/ItemCar.h"

#include "framework/ui/UIManager.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/ui/FlowPopups.h"

namespace vorn {

void ItemCar::Reflect(Reflector& r) {
    Items::Reflect(r);
    r.Field("typeTeleport", &ItemCar::typeTeleport)
        .Field("camCar", &ItemCar::camCar)
        .Field("car", &ItemCar::car)
        .Field("listTargetMove", &ItemCar::listTargetMove)
        .Field("targetSpawnPlayer", &ItemCar::targetSpawnPlayer)
        .Field("targetTele", &ItemCar::targetTele);
}

void ItemCar::OnDisable() {
    Items::OnDisable();
    // Stops the leg in progress when the component is disabled; tweenMoveBus holds just the latest
    // leg.
    tweenMoveBus.Kill();
}

void ItemCar::Interact() {
    if (isStart) return;
    isStart = true;
    if (camCar) camCar->SetActive(true);
    if (ControllerGame* g = ControllerGame::Current()) g->MoveBusOrHelocopter(true, targetTele.get(), car.get());
    ManagerAudio::PlaySoundOne("CarDriver");
    MoveCar();
}

void ItemCar::MoveCar() { StartCoroutine(IEMoveCar(), "IEMoveCar"); }

Routine ItemCar::IEMoveCar() {
    if (!car) co_return;
    distanceMoveCar.clear();
    // All distances are taken before the car moves, so each is a straight line from the start.
    // Waypoints 30 m and 45 m away give legs of 2 s and 3 s, even if they lie 15 m apart. A
    // missing waypoint stores 0 to keep the indices in step with listTargetMove.
    for (const auto& t : listTargetMove)
        distanceMoveCar.push_back(t ? Vector3::Distance(car->position(), t->position()) : 0.0f);
    for (size_t i = 0; i < listTargetMove.size(); ++i) {
        Transform* target = listTargetMove[i].get();
        if (!target) {
            Log::Warning("[ItemCar] " + gameObject()->name() + ": waypoint " + std::to_string(i) + " is missing; skipped");
            continue;
        }
        const float duration = LegDuration(typeTeleport, distanceMoveCar[i]);
        // The turn runs alongside the move and takes 0.5 s whatever the length of the leg.
        Tween::LocalRotate(car.get(), target->localEulerAngles(), kTimeTurn).SetEase(Ease::Linear);
        tweenMoveBus = Tween::LocalMove(car.get(), target->localPosition(), duration).SetEase(Ease::Linear);
        if (i + 1 == listTargetMove.size()) tweenMoveBus.OnComplete([this] { MoveEndCar(); });
        co_await WaitForSeconds(duration);
    }
}

void ItemCar::MoveEndCar() {
    // Once per ride, whatever calls it.
    if (ended_) return;
    ended_ = true;
    switch (typeTeleport) {
        case TypeTeleport::Teleport: MoveCarEndRoad(); break;
        case TypeTeleport::EndGame: MoveCarEndGame(); break;
        case TypeTeleport::NewChapter: NewChapter(); break;
        case TypeTeleport::None: break;
    }
}

// Undoes what Interact set up: the player is released at targetSpawnPlayer, the car's camera goes
// off and the engine sound stops.
void ItemCar::MoveCarEndRoad() {
    if (ControllerGame* g = ControllerGame::Current()) g->MoveBusOrHelocopter(false, targetSpawnPlayer.get(), nullptr);
    if (camCar) camCar->SetActive(false);
    ManagerAudio::StopSounds("CarDriver");
}

void ItemCar::MoveCarEndGame() {
    // The mode is marked as completed before the win panel opens; without a profile the panel
    // still appears.
    if (UtilityGamePlay* gp = DataManager::GamePlayUtility()) gp->Profile.SetModeCompleted();
    UIManager::ShowPanel<WinPanel>(1);
    AnalyticFirebase::LogPopupWin(ManagerGame::CurrentNameMode());
}

void ItemCar::NewChapter() {
    if (camCar) camCar->SetActive(false);
    UIManager::ShowPanel<NewChapterPanel>(1);
}

VORN_COMPONENT(ItemCar)

}  // namespace vorn
