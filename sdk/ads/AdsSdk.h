// Local ad-mediation SDK: the operations and notifications a mediation SDK offers, served by
// simulated networks, so the ads adapter runs the same way headless, in tests and in the window.
//
//   sdk::ads::Callbacks(AdFormat::Interstitial).loaded.Add([](const std::string& unit, const AdInfo&) {...});
//   sdk::ads::Initialize([](const SdkConfiguration& c) { sdk::ads::Load(AdFormat::Interstitial, "inter"); });
//   ...
//   if (sdk::ads::IsReady(AdFormat::Interstitial, "inter")) sdk::ads::Show(AdFormat::Interstitial, "inter",
//   "menu");
//
// Behaviour:
// - Every notification arrives on the main thread from the Platform phase of a later frame,
//   never inside the call that caused it, in a fixed order (deterministic under Settings::seed).
// - A load answers after Settings::loadLatency real seconds: loaded with the chance
//   Settings::fillRate, else failed to load ("No fill"). Injected failures come first; without
//   internet (sdk::IsInternetReachable) every load fails.
// - A shown full-screen ad covers the application: it suspends it (game ticks and clocks stop)
//   and, when Settings::raiseAppEvents, raises focus loss and pause as a phone does when another
//   screen opens. It closes after Settings::adLength real seconds (or when the viewer closes it):
//   pause-false and focus first, then for a rewarded ad watched to the end the reward, then hidden.
// - Clicking the banner leaves the app for Settings::clickAwaySeconds (pause and focus loss, then back).
// State lives with the current engine Runtime; settings start from DefaultSettings(), which the
// command line sets.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::sdk::ads {

enum class AdFormat { AppOpen, Banner, Interstitial, Rewarded };
constexpr int kFormatCount = 4;

// "app_open", "banner", "interstitial", "rewarded" (also the format text of AdInfo).
const char* FormatName(AdFormat format);
std::optional<AdFormat> FormatFromName(std::string_view name);

// Where a banner sits (same members and values as the ads policy's banner position).
enum class BannerPlacement {
    TopLeft = 0,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

// Impression data of one ad.
struct AdInfo {
    std::string adUnitId;
    std::string format;  // FormatName
    std::string networkName;
    std::string placement;  // as given to Show; empty for loads and banners
    double revenue = 0;     // USD of this impression
};

struct ErrorInfo {
    int code = 0;
    std::string message;
};

struct Reward {
    std::string label = "coins";
    int amount = 1;
};

struct SdkConfiguration {
    std::string countryCode;
};

// A small listener list. Listeners added while it emits wait for the next Emit.
template <class... A>
class Signal {
public:
    using Fn = std::function<void(A...)>;
    int Add(Fn fn) {
        entries_.push_back({++next_, std::move(fn)});
        return next_;
    }
    void Remove(int id) {
        for (auto& e : entries_)
            if (e.id == id) e.fn = nullptr;
    }
    void Emit(A... args) {
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            auto fn = entries_[i].fn;  // a listener may remove itself
            if (fn) fn(args...);
        }
        std::erase_if(entries_, [](const Entry& e) { return !e.fn; });
    }
    int count() const {
        int n = 0;
        for (const auto& e : entries_) n += e.fn ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        int id;
        Fn fn;
    };
    std::vector<Entry> entries_;
    int next_ = 0;
};

// Notifications of one format. The first argument is always the ad unit id.
struct FormatCallbacks {
    Signal<const std::string&, const AdInfo&> loaded;
    Signal<const std::string&, const ErrorInfo&> loadFailed;
    Signal<const std::string&, const AdInfo&> displayed;
    Signal<const std::string&, const ErrorInfo&, const AdInfo&> displayFailed;
    Signal<const std::string&, const AdInfo&> hidden;
    Signal<const std::string&, const AdInfo&> clicked;
    Signal<const std::string&, const AdInfo&> revenuePaid;
    Signal<const std::string&, const Reward&, const AdInfo&> rewardReceived;  // rewarded only
};

// Injected failures of one format: how many of the next loads / shows fail (-1: all of them).
struct Failure {
    int loads = 0;
    int displays = 0;
};

