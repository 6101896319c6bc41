// The shop's screens pressed as a player presses them: a finger on a button through the
// pointer routing, or keys through the keyboard's virtual touch. An ads network whose rewarded
// advertisement is ready or not and pays out or not, and whose interstitial is shown (its
// callback waits for CloseInterstitial) or skipped.
#pragma once

#include <algorithm>

#include "game/flow/ManagerGame.h"
#include "game/player/PlayerFixture.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "tests/game/ui/ScriptedAds.h"

namespace vorn::test {

using ShopAds = ScriptedAds;


class ShopTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ads_ = std::make_shared<ShopAds>();
        ServiceAds::Register(ads_);
        sdk::AnalyticsSdk::Reset();
    }
    static Vector2 Centre(Component* c) { return CentreOf(c); }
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
