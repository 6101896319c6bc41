// Sound3D: mutes the audio source on its object while sound is off or the game is paused.
#pragma once

#include "engine/audio/AudioSource.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class Sound3D : public TickBehaviour {
public:
    Ref<AudioSource> audioSource;

    void Awake() override;
    void OnFixedUpdate() override;

    static void Reflect(Reflector& r) { TickBehaviour::Reflect(r); }
};

}  // namespace vorn
