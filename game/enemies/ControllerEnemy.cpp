/*
 * Turns rocket hits into the enemy's death and its removal from the scene. TakeDamage keeps no
 * health of its own: it passes the damage to the current boss bar with a callback, and the bar
 * runs that callback, which leads to MonsterDie, once it is empty. MonsterDie ends a running
 * attack, switches to the die state and starts a coroutine that deactivates the object when the
 * camera no longer sees it. Awake has to come first, because it finds the collider and AI that the
 * other methods test for.
 */
#include "game/enemies/ControllerEnemy.h"

#include "engine/render/Camera.h"
#include "game/enemies/AIEnemy.h"
#include "game/enemies/HealthBossUI.h"

namespace vorn {

void ControllerEnemy::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("enemyAnimator", &ControllerEnemy::enemyAnimator)
        .Field("monsterDie", &ControllerEnemy::monsterDie)
        .Field("skinnedMeshRenderer", &ControllerEnemy::skinnedMeshRenderer)
        .Field("cameraAttack", &ControllerEnemy::cameraAttack)
        .Field("boosterSupport", &ControllerEnemy::boosterSupport);
    r.Method("MonsterDie", &ControllerEnemy::MonsterDie);
    r.Method("OnHealthEmpty", &ControllerEnemy::OnHealthEmpty);
    r.Method("TakeDamage", &ControllerEnemy::TakeDamage);
    r.Method("ChangeSkinEnemy", &ControllerEnemy::ChangeSkinEnemy);
}

std::string ControllerEnemy::CleanName(std::string name) {
    // The search starts again from the front after each erase of 7 characters, the length of
    // "(Clone)". "Bear(Clone) (Clone)" becomes "Bear " and is then trimmed to "Bear".
    for (size_t at; (at = name.find("(Clone)")) != std::string::npos;) name.erase(at, 7);
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!name.empty() && space(name.back())) name.pop_back();
    size_t first = 0;
    while (first < name.size() && space(name[first])) ++first;
    return name.substr(first);
}

// Reads enemyAIBehavior and nameEnemy, so Awake calls it only after setting both. A missing
// animator or controller gives an empty string, just as a usable one does.
std::string ControllerEnemy::AttackStateError() const {
    if (!enemyAIBehavior || !enemyAnimator) return {};  // nothing here waits for an attack
    const Animator* animator = enemyAnimator->GetAnimator();
    const AnimatorController* controller = animator ? animator->runtimeAnimatorController() : nullptr;
    if (!controller) return {};
    if (controller->FindState("Attack") >= 0) return {};
    const std::string asset = controller->name().empty() ? std::string("(unnamed controller)") : controller->name();
    return asset + ": enemy '" + nameEnemy + "': the animator controller has no layer-0 state \"Attack\" (its length is the kill time)";
}

void ControllerEnemy::Awake() {
    TickBehaviour::Awake();
    nameEnemy = CleanName(gameObject()->name());
    if (!colliderMonster) colliderMonster = GetComponent<Collider>();
    enemyAIBehavior = GetComponent<AIEnemy>();
    if (const std::string error = AttackStateError(); !error.empty()) Log::Error(error);
}

void ControllerEnemy::OnEnable() {
    TickBehaviour::OnEnable();
    // MonsterDie switches the collider off, so an enemy that is enabled again needs it back to be
    // hit.
    if (colliderMonster) colliderMonster->SetEnabled(true);
}

void ControllerEnemy::TakeDamage(float damage) {
    HealthBossUI* bar = HealthBossUI::Current();
    if (!bar) {
        Log::Warning("[ControllerEnemy] no boss bar to take " + std::to_string(damage) + " damage on " + nameEnemy);
        return;
    }
    Ref<ControllerEnemy> self(this);
    // The bar runs from 0 to 1, so damage 25 arrives as 0.25 and the fourth such hit empties a
    // full bar.
    bar->TakeDamage(damage / 100, [self] {
        if (self) self->MonsterDie();
    });
}

void ControllerEnemy::MonsterDie() {
    // Listeners run before anything else changes, so they still find the collider on and the die
    // state not yet set.
    if (monsterDie.listenerCount() > 0) monsterDie.Invoke();
    if (boosterSupport) boosterSupport->SetActive(false);
    if (colliderMonster) colliderMonster->SetEnabled(false);
    // A dead monster must not finish an attack it had started.
    StopCoroutine(corAttackPlayer);
    // Stopping the coroutine above skips its own last step, so the close-up camera has to be
    // switched off here.
    if (cameraAttack) cameraAttack->SetActive(false);
    // With an AI the death goes through its state; the animator is driven directly only when there
    // is none.
    if (enemyAIBehavior) {
        enemyAIBehavior->StopIEMonsterAttack();
        enemyAIBehavior->SetStateEnemy(EnemyAIState::Die);
    } else if (enemyAnimator) {
        enemyAnimator->SetDie();
    }
    if (!gameObject()->activeInHierarchy()) return;
    // A repeated death replaces the earlier wait, so one coroutine at a time is left to hide the
    // body.
    StopCoroutine(corHideMonster);
    corHideMonster = StartCoroutine(IEHideMonster(), "IEHideMonster");
}

void ControllerEnemy::AttackPlayer(float timeAttack) {
    // A new attack drops the previous timer, which would otherwise switch the camera off in the
    // middle of this one.
    StopCoroutine(corAttackPlayer);
    if (gameObject()->activeInHierarchy()) corAttackPlayer = StartCoroutine(IEAttackPlayer(timeAttack), "IEAttackPlayer");
}

Routine ControllerEnemy::IEAttackPlayer(float timeAttack) {
    if (cameraAttack) cameraAttack->SetActive(true);
    co_await WaitForSeconds(timeAttack);
    if (cameraAttack) cameraAttack->SetActive(false);
}

Routine ControllerEnemy::IEHideMonster() {
    // CheckHideMonster is true while the body is in view, hence the negation. Without a renderer
    // or main camera it is false, and the body is hidden without waiting for a view change.
    co_await WaitUntil([this] { return !CheckHideMonster(); });
    gameObject()->SetActive(false);
}

AnimatorStateInfo ControllerEnemy::GetCurrentAnimatorStateInfo() const {
    const Animator* animator = enemyAnimator ? enemyAnimator->GetAnimator() : nullptr;
    return animator ? animator->GetCurrentAnimatorStateInfo(0) : AnimatorStateInfo{};
}

bool ControllerEnemy::CheckHideMonster() const {
    if (!skinnedMeshRenderer) return false;
    const Camera* cam = Camera::main();
    if (!cam) return false;
    return GeometryUtility::TestPlanesAABB(GeometryUtility::CalculateFrustumPlanes(cam), skinnedMeshRenderer->bounds());
}

VORN_COMPONENT(ControllerEnemy)

}  // namespace vorn
