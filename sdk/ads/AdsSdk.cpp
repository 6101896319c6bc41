/*
 * Simulates an advertising SDK inside the engine: a seeded random draw fills the loads, shown ads
 * take up simulated time, and callbacks report the outcomes. The public functions change one
 * AdsSdkState per runtime and queue their notifications with Post. Tick moves the ad on screen
 * forward and then delivers what is due, so handlers run from Tick and not inside the call that
 * caused them. A full-screen ad goes through Initialize, Load, the loaded callback and then Show.
 * Latency, fill rate and injected failures come from Settings, which the command line can change.
 */
#include "sdk/ads/AdsSdk.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <random>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "sdk/common/SdkSettings.h"

namespace vorn::sdk::ads {
namespace {

// Load and CreateBanner read code 0 as success, so none of these may be 0.
constexpr int kErrorNoFill = 204;
constexpr int kErrorNotReady = -24;
constexpr int kErrorNotStarted = -5601;
constexpr int kErrorInjected = -1;
constexpr int kErrorBusy = -23;
constexpr int kErrorOffline = -1009;

// One generator per runtime, from the stand-ins' common seed and the ads seed.
std::mt19937_64 MakeGenerator(uint64_t adsSeed) {
    // seed_seq keeps 32 bits of each value, so the ads seed goes in as two halves; otherwise seeds
    // that differ only in the high half would give the same draws.
    std::seed_seq seq{sdk::Seed(), static_cast<uint32_t>(adsSeed), static_cast<uint32_t>(adsSeed >> 32),
                      0x61647321u};
    return std::mt19937_64(seq);
}

// One ad unit: loading from Load until its answer is delivered, loaded from a good answer until
// Show uses the ad up. The two are not true together, because Load ignores a unit in either state.
struct UnitState {
    bool loading = false;
    bool loaded = false;
};

struct Showing {
    AdFormat format;
    std::string unit, placement;
    AdInfo ad;
    double elapsed = 0;
    double length = 0;
    double closeAt = 0;  // the viewer's own close time (earlier than length when skipping)
};

// The one banner. It earns once visible and loaded both hold, and paid stops a second payment.
struct BannerState {
    std::string unit;
    BannerPlacement position = BannerPlacement::BottomCenter;
    float width = 0;
    bool visible = false, loaded = false, paid = false;
};

// The enum's value is the index into the per-format arrays, so the formats must number from 0 to
// kFormatCount - 1.
int Index(AdFormat f) {
    return static_cast<int>(f);
}

// Takes one injected failure of the kind when any is left.
bool TakeFailure(int& left) {
    // A count of 2 fails two attempts and then lets the rest through; a negative count fails every
    // attempt and is not used up.
    if (left == 0) return false;
    if (left > 0) --left;
    return true;
}

}  // namespace

// Per-runtime state of the SDK, ticked from the Platform phase (which runs while suspended).
class AdsSdkState {
public:
    // Takes a copy of the defaults, so later changes to DefaultSettings do not reach this state.
    // settings must stay declared before rng, since members are initialised in declaration order
    // and the generator reads settings.seed.
    AdsSdkState() : settings(DefaultSettings()), rng(MakeGenerator(settings.seed)) {
        Runtime& rt = Runtime::Current();
        lastRealtime = rt.clock.realtime;
        // The system captures this, so the state must stay at one address while the runtime ticks
        // it.
        rt.AddSystem(FramePhase::Platform, 0, [this] { Tick(); });
    }

    Settings settings;
    std::mt19937_64 rng;
    std::array<FormatCallbacks, kFormatCount> callbacks;
    std::array<std::map<std::string, UnitState>, kFormatCount> units;
    std::map<std::string, float> bannerWidths;
    std::optional<Showing> showing;
    std::optional<BannerState> banner;
    std::vector<std::function<void(const SdkConfiguration&)>> startWaiters;
    bool initialized = false, starting = false;
    // Set by a banner click until awayUntil. Both away and showing hold the game suspended: Finish
    // and Tick each check the other one before lifting the suspension.
    bool away = false;
    double awayUntil = 0;
    double lastRealtime = 0;

