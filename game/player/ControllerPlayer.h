// ControllerPlayer: wears the chosen skin and holds what the player carries: the launcher,
// the TNT charge and the shield. The carried things follow attachment points of the worn
// body through parent constraints, re-pointed at every skin change.
//   PlayerManager::GetPlayer<ControllerPlayer>()->OnChangedSkinCharacter(3);
//   if (cp->IsShield()) ...;   // the only shield test other code uses
#pragma once

#include "engine/anim/ParentConstraint.h"
#include "engine/tween/Tween.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class ControllerPlayer : public TickBehaviour {
public:
    Ref<GameObject> shield;
    // The carried launcher's object. Its level-item component takes the target and damage
    // through its "SetTarget" and "SetDamageBazooka" operations.
    Ref<GameObject> bazooka;
    Ref<GameObject> TNT;
    Ref<Transform> parentSkin;
    Ref<ParentConstraint> pCBazooka, pCTNT, pCJetpack, pCShield, pCX2Speed;
    Tween tweenShield;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;

    void OnChangedSkinCharacter(int idSkin);
    void ActiveBazooka(bool isActive);
    void SetTargetBazooka(Transform* target, float damage);
    void SetDamageBazooka() {}
    void ActiveTNT(bool isActive);
    bool IsCanUsedTNT() const;

    // Shows the shield for timeShield seconds of real time (a running timer is replaced).
    void Shield(float timeShield);
    bool IsShield() const;
    void ActiveShield(bool isActive);

    // Points a constraint at one source with weight 1; a missing source leaves it unchanged.
    static void SetConstraintSource(ParentConstraint* constraint, Transform* newSource);

    static void Reflect(Reflector& r);
};

}  // namespace vorn
