// Component of the enemy demo scene: walks the player along waypoints so that the course's
// monster can see, chase and kill it, and brings a fresh player back after a death (no popups).
#pragma once

#include <vector>

#include "framework/core/TickBehaviour.h"

namespace vorn {

class BotSpawnController;

class EnemyDemoWalker : public TickBehaviour {
public:
    Ref<GameObject> playerPrefab;
    std::vector<Ref<Transform>> waypoints;
    float speed = 2.5f;
    float respawnDelay = 4;
    Ref<GameObject> player;
    // A few runners at the start, one every botInterval seconds, besides the spawner's own.
    Ref<BotSpawnController> botSpawner;
    int botsAtStart = 0;
    float botInterval = 2;

    void Start() override;
    void OnUpdate() override;
    static void Reflect(Reflector& r);

private:
    void Spawn();
    Routine FirstBots();
    int next_ = 1;
    float deadFor_ = 0;
};

}  // namespace vorn
