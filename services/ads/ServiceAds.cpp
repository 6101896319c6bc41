/*
 * Loads the ads policy, answers whether an ad may show now and passes show requests to the one
 * adapter registered for the process. Set-up runs as a coroutine: stored policy first, then the
 * remote one if it parses, then the start times, and the pause and quit listeners last. Those
 * listeners drive the refocus ad and write the policy back to PlayerPrefs, where the next start
 * reads it. The adapter and the links are process-wide statics, while the policy, counters and
 * times belong to the ServiceAds object.
 */
#include "services/ads/ServiceAds.h"

#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"
#include "framework/core/TickUpdateManager.h"
#include "framework/core/Vorn.h"
#include "sdk/common/BoundedJson.h"

namespace vorn {

namespace {

// The index is the enumeration's value, so BottomCenter sits at 7; both lookups below and the
// range check in FromJson rely on this order and on the count of 9.
constexpr const char* kBannerPositionNames[] = {"TopLeft",    "TopCenter",    "TopRight",
                                                "Centered",   "CenterLeft",   "CenterRight",
                                                "BottomLeft", "BottomCenter", "BottomRight"};

// Never destroyed at exit, so a service torn down late can still let go of it.
std::shared_ptr<IAdsService>& Adapter() {
    static auto* adapter = new std::shared_ptr<IAdsService>();
    return *adapter;
}

// Strict field readers: a present field of the wrong kind makes the whole text invalid.
struct FieldReader {
    const nlohmann::json& j;
    std::string error;