struct Settings {
    double fillRate = 1.0;           // chance that a load is filled, 0..1
    double loadLatency = 0.5;        // real seconds from a load (or the start) to its answer
    double adLength = 5.0;           // real seconds a full-screen ad stays on screen
    uint64_t seed = 1;               // mixed with the stand-ins' common seed when a runtime's state is made
    bool viewerSkips = false;        // rewarded ads are closed halfway, without the reward
    bool rewardAfterHidden = false;  // fault: the reward arrives after hidden
    bool raiseAppEvents = true;      // full-screen ads and banner clicks raise pause and focus loss
    double clickAwaySeconds = 3.0;   // time spent outside the app after a banner click
    bool isTablet = false;
    std::string countryCode = "US";
    std::string networkName = "LocalNetwork";
    std::map<AdFormat, Failure> failures;
    std::map<AdFormat, double> revenue = {{AdFormat::AppOpen, 0.004},
                                          {AdFormat::Banner, 0.0005},
                                          {AdFormat::Interstitial, 0.008},
                                          {AdFormat::Rewarded, 0.012}};
};

// Defaults for every Runtime made afterwards (the command line writes here).
Settings& DefaultSettings();
// This Runtime's settings (changes apply to what happens next).
Settings& CurrentSettings();

// Reads the --ads-... options; other arguments are left alone. The same options reach
// DefaultSettings() through the stand-ins' shared command line (sdk/common). Options:
//   --ads-fill-rate=0.5  --ads-latency=0.2  --ads-length=5  --ads-seed=7  --ads-country=DE
//   --ads-skip  --ads-tablet  --ads-no-app-events  --ads-reward-after-hidden
//   --ads-fail=interstitial-load:3,rewarded-load,app_open-display:1   (no count: every one)
// A bad value is reported in *error (and logged) and changes nothing; returns false then.
bool ApplyCommandLine(const std::vector<std::string>& args, Settings& into, std::string* error = nullptr);
bool ApplyCommandLine(const std::vector<std::string>& args);  // into DefaultSettings()

// Starts the SDK; onStarted runs once, loadLatency later, with the configuration.
void Initialize(std::function<void(const SdkConfiguration&)> onStarted);
bool IsInitialized();

FormatCallbacks& Callbacks(AdFormat format);

// Full-screen formats (app-open, interstitial, rewarded). Loading a unit that is loading or
// loaded does nothing.
void Load(AdFormat format, const std::string& adUnitId);
bool IsReady(AdFormat format, const std::string& adUnitId);
void Show(AdFormat format, const std::string& adUnitId, const std::string& placement = "");

// Banner.
void SetBannerWidth(const std::string& adUnitId, float width);
void CreateBanner(const std::string& adUnitId, BannerPlacement position);
void ShowBanner(const std::string& adUnitId);
void HideBanner(const std::string& adUnitId);
bool IsTablet();

// Drawing seam and viewer actions (the window build draws these; tests act as the viewer).
struct FullScreenAdView {
    AdFormat format;
    std::string adUnitId, placement;
    double remainingSeconds;
    bool closeButton;  // the viewer may close it now
};
std::optional<FullScreenAdView> CurrentFullScreenAd();
// The same without its names, for what reads it every frame (it copies nothing).
struct FullScreenAdTiming {
    AdFormat format;
    double remainingSeconds;
    bool closeButton;
};
std::optional<FullScreenAdTiming> CurrentFullScreenAdTiming();
struct BannerView {
    std::string adUnitId;
    BannerPlacement position;
    float width;
    bool visible, loaded;
};
std::optional<BannerView> CurrentBanner();
// The same without the unit's name: what a per-frame reader needs, with no text copied.
struct BannerLayout {
    BannerPlacement position;
    float width;
    bool visible, loaded;
};
std::optional<BannerLayout> CurrentBannerLayout();
// The viewer presses the close button (a rewarded ad closed early gives no reward).
bool CloseFullScreenAd();
// The viewer taps the ad on screen (full-screen) or the visible banner.
bool ClickAd(AdFormat format);

}  // namespace vorn::sdk::ads
