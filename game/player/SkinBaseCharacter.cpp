/*
 * Exposes a skin's attachment points to reflection and makes sure its animation behaviour is
 * found.
 */
#include "game/player/SkinBaseCharacter.h"

#include "game/player/AnimBehaviorPlayer.h"

namespace vorn {

void SkinBaseCharacter::Reflect(Reflector& r) {
    Script::Reflect(r);
    r.Field("ParentBazooka", &SkinBaseCharacter::ParentBazooka)
        .Field("ParentTNT", &SkinBaseCharacter::ParentTNT)
        .Field("ParentJetpack", &SkinBaseCharacter::ParentJetpack)
        .Field("ParentShield", &SkinBaseCharacter::ParentShield)
        .Field("ParentX2Speed", &SkinBaseCharacter::ParentX2Speed)
        .Field("AnimBehaviorPlayer", &SkinBaseCharacter::AnimBehaviorPlayer);
}

void SkinBaseCharacter::Awake() {
    // A reference already set is kept. The vorn:: prefix is needed because the member of the same
    // name hides the class here.
    if (!AnimBehaviorPlayer) AnimBehaviorPlayer = gameObject()->GetComponentInChildren<vorn::AnimBehaviorPlayer>(true);
}

VORN_COMPONENT(SkinBaseCharacter)

}  // namespace vorn