    // Once an error is set every later lookup yields null, so the first error is the one reported.
    // A key that is present with a JSON null is still found and then fails its type check.
    const nlohmann::json* Find(const char* key) {
        auto it = j.find(key);
        return it == j.end() || !error.empty() ? nullptr : &*it;
    }
    void Bool(const char* key, bool& out) {
        if (auto* v = Find(key)) {
            if (v->is_boolean())
                out = v->get<bool>();
            else
                error = std::string(key) + " is not a bool";
        }
    }
    void Int(const char* key, int& out) {
        if (auto* v = Find(key)) {
            // The range is checked on the JSON value before narrowing: 3000000000 is refused
            // instead of wrapping, and 2.0 is refused because it is stored as a floating-point
            // number.
            if (v->is_number_integer() && *v >= INT32_MIN && *v <= INT32_MAX)
                out = v->get<int>();
            else
                error = std::string(key) + " is not a whole number";
        }
    }
    void Float(const char* key, float& out) {
        if (auto* v = Find(key)) {
            if (v->is_number())
                out = v->get<float>();
            else
                error = std::string(key) + " is not a number";
        }
    }
    template <class E>
    void Enum(const char* key, E& out, int count) {
        if (auto* v = Find(key)) {
            // The count is exclusive: with 9 positions, 8 is accepted and 9 is an error.
            if (v->is_number_integer() && *v >= 0 && *v < count)
                out = static_cast<E>(v->get<int>());
            else
                error = std::string(key) + " is out of range";
        }
    }
};

}  // namespace

// The match is exact and case-sensitive, so "bottomcenter" gives nullopt.
std::optional<BannerPosition> BannerPositionFromName(const std::string& name) {
    for (int i = 0; i < 9; ++i)
        if (name == kBannerPositionNames[i]) return static_cast<BannerPosition>(i);
    return std::nullopt;
}

const char* BannerPositionName(BannerPosition p) {
    const int i = static_cast<int>(p);
    return i >= 0 && i < 9 ? kBannerPositionNames[i] : "BottomCenter";
}

std::string AdsSetting::ToJson() const {
    // The keys must stay identical to those read in FromJson; a renamed key would not fail there,
    // its field would just fall back to the default.
    nlohmann::ordered_json j;
    j["IsRemoveAds"] = IsRemoveAds;
    j["IsUseAppOpenAd"] = IsUseAppOpenAd;
    j["IsShowBanner"] = IsShowBanner;
    j["IsShowInterstitial"] = IsShowInterstitial;
    j["IsShowAdBreak"] = IsShowAdBreak;
    j["MaxClickBanner"] = MaxClickBanner;
    j["MaxClickInterstitial"] = MaxClickInterstitial;
    j["MaxClickRewarded"] = MaxClickRewarded;
    j["TimeLoadAppOpen"] = TimeLoadAppOpen;
    j["InterstitialDelay"] = InterstitialDelay;
    j["BannerPosition"] = static_cast<int>(BannerPosition);
    j["BannerColor"] = static_cast<int>(BannerColor);
    j["IntervalShowInterstitial"] = IntervalShowInterstitial;
    j["IsRefocusShowAds"] = IsRefocusShowAds;
    j["IntervalRefocusShow"] = IntervalRefocusShow;
    return j.dump();
}

std::optional<AdsSetting> AdsSetting::FromJson(const std::string& text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<AdsSetting> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::string why;
    nlohmann::json j = sdk::ParseBoundedJson(text, sdk::kMaxConfigBytes, sdk::kMaxConfigDepth, &why);
    if (j.is_discarded()) return fail(why);
    if (!j.is_object()) return fail("not a JSON object");
    // Starts from the defaults and is returned only if every field passes, so a caller never gets
    // a half-read policy.
    AdsSetting s;
    FieldReader r{j, {}};
    r.Bool("IsRemoveAds", s.IsRemoveAds);
    r.Bool("IsUseAppOpenAd", s.IsUseAppOpenAd);
    r.Bool("IsShowBanner", s.IsShowBanner);
    r.Bool("IsShowInterstitial", s.IsShowInterstitial);
    r.Bool("IsShowAdBreak", s.IsShowAdBreak);
    r.Int("MaxClickBanner", s.MaxClickBanner);
    r.Int("MaxClickInterstitial", s.MaxClickInterstitial);
    r.Int("MaxClickRewarded", s.MaxClickRewarded);
    r.Float("TimeLoadAppOpen", s.TimeLoadAppOpen);
    r.Float("InterstitialDelay", s.InterstitialDelay);
    r.Enum("BannerPosition", s.BannerPosition, 9);
    r.Enum("BannerColor", s.BannerColor, 2);
    r.Float("IntervalShowInterstitial", s.IntervalShowInterstitial);
    r.Bool("IsRefocusShowAds", s.IsRefocusShowAds);
    r.Float("IntervalRefocusShow", s.IntervalRefocusShow);
    if (!r.error.empty()) return fail(r.error);
    return s;
}

ServiceAds::ServiceAds() : alive_(std::make_shared<bool>(true)) {}

// The flag is cleared first so that a set-up still waiting on its fetch ends without touching this
// object. The listeners hold a plain pointer to it and must be gone before it is.
ServiceAds::~ServiceAds() {
    *alive_ = false;
    Dispose();
    Adapter().reset();  // the adapter works for this service only
}

// Applied to the current policy at once and also remembered, because set-up replaces the whole
// Setting and has to put the position back.
void ServiceAds::SetBuildBannerPosition(vorn::BannerPosition position) {
    buildBannerPosition_ = position;
    Setting.BannerPosition = position;
}

void ServiceAds::Register(std::shared_ptr<IAdsService> adsService) {
    Adapter() = std::move(adsService);
}

// The pointer is borrowed from the registration; do not keep it across a Register call, which may
// release the adapter.
IAdsService* ServiceAds::adsService() {
    return Adapter().get();
}

AdsLinks& ServiceAds::Links() {
    static AdsLinks links;
    return links;
}

void ServiceAds::Initialize() {
    TaskScheduler* scheduler = TaskScheduler::Current();
    if (!scheduler) {
        Vorn::LogError("ServiceAds: no task scheduler to initialise on");
        return;
    }
    scheduler->Spawn(InitializeAsync());
}

Task<void> ServiceAds::InitializeAsync() {
    return InitializeSteps(this, alive_);
}

// Static, with the flag passed by value, so the coroutine's own copy can still be read after the
// service is destroyed.
Task<void> ServiceAds::InitializeSteps(ServiceAds* self, std::shared_ptr<bool> alive) {
    const std::string storedRefocus = PlayerPrefs::GetString(kKeyLastTimeRefocusShow, "");
    const std::string storedSetting = PlayerPrefs::GetString(kKeyAdsSetting, "");
    self->Setting = AdsSetting{};
    if (!storedSetting.empty()) {
        std::string why;
        if (auto s = AdsSetting::FromJson(storedSetting, &why))
            self->Setting = *s;
        else
            Vorn::LogWarning("Stored AdsSetting ignored (" + why + "), using the defaults");
    }
    if (self->buildBannerPosition_) self->Setting.BannerPosition = *self->buildBannerPosition_;

    if (auto& fetch = Links().FetchRemoteConfig) {
        Task<void> fetched = fetch();
        if (fetched.Valid()) co_await fetched;
        // The service may have been destroyed during the wait; self must not be used before this
        // check.
        if (!*alive) co_return;
    }

    if (auto& remote = Links().RemoteAdsSetting) {
        const std::string text = remote();
        if (!text.empty()) {
            std::string why;
            if (auto s = AdsSetting::FromJson(text, &why))
                self->Setting = *s;
            else
                Vorn::LogWarning("Remote AdsSetting ignored (" + why + "), keeping the policy in force");
        }
    }
    if (self->buildBannerPosition_) self->Setting.BannerPosition = *self->buildBannerPosition_;

    DateTime parsed;
    if (!storedRefocus.empty() && DateTime::TryParse(storedRefocus, parsed))
        self->lastTimeRefocusShow = parsed;
    else
        self->lastTimeRefocusShow = DateTime::Now().AddDays(-1);

    const float delay = self->Setting.InterstitialDelay;
    // The policy holds a duration, this member a point on the engine clock: a delay of 10 set at
    // time 2.5 blocks interstitials until 12.5.
    self->InterstitialDelay = Time::time() + delay;
    Vorn::Log("Interstitial call after " + FormatFloat(delay) + "s =>" +
              DateTime::Now().AddSeconds(delay).ToString());
    self->IsInitialized = true;

    // Subscribing comes last because OnQuit saves Setting; run before the stored policy was read,
    // it would overwrite it with defaults.
    self->Dispose();  // never subscribe twice
    self->pauseListener_ =
        TickUpdateManager::OnPause().AddListener([self](bool pause) { self->OnPause(pause); });
    self->quitListener_ = TickUpdateManager::OnQuit().AddListener([self] { self->OnQuit(); });
}

// Safe to repeat: an id of 0 means not subscribed, and both ids are zeroed after removal.
void ServiceAds::Dispose() {
    if (pauseListener_) TickUpdateManager::OnPause().RemoveListener(pauseListener_);
    if (quitListener_) TickUpdateManager::OnQuit().RemoveListener(quitListener_);
    pauseListener_ = quitListener_ = 0;
}

void ServiceAds::ShowInterstitial(const std::string& location, std::function<void()> callback) {
    if (IAdsService* a = adsService())
        a->ShowInterstitial(location, std::move(callback));
    else if (callback)
        callback();
}

void ServiceAds::ShowRewarded(const std::string& location, std::function<void(bool)> callback) {
    if (IAdsService* a = adsService())
        a->ShowRewarded(location, std::move(callback));
    else if (callback)
        callback(false);
}

void ServiceAds::ShowAppOpen(const std::string& location, std::function<void()> callback) {
    if (IAdsService* a = adsService())
        a->ShowAppOpen(location, std::move(callback));
    else if (callback)
        callback();
}

void ServiceAds::ShowBanner() {
    if (IAdsService* a = adsService()) a->ShowBanner();
}

void ServiceAds::HideBanner() {
    if (IAdsService* a = adsService()) a->HideBanner();
}

bool ServiceAds::CanShowAds() const {
    return !Setting.IsRemoveAds;
}

bool ServiceAds::CanShowInterstitial() const {
    IAdsService* a = adsService();
    if (!Setting.IsShowInterstitial || !a) return false;
    const float now = Time::time();
    if (now < InterstitialDelay) return false;
    // With the default interval of 20 and the last ad at time 100, 119 is refused and 120 passes.
    if (now - LastTimeShowInterstitial < Setting.IntervalShowInterstitial) return false;
    return a->CanShowInterstitial();
}

void ServiceAds::OnShowInterstitial() {
    LastTimeShowInterstitial = Time::time();
    IsAdsLeaveApp = true;
}

bool ServiceAds::CanShowAppOpen() const {
    IAdsService* a = adsService();
    return Setting.IsUseAppOpenAd && a && a->IsAppOpenReady();
}

void ServiceAds::OnAppOpenLoaded() {
    if (ShowedFirstOpen) return;
    Vorn::Log("Show First Open");
    ShowAppOpen("first_open", nullptr);
    // Set whether or not an ad appeared, so later loads do not trigger another first-open show.
    ShowedFirstOpen = true;
}

bool ServiceAds::CanShowRewarded() const {
    IAdsService* a = adsService();
    return Setting.IsShowInterstitial && !Setting.IsRemoveAds && a && a->CanShowRewarded();
}

bool ServiceAds::CanRequestBanner() const {
    // With a limit of 3, requests are allowed after two clicks and stop at the third; a limit of 0
    // stops them from the start.
    return ClickedBanner < Setting.MaxClickBanner;
}

bool ServiceAds::CanRequestVideo() const {
    return countRewardedClicked < Setting.MaxClickRewarded;
}

void ServiceAds::OnRewardedAdClicked(const std::string& placement) {
    ++countRewardedClicked;
    // The click counts towards the limit even without a placement; only the analytics call needs
    // one.
    if (!placement.empty() && Links().OnRewardedClick) Links().OnRewardedClick(placement);
}

void ServiceAds::SetReady() {
    IsReady = true;
    // Backdates the last show by one interval so that the interval does not hold back the first
    // ad: at time 8 with 20 it becomes -12. The start delay in InterstitialDelay still applies.
    LastTimeShowInterstitial = Time::time() - Setting.IntervalShowInterstitial;
}

void ServiceAds::SetRefocus(float interval, bool isShow) {
    Setting.IntervalRefocusShow = interval;
    Setting.IsRefocusShowAds = isShow;
}

void ServiceAds::OnPause(bool pause) {
    if (!Setting.IsRefocusShowAds) return;
    const double seconds = DateTime::Now() - lastTimeRefocusShow;
    // Runs for both pausing and resuming, and only resuming can show an ad. The interval is
    // measured from the last refocus ad requested, not from the moment of pausing, and uses
    // wall-clock time so that it carries over between runs.
    if (seconds < Setting.IntervalRefocusShow || pause) return;
    ShowAppOpen("app_unpause", nullptr);
    lastTimeRefocusShow = DateTime::Now();
    StoreLastTimeRefocusShow();
}

void ServiceAds::OnQuit() {
    StoreLastTimeRefocusShow();
    // Saves the policy in force, including values taken from the remote text or SetRefocus, as the
    // starting point for the next run.
    PlayerPrefs::SetString(kKeyAdsSetting, Setting.ToJson());
}

void ServiceAds::StoreLastTimeRefocusShow() const {
    PlayerPrefs::SetString(kKeyLastTimeRefocusShow, lastTimeRefocusShow.ToString());
}

}  // namespace vorn
