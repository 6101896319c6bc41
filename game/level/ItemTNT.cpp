/*
 * Hands the player a TNT charge and hides the stick until its carrier is dead or gone. Interact()
 * turns away a player who can already use one, lets PickUpTNT() make the swap, then leaves
 * IEWaitPlayerDie() watching the carrier, with corWaitPlayerDie as the handle of that one wait.
 */
#include "game/level/ItemTNT.h"

#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

void ItemTNT::Reflect(Reflector& r) {
    Items::Reflect(r);
    r.Field("meshRenTNT", &ItemTNT::meshRenTNT)
        .Field("parentConstrain", &ItemTNT::parentConstrain)
        .Field("parentConstraint", &ItemTNT::parentConstraint);
    r.Method("SetCon", &ItemTNT::SetCon);
    r.Method("PickUpTNT", &ItemTNT::PickUpTNT);
}

void ItemTNT::Awake() {
    Items::Awake();
    if (!meshRenTNT) meshRenTNT = GetComponentInChildren<MeshRenderer>(true);
    if (!parentConstraint) parentConstraint = GetComponent<ParentConstraint>();
}

void ItemTNT::Interact() {
    if (LevelSeams::IsCanUsedTNT(level::Controller())) return;
    PickUpTNT();
    // An older wait would show the mesh again on its own carrier's death, so it is stopped before
    // a new one starts.
    if (!corWaitPlayerDie.IsNull()) StopCoroutine(corWaitPlayerDie);
    corWaitPlayerDie = StartCoroutine(IEWaitPlayerDie(level::Movement()), "IEWaitPlayerDie");
}

void ItemTNT::PickUpTNT() {
    LevelSeams::ActiveTNT(level::Controller(), true);
    if (meshRenTNT) meshRenTNT->SetEnabled(false);
}

Routine ItemTNT::IEWaitPlayerDie(Ref<MovementPlayer> carrier) {
    // A carrier destroyed for a fresh spawn has died as well.
    auto dead = [&carrier] { return !carrier || carrier->IsPlayerDie(); };
    // dead holds carrier by reference; that stays valid across the wait because the parameter
    // lives in the coroutine's frame.
    co_await WaitUntil(dead);
    if (meshRenTNT) meshRenTNT->SetEnabled(true);
    corWaitPlayerDie = {};
}

void ItemTNT::SetCon() {
    if (!parentConstraint) return;
    parentConstraint->SetSources({ConstraintSource{parentConstrain.get(), 1}});
    parentConstraint->SetConstraintActive(true);
}

VORN_COMPONENT(ItemTNT)

}  // namespace vorn
