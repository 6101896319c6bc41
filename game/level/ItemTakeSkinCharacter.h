// ItemTakeSkinCharacter: a figure on the course wearing a skin the player does not own yet.
// Walking into it offers the skin (the take-me popup) at most once every 5 s; once the skin
// is unlocked the figure is hidden for good.
#pragma once

#include "engine/anim/Animator.h"
#include "game/level/Items.h"

namespace vorn {

class ItemTakeSkinCharacter : public Items {
public:
    static constexpr float kTimeColliderNext = 5;

    Ref<Animator> anim;
    Ref<Transform> parentSkin;
    int idSkin = 0;
    bool colliderNext = false;

    void Start() override;
    void Interact() override;

    void SetID(int id) { idSkin = id; }
    void SetCharacter();
    // Hides the figure if its skin is already unlocked.
    void HideSkinUnlock();
    void ContinueColliderNext() { colliderNext = false; }

    // idSkin names a skin of the catalogue that is not unlocked yet.
    bool IsOffered() const;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
