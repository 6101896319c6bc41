// The small paths the shop's screens share: a button wired with the click sound and the
// press-shrink, a rewarded advertisement that acts only on a granted reward, an interstitial
// that goes on when it is over (at once when none is shown), and the game state switch.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Controls.h"
#include "framework/ui/BaseUI.h"
#include "framework/ui/UIProgress.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/ControllerGame.h"
#include "services/API.h"
#include "services/ads/ServiceAds.h"

namespace vorn::shopui {

inline void SetState(GameState s) {
    if (ControllerGame* g = ControllerGame::Current()) g->GameState = s;
}

inline void Wire(Object* owner, const Ref<Button>& button, std::function<void()> handler, bool shrink = true) {
    if (!button) return;
    button->onClick.AddListener(owner, [handler = std::move(handler)] {
        ManagerAudio::AudioClickBtn();
        handler();
    });
    if (shrink) UIUtilities::AddResizeEffect(button.get());
}

// `granted` runs when the reward is granted and the panel still exists; nothing on a refused
// reward, and no callback at all when no advertisement is ready.
inline void Rewarded(BaseUI* owner, const std::string& placement, std::function<void()> granted) {
    ServiceAds* ads = API::Get<ServiceAds>();
    if (!ads) return;
    Ref<BaseUI> self(owner);
    ads->ShowRewarded(placement, [self, granted = std::move(granted)](bool reward) {
        if (reward && self && granted) granted();
    });
}

inline void Interstitial(BaseUI* owner, const std::string& placement, std::function<void()> then) {
    Ref<BaseUI> self(owner);
    auto next = [self, then = std::move(then)] {
        if (self) then();
    };
    if (ServiceAds* ads = API::Get<ServiceAds>())
        ads->ShowInterstitial(placement, next);
    else
        next();
}

inline void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace vorn::shopui
