/*
 * Runs a self-renewing spawn loop and cleans up after it. Awake fills the route and starts the
 * coroutine; each pass waits for its delay and for room under the limit, places one bot, then
 * calls SpawnBotAI to start the next pass. PlaceBot's result steers the loop: false ends it, true
 * keeps it going even when nothing could be placed. listBotAI is the shared record of spawned
 * bots, pruned before each count and read again when the component is disabled.
 */
#include "game/bots/BotSpawnController.h"

#include "engine/physics/Collider.h"
#include "framework/core/PoolManager.h"
#include "game/bots/AIBot.h"
#include "game/flow/DataManager.h"

namespace vorn {

void BotSpawnController::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("listTargetMove", &BotSpawnController::listTargetMove)
        .Field("parentTargetMove", &BotSpawnController::parentTargetMove)
        .Field("maxBot", &BotSpawnController::maxBot);
    r.Method("SpawnBotAI", &BotSpawnController::SpawnBotAI);
    r.Method("ResetBotAI", &BotSpawnController::ResetBotAI);
}

void BotSpawnController::Awake() {
    TickBehaviour::Awake();
    // A list that is already filled wins over the parent. Child order becomes route order, which
    // the checkpoint number indexes.
    if (listTargetMove.empty() && parentTargetMove)
        for (Transform* child : parentTargetMove->children()) listTargetMove.emplace_back(child);
    SpawnBotAI();
}

void BotSpawnController::OnDisable() {
    TickBehaviour::OnDisable();
    ResetBotAI();
}

void BotSpawnController::SpawnBotAI() {
    // Stopping the previous routine first keeps a single loop however often this is called.
    StopCoroutine(corSpawnBotAI);
    if (gameObject()->activeInHierarchy()) corSpawnBotAI = StartCoroutine(IESpawnBotAI(), "IESpawnBotAI");
}

bool BotSpawnController::CheckSpawnBotAI() {
    // An inactive bot no longer counts, so it is dropped before the comparison: with maxBot 5 and
    // one of five listed bots inactive, 4 < 5 allows a spawn.
    std::erase_if(listBotAI, [](const Ref<AIBot>& b) { return !b || !b->gameObject()->activeSelf(); });
    return static_cast<int>(listBotAI.size()) < maxBot;
}

void BotSpawnController::ResetBotAI() {
    PoolManager* pools = PoolManager::Instance();
    if (!pools) return;
    // Walks a copy, so a change to listBotAI during a return cannot break the iteration.
    for (const auto& bot : std::vector<Ref<AIBot>>(listBotAI))
        if (bot && bot->gameObject()->activeSelf()) pools->ReturnToPool("AIBot", bot->gameObject());
}

Vector3 BotSpawnController::SpawnPosition(const Transform* target) {
    return target->position() - target->forward() * 0.5f;
}

Quaternion BotSpawnController::SpawnRotation(const Transform* target) {
    // Only the yaw is used, which keeps the bot upright: a target at yaw 90 gives 270.
    return Quaternion::Euler(0, target->eulerAngles().y + 180, 0);
}

Routine BotSpawnController::IESpawnBotAI() {
    co_await WaitForSeconds(Random::Range(7.0f, 10.0f));
    co_await WaitUntil([this] { return CheckSpawnBotAI(); });
    if (!PlaceBot()) co_return;  // the end of the route: no more bots for this map
    SpawnBotAI();
}

bool BotSpawnController::PlaceBot(AIBot** placed) {
    if (placed) *placed = nullptr;
    const UtilityGamePlay* gp = DataManager::GamePlayUtility();
    const int cp = gp ? gp->Profile.CheckPointCurrent() : -1;
    const int count = static_cast<int>(listTargetMove.size());
    // With 5 entries, checkpoint 3 still spawns at index 3 and checkpoint 4 ends the loop. An
    // empty list also ends here, since -1 >= -1, so the clamp below always has a valid range.
    // Without gameplay data, cp is -1 and a filled list uses entry 0.
    if (cp >= count - 1) return false;
    const int i = Mathf::Clamp(cp, 0, count - 1);
    const Transform* target = listTargetMove[i].get();
    PoolManager* pools = PoolManager::Instance();
    // True here means "not finished": the loop waits and tries again.
    if (!target || !pools) return true;
    const Vector3 at = SpawnPosition(target);
    if (!pools->GetFromPool("SmokeBot", at, Quaternion::identity))
        Log::Warning("[BotSpawnController] no effect from the pool \"SmokeBot\"");
    GameObject* go = pools->GetFromPool("AIBot", at, SpawnRotation(target));
    AIBot* bot = go ? go->GetComponent<AIBot>() : nullptr;
    if (!bot) {
        Log::Warning("[BotSpawnController] no bot from the pool \"AIBot\"; trying again later");
        return true;
    }
    bot->ListTargetMoveRandom = listTargetMove;
    bot->BotAIState = BotAIState::MoveToTarget;
    bot->numberCheckPoint = i;
    bot->SetTargetRandom(i);
    listBotAI.emplace_back(bot);
    if (placed) *placed = bot;
    return true;
}

void BoxReturnBot::OnTriggerEnter(Collider* other) {
    if (!other) return;
    if (AIBot* bot = other->gameObject()->GetComponentInParent<AIBot>()) bot->ReturnBot();
}

VORN_COMPONENT(BotSpawnController)
VORN_COMPONENT(BoxReturnBot)

}  // namespace vorn