    double Now() const { return Runtime::Current().clock.realtime; }

    // Uniform in [0, 1), the same on every standard library.
    double Draw() { return static_cast<double>(rng() >> 11) * (1.0 / 9007199254740992.0); }

    // Queues fn for the first Tick pass at or after the delay. The rising seq keeps the posting
    // order among entries due at the same time.
    void Post(double delay, std::function<void()> fn) {
        queue_.push_back({Now() + std::max(0.0, delay), ++seq_, std::move(fn)});
    }

    AdInfo MakeInfo(AdFormat f, const std::string& unit, const std::string& placement) const {
        AdInfo info;
        info.adUnitId = unit;
        info.format = FormatName(f);
        info.networkName = settings.networkName;
        info.placement = placement;
        // A format without a revenue entry reports 0.
        auto it = settings.revenue.find(f);
        info.revenue = it != settings.revenue.end() ? it->second : 0.0;
        return info;
    }

    // Focus goes before the pause here, and AppReturns undoes the two in the opposite order.
    void AppLeaves() {
        if (!settings.raiseAppEvents) return;
        Post(0, [] {
            Runtime::Current().NotifyFocus(false);
            Runtime::Current().NotifyPause(true);
        });
    }
    void AppReturns() {
        if (!settings.raiseAppEvents) return;
        Post(0, [] {
            Runtime::Current().NotifyPause(false);
            Runtime::Current().NotifyFocus(true);
        });
    }

    // Ends the ad on screen, whether its time ran out in Tick or CloseFullScreenAd cut it short.
    // showing must hold a value, as it is read unchecked.
    void Finish() {
        Showing s = std::move(*showing);
        showing.reset();
        if (!away) Application::SetSuspended(false);
        AppReturns();
        // The 1e-9 absorbs rounding in the summed frame times, so an ad that ran its full length
        // is not taken for a skipped one.
        const bool watched = s.elapsed + 1e-9 >= s.length;
        const bool rewarded = s.format == AdFormat::Rewarded && watched;
        FormatCallbacks& cb = callbacks[Index(s.format)];
        // Captures the Showing by value, because it is gone when the handler runs; the callbacks
        // live as long as the state.
        auto reward = [&cb, s] { cb.rewardReceived.Emit(s.unit, Reward{}, s.ad); };
        // Both notifications are due at once and go out in posting order, so posting the reward
        // before or after hidden decides which one handlers get first.
        if (rewarded && !settings.rewardAfterHidden) Post(0, reward);
        Post(0, [&cb, s] { cb.hidden.Emit(s.unit, s.ad); });
        if (rewarded && settings.rewardAfterHidden) Post(0, reward);
    }

    // Called when the banner is shown and when its load is answered, since either can come last.
    // The call that finds both true reports the revenue.
    void PayBanner() {
        if (!banner || !banner->visible || !banner->loaded || banner->paid) return;
        banner->paid = true;
        AdInfo info = MakeInfo(AdFormat::Banner, banner->unit, "");
        FormatCallbacks& cb = callbacks[Index(AdFormat::Banner)];
        Post(0, [&cb, info] { cb.revenuePaid.Emit(info.adUnitId, info); });
    }

