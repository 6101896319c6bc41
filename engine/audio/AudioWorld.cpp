#include "engine/audio/AudioWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace vorn {

AudioWorld::AudioWorld() {
    stepList_.reserve(64);  // more sources than play at once in any mode: the copy below never grows
    // First thing in the frame: what played during the last frame has played.
    Runtime::Current().AddSystem(FramePhase::Input, -100, [this] {
        if (!Application::isSuspended()) Step(Time::unscaledDeltaTime());
    });
}

AudioWorld& AudioWorld::Get() { return Runtime::Current().Module<AudioWorld>(); }

void AudioWorld::Step(double seconds) {
    if (listenerPaused || seconds <= 0) return;
    // A copy, as a source that ends leaves `playing`; kept between steps so it allocates once.
    stepList_ = playing;
    for (AudioSource* s : stepList_) s->Advance(seconds);
    for (auto& o : oneShots) o.remaining -= seconds;
    oneShots.erase(std::remove_if(oneShots.begin(), oneShots.end(), [](const OneShot& o) { return o.remaining <= 0; }),
                   oneShots.end());
    if (!backend_) return;
    for (AudioSource* s : playing) {
        const float g = s->EffectiveGain(), p = s->Pan();
        backend_->SetGains(s->voice(), g * std::sqrt((1 - p) * 0.5f), g * std::sqrt((1 + p) * 0.5f));
    }
}

}  // namespace vorn
