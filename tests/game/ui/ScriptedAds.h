// An ads network for screen tests: its rewarded advertisement is loaded or not and pays out or
// not; an interstitial is shown (its callback waits for CloseInterstitial) or skipped. Every
// request is recorded by placement. Also the centre of a UI control, where a finger taps it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "services/ads/ServiceAds.h"

namespace vorn::test {

class ScriptedAds : public IAdsService {
public:
    bool loaded = true, reward = true, showInterstitial = false;
    std::vector<std::string> rewarded, interstitials;
    std::function<void()> pending;
    void Initialize() override {}
    bool CanShowAds() override { return true; }
    void ShowAppOpen(const std::string&, std::function<void()> cb) override {
        if (cb) cb();
    }
    bool IsAppOpenReady() override { return false; }
    void ShowBanner() override {}
    void HideBanner() override {}
    bool CanShowInterstitial() override { return showInterstitial; }
    void ShowInterstitial(const std::string& where, std::function<void()> cb) override {
        interstitials.push_back(where);
        if (showInterstitial)
            pending = std::move(cb);
        else if (cb)
            cb();
    }
    bool CanShowRewarded() override { return loaded; }
    void ShowRewarded(const std::string& where, std::function<void(bool)> cb) override {
        rewarded.push_back(where);
        if (loaded && cb) cb(reward);
    }
    void CloseInterstitial() {
        if (auto cb = std::exchange(pending, nullptr)) cb();
    }
};

inline Vector2 CentreOf(Component* c) {
    Vector3 k[4];
    c->gameObject()->GetComponent<RectTransform>()->GetWorldCorners(k);
    return Vector2((k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2);
}

}  // namespace vorn::test
