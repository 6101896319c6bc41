/*
 * Filters events and forwards them to the one back end held in a static shared by all
 * ServiceLogEvent instances. Empty names and placements stop here, placements are normalised by
 * GetName, and a null back end turns each operation into a no-op.
 */
#include "services/logevent/ServiceLogEvent.h"

#include <cctype>

namespace vorn {
namespace {

// The function-local static is built on first use, so Register works however early a start-up hook
// calls it.
std::shared_ptr<ILogEventService>& Backend() {
    static std::shared_ptr<ILogEventService> backend;
    return backend;
}

// The 0x80 bound keeps names ASCII in any locale; each byte of a multi-byte UTF-8 character counts
// as a separator.
bool IsNameChar(unsigned char c) {
    return c < 0x80 && std::isalnum(c);
}

}  // namespace

void ServiceLogEvent::Register(std::shared_ptr<ILogEventService> service) {
    Backend() = std::move(service);
}
// A borrowed pointer: it dangles once Register or ResetState drops the last owner.
ILogEventService* ServiceLogEvent::logEventService() {
    return Backend().get();
}
void ServiceLogEvent::ResetState() {
    Backend().reset();
}

// "Main Menu--2!" becomes "main_menu_2_": a run gives a single '_', also at the start or end,
// since nothing is trimmed. An underscore in the input is itself a separator, so "a__b" becomes
// "a_b".
std::string ServiceLogEvent::GetName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    bool inRun = false;
    for (unsigned char c : name) {
        if (IsNameChar(c)) {
            out += static_cast<char>(std::tolower(c));
            inRun = false;
        } else if (!inRun) {
            out += '_';
            inRun = true;
        }
    }
    return out;
}

void ServiceLogEvent::Log(const LogEventParameter& parameter) {
    if (parameter.Name().empty() || !Backend()) return;
    Backend()->Log(parameter);
}

void ServiceLogEvent::Log(const std::string& name) {
    if (name.empty() || !Backend()) return;
    Backend()->Log(LogEventParameter(name));
}

void ServiceLogEvent::Log(const std::string& eventName, const LogEventParams& parameters) {
    if (eventName.empty()) return;
    LogEventParameter e(eventName);
    for (const auto& [k, v] : parameters) e.AddParam(k, v);
    // The overload called here does the back-end check.
    Log(e);
}

// The emptiness test looks at the raw placement, so "!!" passes and is sent as "_". OP and TARGET
// are separate because OnShowRewardedAdsSuccess forwards to OnShowRewardedSuccess.
#define VORN_PLACEMENT_EVENT(OP, TARGET)                     \
    void ServiceLogEvent::OP(const std::string& placement) { \
        if (placement.empty() || !Backend()) return;         \
        Backend()->TARGET(GetName(placement));               \
    }
VORN_PLACEMENT_EVENT(OnShowAppOpen, OnShowAppOpen)
VORN_PLACEMENT_EVENT(OnShowAppOpenSuccess, OnShowAppOpenSuccess)
VORN_PLACEMENT_EVENT(OnAppOpenClick, OnAppOpenClick)
VORN_PLACEMENT_EVENT(OnShowInterstitialSuccess, OnShowInterstitialSuccess)
VORN_PLACEMENT_EVENT(OnInterstitialClick, OnInterstitialClick)
VORN_PLACEMENT_EVENT(OnShowRewardedAdsSuccess, OnShowRewardedSuccess)
VORN_PLACEMENT_EVENT(OnRewardedClick, OnRewardedClick)
#undef VORN_PLACEMENT_EVENT

void ServiceLogEvent::OnShowInterstitial(bool hasAds, const std::string& placement) {
    if (placement.empty() || !Backend()) return;
    Backend()->OnShowInterstitial(hasAds, GetName(placement));
}
void ServiceLogEvent::OnShowRewarded(bool hasAds, const std::string& placement) {
    if (placement.empty() || !Backend()) return;
    Backend()->OnShowRewarded(hasAds, GetName(placement));
}
void ServiceLogEvent::OnShowBanner() {
    if (Backend()) Backend()->OnShowBanner();
}
void ServiceLogEvent::OnBannerClick() {
    if (Backend()) Backend()->OnBannerClick();
}
void ServiceLogEvent::OnInterstitialNumReach(int32_t numReach) {
    if (Backend()) Backend()->OnInterstitialNumReach(numReach);
}
void ServiceLogEvent::OnRewardedNumReach(int32_t numReach) {
    if (Backend()) Backend()->OnRewardedNumReach(numReach);
}

}  // namespace vorn
