/*
 * Runs a booster button: the press, the rewarded advertisement and the countdown ring. Awake
 * connects the button, and each enable puts it back to the ready state. A derived booster can use
 * ShowRewardedThen to wait for the reward and StartCountDown to lock the button while the ring
 * drains.
 */
#include "game/player/Booster.h"

#include <cmath>

#include "framework/ui/UIProgress.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/ManagerGame.h"
#include "services/API.h"
#include "services/ads/ServiceAds.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"

namespace vorn {

void Booster::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("imgCountDown", &Booster::imgCountDown).Field("btnBooster", &Booster::btnBooster);
}

void Booster::Awake() {
    TickBehaviour::Awake();
    if (btnBooster) {
        // The call is virtual, so a press reaches a derived booster's override; the base version
        // only plays the click sound.
        btnBooster->onClick.AddListener(this, [this] { BtnClickBooster(); });
        UIUtilities::AddResizeEffect(btnBooster.get());
    }
}

void Booster::OnEnable() {
    TickBehaviour::OnEnable();
    // Enabling again drops a countdown that was still running, and its completion action with it.
    ResetCountDown();
}

void Booster::BtnClickBooster() { ManagerAudio::AudioClickBtn(); }

void Booster::ResetCountDown() {
    tweenBooster.Kill(false);
    if (imgCountDown) imgCountDown->SetFillAmount(0);
    if (btnBooster) btnBooster->interactable = true;
}

void Booster::StartCountDown(float timeBooster, std::function<void()> complete) {
    ResetCountDown();
    if (btnBooster) btnBooster->interactable = false;
    Ref<Booster> self(this);
    // The fill falls evenly from 1 to 0: with a timeBooster of 10, it is 0.6 after 4 seconds.
    tweenBooster = Tween::Float(1, 0, timeBooster,
                                [self](float v) {
                                    if (self && self->imgCountDown) self->imgCountDown->SetFillAmount(v);
                                })
                       .SetEase(Ease::Linear)
                       .OnComplete([self, complete = std::move(complete)] {
                           if (self && self->btnBooster) self->btnBooster->interactable = true;
                           // The self check covers only the button, so complete must not assume
                           // that the booster still exists.
                           if (complete) complete();
                       });
}

float Booster::RemoteSeconds(const char* key, float fallback) {
    // Zero counts as usable; negative, infinite and NaN values do not.
    auto usable = [](double v) { return std::isfinite(v) && v >= 0; };
    ServiceRemoteConfig* rc = API::Get<ServiceRemoteConfig>();
    if (!rc) return fallback;
    const double fetched = rc->GetValue<float>(key);
    if (usable(fetched)) return static_cast<float>(fetched);
    // The default is read only when the fetched value is unusable, and must itself be a usable
    // number; otherwise the caller's fallback is returned.
    if (auto it = rc->ConfigDefault.find(key); it != rc->ConfigDefault.end() && it->is_number())
        if (const double d = it->get<double>(); usable(d)) return static_cast<float>(d);
    return fallback;
}

void Booster::ShowRewardedThen(const std::string& placement, std::function<void()> granted) {
    ServiceAds* ads = API::Get<ServiceAds>();
    // Without an ads service nothing is shown and granted is never called.
    if (!ads) return;
    Ref<Booster> self(this);
    ads->ShowRewarded(placement + ManagerGame::CurrentNameMode(), [self, granted = std::move(granted)](bool reward) {
        if (reward && self && granted) granted();
    });
}

}  // namespace vorn
