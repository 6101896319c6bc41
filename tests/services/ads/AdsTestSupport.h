// Shared fixture of the ads tests: a fresh engine with the tick scheduler, a memory-only
// settings store, a frozen wall clock that moves with the frames, the local ad SDK with short
// latencies, and every call out of the ads code recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/DateTime.h"
#include "engine/text/Format.h"
#include "framework/core/TickUpdateManager.h"
#include "sdk/ads/AdsSdk.h"
#include "services/ads/AppLovinAdsService.h"
#include "services/ads/ServiceAds.h"
#include "support/EngineFixture.h"

namespace vorn::test {

constexpr const char* kAndroidInfo =
    R"({"AppOpen":"ao-unit","Banner":"banner-unit","Interstitial":"inter-unit","Rewarded":"rewarded-unit","SDKMax":"sdk-key"})";

class AdsTest : public EngineTest {
protected:
    static constexpr double kFrame = 1.0 / 60;

    AdsTest() {
        PlayerPrefs::DeleteAll();
        ServiceAds::Register(nullptr);
        ServiceAds::Links() = {};
        now_ = DateTime(2026, 3, 1, 12, 0, 0);
        DateTime::SetNowOverride(now_);
        TickUpdateManager::Init();
        sdk::ads::Settings& s = sdk::ads::CurrentSettings();
        s.loadLatency = 0.1;
        s.adLength = 5;
        content().Write("resources/Android_Info.json", kAndroidInfo);
        RecordLinks();
    }
    ~AdsTest() override {
        adapter.reset();
        service.reset();
        ServiceAds::Links() = {};
        DateTime::SetNowOverride(std::nullopt);
        PlayerPrefs::DeleteAll();
    }

    // Frames of 1/60 s; the wall clock moves with the simulated real time.
    void Step(double seconds) {
        const int n = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < n; ++i) {
            rt().Frame(kFrame);
            now_ = now_.AddMilliseconds(kFrame * 1000);
            DateTime::SetNowOverride(now_);
        }
    }
    // Leaves the app and comes back after `away` seconds of wall clock (the engine is paused).
    void LeaveAndReturn(double away) {
        rt().NotifyFocus(false);
        rt().NotifyPause(true);
        now_ = now_.AddSeconds(away);
        DateTime::SetNowOverride(now_);
        rt().NotifyPause(false);
        rt().NotifyFocus(true);
        Step(kFrame);
    }

    // The policy service and the adapter, started as the application starts them.
    void StartAds(bool withAdapter = true) {
        service = std::make_unique<ServiceAds>();
        service->Initialize();
        if (withAdapter) adapter = AppLovinAdsService::InitAppLovin(*service);
    }
    // Runs until the SDK has started and the first loads are answered.
    void StartAndLoad() {
        StartAds();
        Step(1.5);
        ASSERT_TRUE(adapter->isReady);
    }

    // Times a full-screen ad out (5 s of ad plus the close notifications).
    void WatchAd() { Step(5.2); }

    int Count(const std::string& entry) const {
        int n = 0;
        for (const auto& e : events)
            if (e == entry) ++n;
        return n;
    }
    int CountPrefix(const std::string& prefix) const {
        int n = 0;
        for (const auto& e : events)
            if (e.starts_with(prefix)) ++n;
        return n;
    }

    std::unique_ptr<ServiceAds> service;
    std::shared_ptr<AppLovinAdsService> adapter;
    std::vector<std::string> events;  // analytics and tracking calls, in order
    std::vector<AdRevenueInfo> revenues;
    DateTime now_;

private:
    void RecordLinks() {
        AdsLinks& l = ServiceAds::Links();
        auto one = [this](const char* name) {
            return [this, name](const std::string& p) { events.push_back(std::string(name) + " " + p); };
        };
        auto has = [this](const char* name) {
            return [this, name](bool hasAds, const std::string& p) {
                events.push_back(std::string(name) + (hasAds ? " True " : " False ") + p);
            };
        };
        l.OnShowAppOpen = one("show_app_open");
        l.OnShowAppOpenSuccess = one("show_app_open_success");
        l.OnAppOpenClick = one("app_open_click");
        l.OnShowBanner = [this] { events.push_back("show_banner"); };
        l.OnBannerClick = [this] { events.push_back("banner_click"); };
        l.OnShowInterstitial = has("show_interstitial");
        l.OnShowRewarded = has("show_rewarded");
        l.OnShowInterstitialSuccess = one("show_interstitial_success");
        l.OnInterstitialClick = one("interstitial_click");
        l.OnShowRewardedAdsSuccess = one("show_rewarded_success");
        l.OnRewardedClick = one("rewarded_click");
        l.OnInterstitialNumReach = [this](int n) { events.push_back("inter_reach " + std::to_string(n)); };
        l.OnRewardedNumReach = [this](int n) { events.push_back("rewarded_reach " + std::to_string(n)); };
        l.TrackingSetInfo = [this] { events.push_back("tracking_set_info"); };
        l.OnAdsRevenue = [this](const AdRevenueInfo& r) { revenues.push_back(r); };
    }
};

}  // namespace vorn::test
