// BotSpawnController: keeps up to maxBot runner bots in play near the player. Every 7-10 s,
// once fewer than maxBot are out, it puts a bot half a metre behind the route target of the
// player's checkpoint, facing away from it, in a puff of smoke; spawning ends for good once the
// player's checkpoint reaches the last route entry.
// BoxReturnBot: a volume that sends every bot entering it back to its pool.
#pragma once

#include <vector>

#include "framework/core/TickBehaviour.h"

namespace vorn {

class AIBot;

class BotSpawnController : public TickBehaviour {
public:
    std::vector<Ref<Transform>> listTargetMove;
    Ref<Transform> parentTargetMove;
    int maxBot = 5;
    std::vector<Ref<AIBot>> listBotAI;
    CoroutineHandle corSpawnBotAI;

    void Awake() override;
    void OnDisable() override;

    void SpawnBotAI();
    bool CheckSpawnBotAI();
    void ResetBotAI();
    // One spawn now (smoke, a bot behind the checkpoint's target, its route); false once the
    // player's checkpoint has reached the last route entry.
    bool PlaceBot(AIBot** placed = nullptr);
    // Where a bot for route entry i appears, and which way it faces.
    static Vector3 SpawnPosition(const Transform* target);
    static Quaternion SpawnRotation(const Transform* target);

    static void Reflect(Reflector& r);

private:
    Routine IESpawnBotAI();
};

class BoxReturnBot : public TickBehaviour {
public:
    void OnTriggerEnter(Collider* other) override;
    static void Reflect(Reflector& r) { TickBehaviour::Reflect(r); }
};

}  // namespace vorn
