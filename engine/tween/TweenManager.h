// TweenManager: the per-runtime list of running tweens (Runtime::Current().Module<TweenManager>()),
// updated in FramePhase::Tweens. Game code goes through Tween and Sequence.
#pragma once

#include <memory>
#include <vector>

#include "engine/tween/Ease.h"

namespace vorn {

namespace detail {
class TweenCore;
}

class TweenManager {
public:
    TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void Add(std::shared_ptr<detail::TweenCore> tween);
    // One update of every running tween by the frame's scaled or unscaled delta.
    void Update(float deltaTime, float unscaledDeltaTime);

    const std::vector<std::shared_ptr<detail::TweenCore>>& tweens() const { return tweens_; }
    Ease defaultEase = Ease::OutQuad;

private:
    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
    bool updating_ = false;
};

}  // namespace vorn
