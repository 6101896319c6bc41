/*
 * Moves a spawned player straight from waypoint to waypoint and replaces it some time after it
 * dies. Spawn resets the waypoint index and the death timer that OnUpdate advances, while a
 * separate coroutine places the first bots.
 */
#include "app/sandbox/EnemyDemo.h"

#include "framework/ui/UIManager.h"
#include "game/bots/BotSpawnController.h"
#include "game/player/MovementPlayer.h"
#include "game/ui/FlowPopups.h"

namespace vorn {

void EnemyDemoWalker::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("playerPrefab", &EnemyDemoWalker::playerPrefab)
        .Field("waypoints", &EnemyDemoWalker::waypoints)
        .Field("speed", &EnemyDemoWalker::speed)
        .Field("respawnDelay", &EnemyDemoWalker::respawnDelay)
        .Field("botSpawner", &EnemyDemoWalker::botSpawner)
        .Field("botsAtStart", &EnemyDemoWalker::botsAtStart)
        .Field("botInterval", &EnemyDemoWalker::botInterval);
}

void EnemyDemoWalker::Start() {
    Spawn();
    if (botSpawner && botsAtStart > 0) StartCoroutine(FirstBots(), "FirstBots");
}

Routine EnemyDemoWalker::FirstBots() {
    for (int i = 0; i < botsAtStart; ++i) {
        // With three bots and an interval of 2, the attempts fall at about 0.5, 2.5 and 4.5
        // seconds.
        co_await WaitForSeconds(i == 0 ? 0.5f : botInterval);
        // The spawner is tested again because it may have gone during the wait. A refused attempt
        // uses up its turn.
        if (botSpawner && botSpawner->CheckSpawnBotAI()) botSpawner->PlaceBot();
    }
}

void EnemyDemoWalker::Spawn() {
    if (player) Destroy(player.get());
    player = nullptr;
    // Without a prefab or first waypoint the player stays null, and OnUpdate then does nothing.
    if (!playerPrefab || waypoints.empty() || !waypoints[0]) return;
    player = Instantiate(playerPrefab.get(), waypoints[0]->position(), waypoints[0]->rotation());
    // The player already stands on waypoint 0, so the walk heads for 1.
    next_ = 1;
    deadFor_ = 0;
}

void EnemyDemoWalker::OnUpdate() {
    if (!player) return;
    if (const MovementPlayer* mp = player->GetComponent<MovementPlayer>(); mp && mp->IsPlayerDie()) {
        deadFor_ += Time::deltaTime();
        // The course has no revive flow: the next player simply comes back.
        UIManager::HidePanel<RevivePanel>();
        UIManager::HidePanel<LosePanel>();
        if (deadFor_ >= respawnDelay) Spawn();
        return;
    }
    // After the last waypoint, or at an empty one, the player stays where it is.
    if (next_ >= static_cast<int>(waypoints.size()) || !waypoints[next_]) return;
    Transform* t = player->transform();
    const Vector3 target = waypoints[next_]->position();
    const Vector3 to = target - t->position();
    if (to.magnitude() < 0.05f) {
        ++next_;
        return;
    }
    t->SetPosition(Vector3::MoveTowards(t->position(), target, speed * Time::deltaTime()));
    const Vector3 flat(to.x, 0, to.z);
    // On a purely vertical leg there is no heading to turn to, so the rotation is kept.
    if (flat.sqrMagnitude() > 1e-6f)
        t->SetRotation(Quaternion::Slerp(t->rotation(), Quaternion::LookRotation(flat), Time::deltaTime() * 8));
}

VORN_COMPONENT(EnemyDemoWalker)

}  // namespace vorn
