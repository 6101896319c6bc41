// The shop's screens pressed as a player presses them: a finger on a button through the
// pointer routing, or keys through the keyboard's virtual touch. An ads network whose rewarded
// advertisement is ready or not and pays out or not, and whose interstitial is shown (its
// callback waits for CloseInterstitial) or skipped.
#pragma once

#include <algorithm>

#include "game/flow/ManagerGame.h"
#include "game/player/PlayerFixture.h"
#include "sdk/analytics/AnalyticsSdk.h"

namespace vorn::test {

class ShopAds : public IAdsService {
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

class ShopTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ads_ = std::make_shared<ShopAds>();
        ServiceAds::Register(ads_);
        sdk::AnalyticsSdk::Reset();
    }
    static Vector2 Centre(Component* c) {
        Vector3 k[4];
        c->gameObject()->GetComponent<RectTransform>()->GetWorldCorners(k);
        return Vector2((k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2);
    }
    void Tap(Component* b) {
        ASSERT_NE(b, nullptr);
        const Vector2 at = Centre(b);
        InputInjector::TouchEvent(9101, TouchPhase::Began, at);
        Frames(1);
        InputInjector::TouchEvent(9101, TouchPhase::Ended, at);
        Frames(1);
    }
    void Press(KeyCode key) {
        InputInjector::Key(key, true);
        Frames(2);
        InputInjector::Key(key, false);
        Frames(2);
    }
    static bool Shown(const Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    static std::string Mode() { return ManagerGame::CurrentNameMode(); }
    static ProfileShop& Shop() { return DataManager::ShopUtility()->Profile; }
    static int& Coins() { return DataManager::CoinUtility()->Profile.Coin; }
    static std::vector<Ref<SkinCharacterData>>& Skins() { return ManagerGame::Instance()->ListSkinCharacterData; }
    static bool Logged(const std::string& name) {
        const auto& ev = sdk::AnalyticsSdk::Events();
        return std::any_of(ev.begin(), ev.end(), [&](const sdk::AnalyticsEvent& e) { return e.name == name; });
    }
    std::shared_ptr<ShopAds> ads_;
};

}  // namespace vorn::test
