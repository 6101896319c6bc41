/*
 * Holds the registered services and the build information in one static state and connects the ads
 * code to the other services. Init fills the list, sets the ads links, blocks the main thread for
 * a moment and then initialises the services, so a service can use the links from its own
 * Initialize. The links find their target through API::Get at each call. Reset disposes the
 * services and empties the state, after which Init can run again.
 */
#include "services/API.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Asset.h"
#include "engine/core/Resources.h"
#include "engine/text/Format.h"
#include "framework/core/TickUpdateManager.h"
#include "framework/core/Vorn.h"
#include "framework/core/VornExtensions.h"
#include "services/ads/ServiceAds.h"
#include "services/logevent/ServiceLogEvent.h"
#include "services/remoteconfig/FirebaseManager.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"
#include "services/tracking/ServiceTracking.h"

namespace vorn {
namespace {

struct ApiState {
    std::vector<std::shared_ptr<IService>> services;
    // Empty until Info has parsed the resource or SetInfo has supplied a value.
    std::optional<nlohmann::json> info;
    bool isInitialized = false;
    double blockSeconds = 0.25;
};
// The services live to the end of the process and are never destroyed at exit: their
// teardown would reach statics (event lists, the adapter) already gone by then.
ApiState& ApiStore() {
    static ApiState* s = new ApiState;
    return *s;
}

// Finishes at once, so the fetch link can hand its caller a task to await even when no
// remote-configuration service is registered.
Task<void> NoRemoteFetch() {
    co_return;
}

// The ads code reaches the other services through these links.
void LinkAdsToServices() {
    // No link captures a service pointer: each looks its service up when called, so after a Reset
    // it finds none and does nothing instead of touching a destroyed object.
    AdsLinks& l = ServiceAds::Links();
    l.FetchRemoteConfig = [] {
        auto* rc = API::Get<ServiceRemoteConfig>();
        return rc ? rc->FetchRemoteConfig() : NoRemoteFetch();
    };
    l.RemoteAdsSetting = []() -> std::string {
        auto* rc = API::Get<ServiceRemoteConfig>();
        return rc ? rc->GetValue<std::string>(ServiceAds::kKeyAdsSetting) : std::string();
    };
    // Turns a member function of ServiceLogEvent into a link. The generic argument list lets one
    // helper serve events with different parameters.
    auto events = [](auto op) {
        return [op](auto&&... args) {
            if (auto* s = API::Get<ServiceLogEvent>()) (s->*op)(args...);
        };
    };
    l.OnShowAppOpen = events(&ServiceLogEvent::OnShowAppOpen);
    l.OnShowAppOpenSuccess = events(&ServiceLogEvent::OnShowAppOpenSuccess);
    l.OnAppOpenClick = events(&ServiceLogEvent::OnAppOpenClick);
    l.OnShowBanner = events(&ServiceLogEvent::OnShowBanner);
    l.OnBannerClick = events(&ServiceLogEvent::OnBannerClick);
    l.OnShowInterstitial = events(&ServiceLogEvent::OnShowInterstitial);
    l.OnShowRewarded = events(&ServiceLogEvent::OnShowRewarded);
    l.OnShowInterstitialSuccess = events(&ServiceLogEvent::OnShowInterstitialSuccess);
    l.OnInterstitialClick = events(&ServiceLogEvent::OnInterstitialClick);
    l.OnShowRewardedAdsSuccess = events(&ServiceLogEvent::OnShowRewardedAdsSuccess);
    l.OnRewardedClick = events(&ServiceLogEvent::OnRewardedClick);
    l.OnInterstitialNumReach = events(&ServiceLogEvent::OnInterstitialNumReach);
    l.OnRewardedNumReach = events(&ServiceLogEvent::OnRewardedNumReach);
    l.TrackingSetInfo = [] {
        if (auto* t = API::Get<ServiceTracking>()) t->SetInfo();
    };
    l.OnAdsRevenue = [](const AdRevenueInfo& info) {
        if (auto* t = API::Get<ServiceTracking>()) t->OnAdsRevenue(info);
    };
}

}  // namespace

void API::Init() {
    UseClassicLocale();
    if (ApiStore().isInitialized) return;
    // Set before any service is created, so an Init reached again from within this one returns at
    // once.
    ApiStore().isInitialized = true;
    // Services added before the first Init are dropped here, so additions of one's own belong
    // after it.
    ApiStore().services.clear();
    AddService(std::make_shared<ServiceTracking>());
    AddService(std::make_shared<ServiceRemoteConfig>());
    AddService(std::make_shared<ServiceLogEvent>());
    AddService(std::make_shared<ServiceAds>());
    LinkAdsToServices();
    if (ApiStore().blockSeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ApiStore().blockSeconds));
    // Iterates over a copy, because an Initialize that adds a service could reallocate the stored
    // vector. A service added that way is registered but not initialised by this loop.
    const auto list = ApiStore().services;
    for (const auto& s : list) s->Initialize();
    Vorn::LogStateInitialize("API");
}

bool API::isInitialized() {
    return ApiStore().isInitialized;
}

void API::AddServiceObject(std::shared_ptr<IService> service) {
    if (!service) return;
    auto& list = ApiStore().services;
    // Compares object identity, not type: a second object of the same type is appended, yet Get
    // keeps returning the first.
    if (std::find(list.begin(), list.end(), service) == list.end()) list.push_back(std::move(service));
}

const std::vector<std::shared_ptr<IService>>& API::services() {
    return ApiStore().services;
}

const nlohmann::json* API::Info() {
    if (!ApiStore().info) {
        const std::string name = VornExtensions::ToPlatformName("Info");
        TextAsset* text = Resources::Load<TextAsset>(name);
        if (!text) {
            Vorn::LogError("Info not found");
            return nullptr;
        }
        // With exceptions switched off, malformed text gives a discarded value, which the next
        // check catches.
        auto j = nlohmann::json::parse(text->text(), nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            Vorn::LogError("Info is not a JSON object");
            return nullptr;
        }
        ApiStore().info = std::move(j);
    }
    // Points into the static state: SetInfo changes what it shows, and Reset leaves it dangling,
    // so callers should not keep it.
    return &*ApiStore().info;
}

void API::SetInfo(const nlohmann::json& info) {
    if (!info.is_null()) ApiStore().info = info;
}

CoroutineHandle API::RunRoutine(Routine routine) {
    return TickUpdateManager::RunRoutine(std::move(routine));
}

void API::SetInitBlockSeconds(double seconds) {
    // A negative value or NaN fails the comparison and is stored as 0.
    ApiStore().blockSeconds = seconds > 0 ? seconds : 0;
}
double API::InitBlockSeconds() {
    return ApiStore().blockSeconds;
}

void API::Reset() {
    // Besides protecting the loop, this copy holds the services until the function returns, after
    // the static resets below.
    const auto list = ApiStore().services;
    for (const auto& s : list)
        if (auto* m = dynamic_cast<BaseModule*>(s.get())) m->Dispose();
    // Carried over the reset, so a test that set 0 stays free of the block in its next Init.
    const double block = ApiStore().blockSeconds;
    ApiStore() = ApiState{};
    ApiStore().blockSeconds = block;
    ServiceRemoteConfig::ResetState();
    ServiceLogEvent::ResetState();
    ServiceTracking::ResetState();
    FirebaseManager::Reset();
}

}  // namespace vorn
