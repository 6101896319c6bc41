/*
 * Turns analytics events into calls on the analytics SDK. The start-up hook builds one instance,
 * hands it to ServiceLogEvent and then initialises it. The advertising callbacks put a fixed event
 * name and their arguments into an event, and every path ends in Log(const LogEventParameter&),
 * which converts the values with GetParameters and makes the SDK call. The object has no fields of
 * its own, and events are not held back until the SDK is up: the wait started by Initialize delays
 * a log line and nothing else.
 */
#include "services/logevent/FirebaseLogEventService.h"

#include <memory>

#include "engine/core/Application.h"
#include "framework/core/Vorn.h"
#include "services/logevent/ServiceLogEvent.h"
#include "services/remoteconfig/FirebaseManager.h"

namespace vorn {
namespace {

// Waits on a finished coroutine when Firebase is already up, otherwise on the completion source of
// FirebaseManager. That source stays open when the dependency check fails, and then the line is
// not logged.
Task<void> LogWhenInitialized() {
    Task<void> wait = FirebaseManager::WaitForFirebaseInitialized();
    co_await wait;
    Vorn::LogStateInitialize("FirebaseAnalytics");
}

// Sends placement as it comes. For calls through ServiceLogEvent, GetName has already normalised
// the text.
void Placement(FirebaseLogEventService& s, const char* name, const std::string& placement) {
    s.Log(LogEventParameter(name).AddParam("placement", placement));
}

void HasAdsPlacement(FirebaseLogEventService& s, const char* name, bool hasAds,
                     const std::string& placement) {
    // "True"/"False", as the platform writes a bool.
    s.Log(LogEventParameter(name)
              .AddParam("has_ads", hasAds ? "True" : "False")
              .AddParam("placement", placement));
}

}  // namespace

void FirebaseLogEventService::InitFirebaseAnalytics() {
    auto service = std::make_shared<FirebaseLogEventService>();
    // The registry keeps a shared owner, so the instance outlives this function.
    ServiceLogEvent::Register(service);
    service->Initialize();
}

void FirebaseLogEventService::Initialize() {
    // The spawned coroutine is a free function that captures no service pointer, so the pending
    // wait does not depend on the lifetime of this object.
    if (auto* tasks = TaskScheduler::Current())
        tasks->Spawn(LogWhenInitialized());
    else
        Vorn::LogError("FirebaseAnalytics needs a task scheduler");
}

std::vector<sdk::AnalyticsParameter> FirebaseLogEventService::GetParameters(
    const LogEventParameter& parameter) {
    std::vector<sdk::AnalyticsParameter> out;
    for (const auto& [key, value] : parameter.Params()) {
        // get_if matches the exact alternative and does not convert: an int32_t 5 leaves as an
        // integer, while an int64_t 5 falls through to the last branch and leaves as the text "5".
        if (auto* i = std::get_if<int32_t>(&value))
            out.push_back(sdk::AnalyticsParameter::Integer(key, *i));
        else if (auto* f = std::get_if<float>(&value))
            out.push_back(sdk::AnalyticsParameter::Double(key, *f));
        else if (auto* d = std::get_if<double>(&value))
            out.push_back(sdk::AnalyticsParameter::Double(key, *d));
        else
            out.push_back(sdk::AnalyticsParameter::Text(key, LogEventValueText(value)));
    }
    return out;
}

void FirebaseLogEventService::Log(const std::string& name) {
    Log(LogEventParameter(name));
}

void FirebaseLogEventService::Log(const std::string& eventName, const LogEventParams& parameters) {
    if (eventName.empty()) return;
    LogEventParameter e(eventName);
    // Going through AddParam merges repeated keys: a=1, b=2, a=3 is sent as a=3, b=2.
    for (const auto& [k, v] : parameters) e.AddParam(k, v);
    Log(e);
}

void FirebaseLogEventService::Log(const LogEventParameter& parameter) {
    const auto params = GetParameters(parameter);
    if (Application::isDebugBuild()) Vorn::Log("V_LogEvent: " + parameter.Name());
    if (params.empty())
        sdk::AnalyticsSdk::LogEvent(parameter.Name());
    else
        sdk::AnalyticsSdk::LogEvent(parameter.Name(), params);
}

void FirebaseLogEventService::OnShowAppOpen(const std::string& p) {
    Placement(*this, "show_app_open_ads", p);
}
void FirebaseLogEventService::OnAppOpenClick(const std::string& p) {
    Placement(*this, "show_app_open_ads_click", p);
}
void FirebaseLogEventService::OnShowAppOpenSuccess(const std::string& p) {
    Placement(*this, "show_app_open_ads_success", p);
}
void FirebaseLogEventService::OnBannerClick() {
    // The literal can only reach the std::string overload, because the LogEventParameter
    // constructor is explicit.
    Log("show_banner_click");
}
void FirebaseLogEventService::OnShowBanner() {
    Log("show_banner_ads");
}
void FirebaseLogEventService::OnMRecClick(const std::string& p) {
    Placement(*this, "show_mrec_click", p);
}
void FirebaseLogEventService::OnShowInterstitial(bool hasAds, const std::string& p) {
    HasAdsPlacement(*this, "show_interstitial_ads", hasAds, p);
}
void FirebaseLogEventService::OnInterstitialClick(const std::string& p) {
    Placement(*this, "show_interstitial_ads_click", p);
}
void FirebaseLogEventService::OnInterstitialNumReach(int32_t numReach) {
    // numReach must stay a 32-bit type to be sent as a number; a 64-bit one would be sent as text.
    Log(LogEventParameter("impdau_inter_passed").AddParam("ImpdauPassed", numReach));
}
void FirebaseLogEventService::OnShowInterstitialSuccess(const std::string& p) {
    Placement(*this, "show_interstitial_ads_success", p);
}
void FirebaseLogEventService::OnShowRewarded(bool hasAds, const std::string& p) {
    HasAdsPlacement(*this, "show_rewarded_ads", hasAds, p);
}
void FirebaseLogEventService::OnRewardedClick(const std::string& p) {
    Placement(*this, "show_rewarded_ads_click", p);
}
void FirebaseLogEventService::OnRewardedNumReach(int32_t numReach) {
    Log(LogEventParameter("impdau_rewarded_passed").AddParam("ImpdauPassed", numReach));
}
void FirebaseLogEventService::OnShowRewardedSuccess(const std::string& p) {
    Placement(*this, "show_rewarded_ads_success", p);
}

}  // namespace vorn
