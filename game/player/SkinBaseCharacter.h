// SkinBaseCharacter: the root component of a skin template. It names the five attachment
// points the carried things follow on this body and the model's animation-state behaviour.
#pragma once

#include "engine/core/Core.h"

namespace vorn {

class AnimBehaviorPlayer;

class SkinBaseCharacter : public Script {
public:
    Ref<Transform> ParentBazooka;
    Ref<Transform> ParentTNT;
    Ref<Transform> ParentJetpack;
    Ref<Transform> ParentShield;
    Ref<Transform> ParentX2Speed;
    Ref<vorn::AnimBehaviorPlayer> AnimBehaviorPlayer;

    void Awake() override;
    static void Reflect(Reflector& r);
};

}  // namespace vorn