    void Tick() {
        const double now = Now();
        // A clock that steps back counts as no time passed.
        const double dt = std::max(0.0, now - lastRealtime);
        lastRealtime = now;
        if (showing) {
            showing->elapsed += dt;
            if (showing->elapsed + 1e-9 >= showing->closeAt) Finish();
        }
        if (away && now + 1e-9 >= awayUntil) {
            away = false;
            if (!showing) Application::SetSuspended(false);
            AppReturns();
        }
        // Deliver what is due, oldest first; work posted while delivering waits for the next pass
        // unless it was posted before this pass started.
        const uint64_t limit = seq_;
        // Each round searches the queue afresh, because a handler may Post and so invalidate
        // iterators into queue_.
        for (;;) {
            auto best = queue_.end();
            for (auto it = queue_.begin(); it != queue_.end(); ++it) {
                // Without the limit a handler that keeps posting with no delay would keep this
                // loop from ending.
                if (it->seq > limit || it->due > now + 1e-9) continue;
                // With now at 2.0, an entry due at 0.5 goes before one due at 1.0 even if it was
                // posted later.
                if (best == queue_.end() || it->due < best->due ||
                    (it->due == best->due && it->seq < best->seq))
                    best = it;
            }
            if (best == queue_.end()) break;
            // Moved out and erased before the call, so the entry is delivered once and the
            // function stays alive while queue_ changes.
            auto fn = std::move(best->fn);
            queue_.erase(best);
            // A handler that throws a std::exception is logged, and the remaining entries are
            // still delivered.
            try {
                fn();
            } catch (const std::exception& e) {
                Log::Error(std::string("ads sdk: a notification handler failed: ") + e.what());
            }
        }
    }

private:
    struct Pending {
        double due;
        uint64_t seq;
        std::function<void()> fn;
    };
    std::vector<Pending> queue_;
    uint64_t seq_ = 0;
};

namespace {

// Null without a runtime; the public functions then do nothing or give a neutral answer.
AdsSdkState* State() {
    Runtime* rt = Runtime::TryCurrent();
    if (!rt) {
        Log::Error("ads sdk: no engine runtime");
        return nullptr;
    }
    return &rt->Module<AdsSdkState>();
}

bool IsFullScreen(AdFormat f) {
    return f != AdFormat::Banner;
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // "12x". A number too large for T fails through ec.
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

// Reads a list such as "rewarded-load:2,interstitial-display": two rewarded loads fail, and
// interstitial displays fail without end, since an item with no count gets -1. The list replaces
// earlier failures rather than adding to them.
bool ParseFailures(std::string_view list, std::map<AdFormat, Failure>& out, std::string& error) {
    out.clear();
    if (list == "none") return true;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string_view item =
            list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // One past size() is what ends the loop, whose condition still admits start == size().
        start = comma == std::string_view::npos ? list.size() + 1 : comma + 1;
        if (item.empty()) continue;
        int count = -1;
        if (size_t colon = item.find(':'); colon != std::string_view::npos) {
            // A written negative count is refused, so the endless -1 comes only from leaving the
            // count out.
            if (!ParseNumber(item.substr(colon + 1), count) || count < 0) {
                error = "bad failure count in '" + std::string(item) + "'";
                return false;
            }
            item = item.substr(0, colon);
        }
        size_t dash = item.rfind('-');
        if (dash == std::string_view::npos) {
            error = "failure '" + std::string(item) + "' is not <format>-load or <format>-display";
            return false;
        }
        auto format = FormatFromName(item.substr(0, dash));
        std::string_view kind = item.substr(dash + 1);
        if (!format || (kind != "load" && kind != "display")) {
            error = "failure '" + std::string(item) + "' is not <format>-load or <format>-display";
            return false;
        }
        (kind == "load" ? out[*format].loads : out[*format].displays) = count;
    }
    return true;
}

}  // namespace

const char* FormatName(AdFormat format) {
    switch (format) {
        case AdFormat::AppOpen:
            return "app_open";
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    return "unknown";
}

// Takes two short forms as well, so "inter" is accepted here although FormatName gives back
// "interstitial".
std::optional<AdFormat> FormatFromName(std::string_view name) {
    if (name == "app_open" || name == "appopen") return AdFormat::AppOpen;
    if (name == "banner") return AdFormat::Banner;
    if (name == "interstitial" || name == "inter") return AdFormat::Interstitial;
    if (name == "rewarded") return AdFormat::Rewarded;
    return std::nullopt;
}

// Built on the first call, so it can be used during static initialisation too.
Settings& DefaultSettings() {
    static Settings s;
    return s;
}

// With a runtime this is the state's own copy, so changes made through it leave the defaults
// alone.
Settings& CurrentSettings() {
    if (AdsSdkState* st = State()) return st->settings;
    return DefaultSettings();
}

namespace {

// Applies one option to `next`; returns the reason when the value is refused.
std::string ApplyOption(std::string_view key, std::string_view value, bool hasValue, Settings& next) {
    // A refused value may already have been written to next, so callers pass a copy and drop it on
    // an error.
    std::string why;
    bool ok = true;
    if (key == "--ads-fill-rate") {
        // NaN fails these comparisons, so it is refused along with values out of range; the checks
        // below work the same way.
        ok = ParseNumber(value, next.fillRate) && next.fillRate >= 0 && next.fillRate <= 1;
    } else if (key == "--ads-latency") {
        ok = ParseNumber(value, next.loadLatency) && next.loadLatency >= 0 && next.loadLatency < 1e6;
    } else if (key == "--ads-length") {
        ok = ParseNumber(value, next.adLength) && next.adLength > 0 && next.adLength < 1e6;
    } else if (key == "--ads-seed") {
        ok = ParseNumber(value, next.seed);
    } else if (key == "--ads-country") {
        ok = value.size() == 2 &&
             std::all_of(value.begin(), value.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        if (ok) next.countryCode = std::string(value);
    } else if (key == "--ads-fail") {
        if (!ParseFailures(value, next.failures, why)) return std::string(key) + ": " + why;
    } else if (key == "--ads-skip" || key == "--ads-tablet" || key == "--ads-no-app-events" ||
               key == "--ads-reward-after-hidden") {
        if (hasValue) return std::string(key) + " takes no value";
        if (key == "--ads-skip") next.viewerSkips = true;
        if (key == "--ads-tablet") next.isTablet = true;
        if (key == "--ads-no-app-events") next.raiseAppEvents = false;
        if (key == "--ads-reward-after-hidden") next.rewardAfterHidden = true;
    } else {
        return "unknown option " + std::string(key);
    }
    if (!ok) return "bad value for " + std::string(key) + ": '" + std::string(value) + "'";
    return {};
}

// The names must match the keys ApplyOption handles, or it refuses them as unknown.
constexpr std::pair<const char*, const char*> kOptions[] = {
    {"--ads-fill-rate", "=0..1 chance that an ad load is filled"},
    {"--ads-latency", "=S seconds from an ad load to its answer"},
    {"--ads-length", "=S seconds a full-screen ad stays on screen"},
    {"--ads-seed", "=N seed of the ad fills"},
    {"--ads-country", "=CC country code the ad SDK reports"},
    {"--ads-fail", "=<format>-load|display[:N],... injected ad failures"},
    {"--ads-skip", "viewers close rewarded ads early"},
    {"--ads-tablet", "report a tablet"},
    {"--ads-no-app-events", "full-screen ads raise no pause and focus changes"},
    {"--ads-reward-after-hidden", "rewards arrive after the close"},
};

// The shared stand-in command line hands these to the ads settings.
const bool kOptionsRegistered = [] {
    for (const auto& [name, help] : kOptions) {
        std::string key = name;
        sdk::RegisterOption(key, help, [key](const std::string& value) -> std::string {
            Settings next = DefaultSettings();
            // An empty value counts as no value on this route, while ApplyCommandLine sees the
            // sign itself and refuses "--ads-skip=".
            std::string why = ApplyOption(key, value, !value.empty(), next);
            if (why.empty()) DefaultSettings() = std::move(next);
            return why;
        });
    }
    return true;
}();

}  // namespace

// All or nothing: the options go into a copy, and into changes only when each one was accepted.
// Arguments without the --ads- prefix are skipped, so a whole command line can be passed; error
// may be null.
bool ApplyCommandLine(const std::vector<std::string>& args, Settings& into, std::string* error) {
    Settings next = into;
    for (const std::string& arg : args) {
        std::string_view a = arg;
        if (!a.starts_with("--ads-")) continue;
        const size_t eq = a.find('=');
        // Without an equals sign eq is npos, and the whole argument becomes the key.
        const std::string_view key = a.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view{} : a.substr(eq + 1);
        if (std::string why = ApplyOption(key, value, eq != std::string_view::npos, next); !why.empty()) {
            Log::Error("ads sdk: " + why + " (ad settings unchanged)");
            if (error) *error = why;
            return false;
        }
    }
    into = std::move(next);
    return true;
}

bool ApplyCommandLine(const std::vector<std::string>& args) {
    return ApplyCommandLine(args, DefaultSettings());
}

// Calls made while a start is pending join the waiters and share its answer. Once started, a
// further call is answered without the load delay.
void Initialize(std::function<void(const SdkConfiguration&)> onStarted) {
    AdsSdkState* st = State();
    if (!st) return;
    if (onStarted) st->startWaiters.push_back(std::move(onStarted));
    if (st->starting) return;
    st->starting = true;
    st->Post(st->initialized ? 0 : st->settings.loadLatency, [st] {
        st->initialized = true;
        st->starting = false;
        SdkConfiguration config{st->settings.countryCode};
        // The list is moved away and starting cleared before the calls, so a waiter that calls
        // Initialize again fills a new list and gets an answer of its own.
        auto waiters = std::move(st->startWaiters);
        st->startWaiters.clear();
        for (auto& w : waiters) w(config);
    });
}

bool IsInitialized() {
    AdsSdkState* st = State();
    return st && st->initialized;
}

FormatCallbacks& Callbacks(AdFormat format) {
    static FormatCallbacks detached;  // without a runtime nothing is ever emitted
    AdsSdkState* st = State();
    return st ? st->callbacks[Index(format)] : detached;
}

void Load(AdFormat format, const std::string& adUnitId) {
    AdsSdkState* st = State();
    if (!st) return;
    if (!IsFullScreen(format)) {
        Log::Warning("ads sdk: banners load when created");
        return;
    }
    UnitState& u = st->units[Index(format)][adUnitId];
    // A repeated Load is dropped without a callback of its own.
    if (u.loading || u.loaded) return;
    u.loading = true;
    // Drawn before the checks, so a load uses up one random number whichever way it ends and later
    // draws do not shift. With a fillRate of 0.8 a draw of 0.79 is filled and one of 0.8 is not; a
    // rate of 1 fills every draw.
    const double draw = st->Draw();
    ErrorInfo err;
    if (!st->initialized) {
        err = {kErrorNotStarted, "SDK not initialized"};
    } else if (!sdk::IsInternetReachable()) {
        err = {kErrorOffline, "No internet connection"};
    } else if (TakeFailure(st->settings.failures[format].loads)) {
        // Tested after the start and connection checks, so an offline load does not use up an
        // injected failure.
        err = {kErrorInjected, "Injected load failure"};
    } else if (adUnitId.empty()) {
        err = {kErrorNoFill, "Empty ad unit id"};
    } else if (draw >= st->settings.fillRate) {
        err = {kErrorNoFill, "No fill"};
    }
    FormatCallbacks& cb = st->callbacks[Index(format)];
    AdInfo info = st->MakeInfo(format, adUnitId, "");
    const bool ok = err.code == 0;
    // The outcome is settled at the call and only told after the latency, so a connection lost
    // meanwhile does not change it.
    st->Post(st->settings.loadLatency, [st, format, adUnitId, ok, err, info, &cb] {
        // The unit is updated before the callback, so a loaded handler can call Show and a
        // loadFailed handler can call Load again.
        UnitState& unit = st->units[Index(format)][adUnitId];
        unit.loading = false;
        unit.loaded = ok;
        if (ok)
            cb.loaded.Emit(adUnitId, info);
        else
            cb.loadFailed.Emit(adUnitId, err);
    });
}

bool IsReady(AdFormat format, const std::string& adUnitId) {
    AdsSdkState* st = State();
    if (!st || !IsFullScreen(format)) return false;
    auto& map = st->units[Index(format)];
    // Looks up with find, so asking about an unknown unit adds no entry.
    auto it = map.find(adUnitId);
    return it != map.end() && it->second.loaded;
}

void Show(AdFormat format, const std::string& adUnitId, const std::string& placement) {
    AdsSdkState* st = State();
    if (!st || !IsFullScreen(format)) return;
    FormatCallbacks& cb = st->callbacks[Index(format)];
    AdInfo info = st->MakeInfo(format, adUnitId, placement);
    auto fail = [&](int code, const char* message) {
        ErrorInfo err{code, message};
        st->Post(0, [&cb, adUnitId, err, info] { cb.displayFailed.Emit(adUnitId, err, info); });
    };
    UnitState& u = st->units[Index(format)][adUnitId];
    if (!u.loaded) return fail(kErrorNotReady, "No ad is ready");
    // Leaves the unit loaded, so an ad refused here can still be shown later.
    if (st->showing) return fail(kErrorBusy, "Another ad is on screen");
    u.loaded = false;  // a loaded ad is shown (or fails) once
    if (TakeFailure(st->settings.failures[format].displays))
        return fail(kErrorInjected, "Injected display failure");

    Showing s;
    s.format = format;
    s.unit = adUnitId;
    s.placement = placement;
    s.ad = info;
    s.length = st->settings.adLength;
    // Only rewarded ads are cut short: a 30 s one closes at 15, and Finish then finds it unwatched
    // and gives no reward.
    s.closeAt = format == AdFormat::Rewarded && st->settings.viewerSkips ? s.length / 2 : s.length;
    st->showing = std::move(s);
    Application::SetSuspended(true);
    // Everything posted from here is due at once, so handlers get displayed, then revenuePaid,
    // then the focus and pause changes.
    st->Post(0, [&cb, adUnitId, info] { cb.displayed.Emit(adUnitId, info); });
    st->Post(0, [&cb, adUnitId, info] { cb.revenuePaid.Emit(adUnitId, info); });
    st->AppLeaves();
}

void SetBannerWidth(const std::string& adUnitId, float width) {
    AdsSdkState* st = State();
    if (!st) return;
    // Kept per unit, so a width set before CreateBanner is picked up there; the banner that exists
    // already takes it below.
    st->bannerWidths[adUnitId] = width;
    if (st->banner && st->banner->unit == adUnitId) st->banner->width = width;
}

void CreateBanner(const std::string& adUnitId, BannerPlacement position) {
    AdsSdkState* st = State();
    if (!st) return;
    BannerState b;
    b.unit = adUnitId;
    b.position = position;
    b.width = st->bannerWidths.count(adUnitId) ? st->bannerWidths[adUnitId] : 320.0f;
    // Replaces any earlier banner without a callback. The new one starts hidden, not loaded and
    // unpaid.
    st->banner = b;
    const double draw = st->Draw();
    ErrorInfo err;
    if (!st->initialized)
        err = {kErrorNotStarted, "SDK not initialized"};
    else if (!sdk::IsInternetReachable())
        err = {kErrorOffline, "No internet connection"};
    else if (TakeFailure(st->settings.failures[AdFormat::Banner].loads))
        err = {kErrorInjected, "Injected load failure"};
    else if (draw >= st->settings.fillRate)
        err = {kErrorNoFill, "No fill"};
    FormatCallbacks& cb = st->callbacks[Index(AdFormat::Banner)];
    AdInfo info = st->MakeInfo(AdFormat::Banner, adUnitId, "");
    st->Post(st->settings.loadLatency, [st, adUnitId, err, info, &cb] {
        if (!st->banner || st->banner->unit != adUnitId) return;  // replaced meanwhile
        if (err.code != 0) return cb.loadFailed.Emit(adUnitId, err);
        st->banner->loaded = true;
        cb.loaded.Emit(adUnitId, info);
        st->PayBanner();
    });
}

void ShowBanner(const std::string& adUnitId) {
    AdsSdkState* st = State();
    if (!st || !st->banner || st->banner->unit != adUnitId) return;
    // Kept even when the load has no answer yet; the revenue then follows the loaded callback.
    st->banner->visible = true;
    st->PayBanner();
}

void HideBanner(const std::string& adUnitId) {
    AdsSdkState* st = State();
    if (!st || !st->banner || st->banner->unit != adUnitId) return;
    // loaded and paid stay as they are, so showing the banner again needs no load and pays nothing
    // more.
    st->banner->visible = false;
}

bool IsTablet() {
    AdsSdkState* st = State();
    return st && st->settings.isTablet;
}

std::optional<FullScreenAdView> CurrentFullScreenAd() {
    AdsSdkState* st = State();
    if (!st || !st->showing) return std::nullopt;
    const Showing& s = *st->showing;
    // The time left counts to the full length, not to closeAt: 10 s into a 30 s ad it is 20, even
    // if the viewer closes at 15.
    return FullScreenAdView{s.format, s.unit, s.placement, std::max(0.0, s.length - s.elapsed), true};
}

// Leaves out the unit and placement, so asking copies no strings.
std::optional<FullScreenAdTiming> CurrentFullScreenAdTiming() {
    AdsSdkState* st = State();
    if (!st || !st->showing) return std::nullopt;
    const Showing& s = *st->showing;
    return FullScreenAdTiming{s.format, std::max(0.0, s.length - s.elapsed), true};
}

std::optional<BannerView> CurrentBanner() {
    AdsSdkState* st = State();
    if (!st || !st->banner) return std::nullopt;
    const BannerState& b = *st->banner;
    return BannerView{b.unit, b.position, b.width, b.visible, b.loaded};
}

std::optional<BannerLayout> CurrentBannerLayout() {
    AdsSdkState* st = State();
    if (!st || !st->banner) return std::nullopt;
    const BannerState& b = *st->banner;
    return BannerLayout{b.position, b.width, b.visible, b.loaded};
}

// False when no ad is on screen. Closing a rewarded ad before its full length gives no reward.
bool CloseFullScreenAd() {
    AdsSdkState* st = State();
    if (!st || !st->showing) return false;
    st->Finish();
    return true;
}

bool ClickAd(AdFormat format) {
    AdsSdkState* st = State();
    if (!st) return false;
    FormatCallbacks& cb = st->callbacks[Index(format)];
    if (format == AdFormat::Banner) {
        // While the app is away a second click is refused, so awayUntil is not pushed back.
        if (!st->banner || !st->banner->visible || !st->banner->loaded || st->away) return false;
        AdInfo info = st->MakeInfo(format, st->banner->unit, "");
        st->Post(0, [&cb, info] { cb.clicked.Emit(info.adUnitId, info); });
        // The click opens the advertiser's page outside the app.
        st->away = true;
        // A click at 100 s with clickAwaySeconds at 5 brings the app back in the first Tick from
        // 105 s on.
        st->awayUntil = st->Now() + st->settings.clickAwaySeconds;
        Application::SetSuspended(true);
        st->AppLeaves();
        return true;
    }
    if (!st->showing || st->showing->format != format) return false;
    // The ad stays on screen and its time runs on; a click here does not send the app away.
    AdInfo info = st->showing->ad;
    st->Post(0, [&cb, info] { cb.clicked.Emit(info.adUnitId, info); });
    return true;
}

}  // namespace vorn::sdk::ads
