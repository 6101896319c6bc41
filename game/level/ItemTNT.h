// ItemTNT: a stick of TNT. Touching it gives the player the charge (unless one is carried);
// it shows again once that player has died, so the charge can be fetched anew.
#pragma once

#include "engine/anim/ParentConstraint.h"
#include "engine/render/Renderer.h"
#include "game/level/Items.h"

namespace vorn {

class MovementPlayer;

class ItemTNT : public Items {
public:
    Ref<MeshRenderer> meshRenTNT;
    Ref<Transform> parentConstrain;
    Ref<ParentConstraint> parentConstraint;

    void Awake() override;
    void Interact() override;

    void PickUpTNT();
    // For level events: the item follows parentConstrain.
    void SetCon();

    static void Reflect(Reflector& r);

private:
    Routine IEWaitPlayerDie(Ref<MovementPlayer> carrier);
    CoroutineHandle corWaitPlayerDie;
};

}  // namespace vorn
