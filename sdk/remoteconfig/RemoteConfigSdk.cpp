/*
 * Fetches key and text pairs from a bundled asset, a file or an http address and serves them on
 * top of defaults. A fetch fills one map, activation copies it to the active one, and lookups try
 * active values before defaults, so a fetch alone changes nothing a reader sees. This state has no
 * lock and belongs to the main thread; an http worker shares only its own HttpFetch with it.
 * Coroutines that write state after a wait first compare the generation they started with, so a
 * Reset in between makes them drop their result.
 */
#include "sdk/remoteconfig/RemoteConfigSdk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/text/Format.h"
#include "sdk/common/BoundedJson.h"
#include "sdk/common/HttpGet.h"
#include "sdk/common/SdkSettings.h"

namespace vorn::sdk {
namespace {

constexpr const char* kBundledSource = "Sdk/RemoteConfigServer";

// The three maps are the stages of a value: defaults set by the caller, fetched values waiting for
// activation, and active values that readers see. lastSuccessAt stays empty until a fetch
// succeeds, so the first fetch cannot be answered from the cache.
struct RemoteState {
    RemoteConfigSettings settings;
    std::map<std::string, std::string> defaults, fetched, active;
    bool fetchedPending = false;  // fetched values not activated yet
    std::optional<double> lastSuccessAt;
    LastFetchStatus lastStatus = LastFetchStatus::Success;
    int sourceReads = 0;
    uint64_t generation = 0;  // a Reset makes fetches still running stale
};
RemoteState& RemoteStore() {
    static RemoteState s;
    return s;
}

// One http fetch, shared by the main thread and its worker. The worker holds its own
// reference, so an abandoned fetch never touches freed memory.
struct HttpFetch {
    // Guards result alone; cancel is atomic because the worker reads it during the request without
    // taking this lock.
    std::mutex mutex;
    std::optional<HttpResult> result;
    std::atomic<bool> cancel{false};

    // Hands the result over once and leaves the slot empty. An empty return means that the worker
    // has not finished or that the result was already taken.
    std::optional<HttpResult> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(result, std::nullopt);
    }
};

// Fetches under way, so that a Reset can tell their workers to stop.
std::vector<std::weak_ptr<HttpFetch>>& Running() {
    // Weak references keep this list from prolonging a fetch's life; entries whose fetch is gone
    // are dropped when the next http fetch starts.
    static std::vector<std::weak_ptr<HttpFetch>> running;
    return running;
}

// Tells the worker to stop once its fetch is no longer awaited: finished, reset, or its
// coroutine destroyed with the scheduler.
struct CancelWhenGone {
    std::shared_ptr<HttpFetch> fetch;
    ~CancelWhenGone() { fetch->cancel = true; }
};

// Starts the worker; false when no thread could be made.
bool StartHttpWorker(const std::shared_ptr<HttpFetch>& fetch, const std::string& url, HttpOptions options) {
    // The options hold a bare pointer into the fetch. It stays valid for the whole request because
    // the thread's lambda captures the shared pointer as well.
    options.cancel = &fetch->cancel;
    try {
        std::thread([fetch, url, options] {
            // An exception leaving a thread function would end the process, so whatever HttpGet
            // throws is turned into a failed result that the waiting coroutine can pick up.
            HttpResult r;
            try {
                r = HttpGet(url, options);
            } catch (const std::exception& e) {
                r = HttpResult{};
                r.error = std::string("the fetch failed: ") + e.what();
            } catch (...) {
                r = HttpResult{};
                r.error = "the fetch failed";
            }
            // Declared inside the lambda's body, the lock is released before the captured
            // reference goes, so the mutex outlives its own unlocking even when the worker is the
            // last owner.
            std::lock_guard<std::mutex> lock(fetch->mutex);
            fetch->result = std::move(r);
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// Cache ages are measured in unscaled engine time. Without a Runtime the clock reads 0.
double FetchClock() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->clock.unscaledTime : 0.0;
}

// Starts out as a failure, so a branch that cannot deliver values needs to set only the error
// text.
struct Outcome {
    LastFetchStatus status = LastFetchStatus::Failure;
    std::map<std::string, std::string> values;
    std::string error;
};

// Turns a response or file into texts by key. Only a top-level object is accepted, and nested
// values are kept as compact JSON: {"a":1,"b":{"c":true}} gives a = 1 and b = {"c":true}.
Outcome ParseBody(const std::string& body, size_t maxBytes) {
    Outcome o;
    std::string why;
    auto j = ParseBoundedJson(body, maxBytes, kMaxConfigDepth, &why);
    if (j.is_discarded()) {
        o.error = "the source is " + why;
        return o;
    }
    if (!j.is_object()) {
        o.error = "the source is not a JSON object";
        return o;
    }
    for (auto it = j.begin(); it != j.end(); ++it) o.values[it.key()] = ConfigText(it.value());
    o.status = LastFetchStatus::Success;
    return o;
}

// An empty source selects the bundled asset, which needs a current Runtime; anything else is taken
// as a file path. The read runs on the calling thread.
Outcome ReadLocal(const std::string& source, size_t maxBytes) {
    if (source.empty()) {
        TextAsset* text = Runtime::TryCurrent() ? Resources::Load<TextAsset>(kBundledSource) : nullptr;
        if (!text) return {LastFetchStatus::Failure, {}, "the bundled source is missing"};
        return ParseBody(text->text(), maxBytes);
    }
    // Only regular files: a device never ends (/dev/zero) and a pipe would block the main thread.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec))
        return {LastFetchStatus::Failure, {}, "the source is not a readable regular file"};
    std::ifstream in(source, std::ios::binary);
    if (!in) return {LastFetchStatus::Failure, {}, "cannot read the source file"};
    std::string text;
    char buffer[65536];
    // The last read usually comes up short and fails, yet its bytes count, hence the gcount test.
    // A file of 70000 bytes arrives as 65536 and then 4464, and the next read delivers 0 and ends
    // the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        // Testing after each block stops an oversized file early: at most one block beyond the
        // limit is held. With a limit of 100000, the second full block brings the text to 131072
        // and the read fails.
        if (text.size() > maxBytes)
            return {LastFetchStatus::Failure,
                    {},
                    "the source is larger than " + std::to_string(maxBytes) + " bytes"};
    }
    if (in.bad()) return {LastFetchStatus::Failure, {}, "cannot read the source file"};
    return ParseBody(text, maxBytes);
}

bool MatchesAny(const std::string& lower, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (lower == w) return true;
    return false;
}

bool IsHttp(const std::string& source) {
    return source.rfind("http://", 0) == 0;
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

// Walks the enum by number, so it relies on values that run without gaps from 0 to
// UnavailableOther. A new status has to come before that one and needs its name in
// DependencyStatusName to be found.
std::optional<DependencyStatus> DependencyStatusFromName(const std::string& name) {
    for (int i = 0; i <= static_cast<int>(DependencyStatus::UnavailableOther); ++i) {
        auto s = static_cast<DependencyStatus>(i);
        if (EqualsIgnoreCase(name, DependencyStatusName(s))) return s;
    }
    return std::nullopt;
}

// No value is reported for text that is not a whole number, so callers can tell a bad text from a
// real 0.
std::optional<int64_t> ConfigValue::LongValue() const {
    int64_t v = 0;
    if (!ParseInt64(Trim(data), v)) return std::nullopt;
    return v;
}

std::optional<double> ConfigValue::DoubleValue() const {
    double v = 0;
    if (!ParseDouble(Trim(data), v)) return std::nullopt;
    return v;
}

// Letter case is ignored but blanks are not: "TRUE" is true, while " true " gives no value. Empty
// text counts as false, so a JSON null, which ConfigText stores as empty text, reads as false.
std::optional<bool> ConfigValue::BooleanValue() const {
    const std::string lower = ToLower(data);
    if (MatchesAny(lower, {"1", "true", "t", "yes", "y", "on"})) return true;
    if (MatchesAny(lower, {"0", "false", "f", "no", "n", "off", ""})) return false;
    return std::nullopt;
}

// The one conversion used for both defaults and fetched values, so the same JSON value gives the
// same text from either side. Strings lose their quotes; arrays and objects stay JSON.
std::string ConfigText(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            return value.get<std::string>();
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::number_integer:
            return std::to_string(value.get<int64_t>());
        // Kept apart from signed integers because values above the int64_t range, such as
        // 18446744073709551615, would come out wrong through the signed conversion.
        case nlohmann::json::value_t::number_unsigned:
            return std::to_string(value.get<uint64_t>());
        case nlohmann::json::value_t::number_float:
            return FormatFloat(value.get<double>());
        case nlohmann::json::value_t::null:
            return {};
        default:
            return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

// The reference stays valid across a Reset, which assigns new contents to the same object. A
// running fetch works on its own copy, so changes made here apply from the next fetch on.
RemoteConfigSettings& RemoteConfigSdk::Settings() {
    return RemoteStore().settings;
}

Task<DependencyStatus> RemoteConfigSdk::CheckAndFixDependenciesAsync() {
    const DependencyStatus status = RemoteStore().settings.dependencyStatus;
    co_await Delay(0);
    co_return status;
}

// Replaces the whole set of defaults instead of merging, so a key absent from the new map loses
// its default. Texts are made before the wait and stored after it, unless a Reset came in between.
Task<void> RemoteConfigSdk::SetDefaultsAsync(std::map<std::string, nlohmann::json> defaults) {
    std::map<std::string, std::string> texts;
    for (const auto& [k, v] : defaults) texts[k] = ConfigText(v);
    const uint64_t gen = RemoteStore().generation;
    co_await Delay(0);
    if (gen != RemoteStore().generation) co_return;
    RemoteStore().defaults = std::move(texts);
}

// Cases are tried in order: fresh cache, forced result, no connection, http address, other scheme,
// local source. Whatever the case after the cache, the outcome passes through the same latency
// wait and is stored at the end. The state reference may be kept across waits because Reset never
// replaces the object itself.
Task<void> RemoteConfigSdk::FetchAsync(double cacheExpirationSeconds) {
    RemoteState& s = RemoteStore();
    // An age equal to the limit is already too old. After a success at 100 s with an expiration of
    // 60, a call at 130 s returns at once and one at 160 s fetches again. Zero or a negative
    // expiration always fetches.
    if (cacheExpirationSeconds > 0 && s.lastSuccessAt && FetchClock() - *s.lastSuccessAt < cacheExpirationSeconds) {
        s.lastStatus = LastFetchStatus::Success;
        co_return;
    }
    const uint64_t gen = s.generation;
    const RemoteConfigSettings settings = s.settings;
    // Visible to GetLastFetchStatus for as long as the fetch waits.
    s.lastStatus = LastFetchStatus::Pending;
    Outcome out;
    // A forced Success carries no values, so it stores an empty fetched set. A forced Pending
    // matches neither branch at the end and leaves the last status at Pending.
    if (settings.fetchStatusOverride) {
        out.status = *settings.fetchStatusOverride;
        out.error = "failure injected by the settings";
    } else if (!IsInternetReachable()) {
        out.error = "no internet connection";
    } else if (IsHttp(settings.source)) {
        // Counted before the worker starts, so an attempt that fails still counts; cached, forced
        // and offline fetches do not.
        ++s.sourceReads;
        HttpOptions options;
        options.timeoutSeconds = settings.httpTimeoutSeconds;
        options.maxBodyBytes = settings.maxSourceBytes;
        auto fetch = std::make_shared<HttpFetch>();
        HttpResult r;
        if (StartHttpWorker(fetch, settings.source, options)) {
            // Lives in the coroutine's frame for the length of the waiting loop, so a result, a
            // timeout, a Reset and the frame's destruction all set the cancel flag.
            CancelWhenGone guard{fetch};
            std::erase_if(Running(), [](const auto& w) { return w.expired(); });
            Running().push_back(fetch);
            // The worker keeps its own deadline; this one also covers a name lookup that hangs.
            const double limit = std::isfinite(options.timeoutSeconds)
                                     ? std::clamp(options.timeoutSeconds, 0.0, 86400.0)
                                     : 0.0;
            // The extra half second lets the worker report its own timeout first: with 5 s the
            // loop gives up after 5.5 s. Clamping comes before this because an infinite or huge
            // number of seconds would not fit the clock's duration.
            const auto giveUpAt = std::chrono::steady_clock::now() +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(limit + 0.5));
            for (;;) {
                // Looking for a result before looking at the clock means that an answer already
                // delivered is used even if the deadline has just passed.
                if (auto done = fetch->Take()) {
                    r = std::move(*done);
                    break;
                }
                if (std::chrono::steady_clock::now() >= giveUpAt) {
                    r.error = "timed out";
                    break;
                }
                co_await Delay(0);
                if (gen != RemoteStore().generation) co_return;
            }
        } else {
            r.error = "no thread for the fetch";
        }
        // A response that was read is not yet a success: any status other than 200 fails, and its
        // body is not parsed.
        if (!r.ok)
            out.error = r.error;
        else if (r.status != 200)
            out.error = "the server answered " + std::to_string(r.status);
        else
            out = ParseBody(r.body, settings.maxSourceBytes);
    } else if (settings.source.find("://") != std::string::npos) {
        out.error = "only http:// addresses and file paths are sources";
    } else {
        ++s.sourceReads;
        out = ReadLocal(settings.source, settings.maxSourceBytes);
    }
    // Failures wait out the latency as well. A Reset may happen during this wait, hence another
    // generation check before anything is stored.
    co_await Delay(settings.latencySeconds);
    if (gen != RemoteStore().generation) co_return;
    // Success replaces the whole fetched set and restarts the cache age. A failure leaves earlier
    // fetched values, their pending flag and the time of the last success as they were.
    if (out.status == LastFetchStatus::Success) {
        s.fetched = std::move(out.values);
        s.fetchedPending = true;
        s.lastSuccessAt = FetchClock();
    } else if (out.status == LastFetchStatus::Failure) {
        Log::Warning("remote config: fetch failed: " + out.error);
    }
    s.lastStatus = out.status;
}

LastFetchStatus RemoteConfigSdk::GetLastFetchStatus() {
    return RemoteStore().lastStatus;
}

Task<bool> RemoteConfigSdk::ActivateAsync() {
    const uint64_t gen = RemoteStore().generation;
    co_await Delay(0);
    // The pending flag is read after the wait, so a fetch that finishes meanwhile is activated
    // too. A second activation without a new successful fetch returns false and changes nothing.
    if (gen != RemoteStore().generation || !RemoteStore().fetchedPending) co_return false;
    RemoteStore().active = RemoteStore().fetched;
    RemoteStore().fetchedPending = false;
    co_return true;
}

// Active values are written second and overwrite defaults of the same key: a default of 3 and a
// remote 5 give 5, marked Remote. GetValue must keep the same precedence.
std::map<std::string, ConfigValue> RemoteConfigSdk::AllValues() {
    std::map<std::string, ConfigValue> out;
    for (const auto& [k, v] : RemoteStore().defaults) out[k] = {v, ValueSource::Default};
    for (const auto& [k, v] : RemoteStore().active) out[k] = {v, ValueSource::Remote};
    return out;
}

ConfigValue RemoteConfigSdk::GetValue(const std::string& key) {
    if (auto it = RemoteStore().active.find(key); it != RemoteStore().active.end()) return {it->second, ValueSource::Remote};
    if (auto it = RemoteStore().defaults.find(key); it != RemoteStore().defaults.end()) return {it->second, ValueSource::Default};
    return {};
}

int RemoteConfigSdk::SourceReads() {
    return RemoteStore().sourceReads;
}

// Returns everything to its initial state, including settings that came from the command line.
// Workers are only told to stop, not waited for; each still owns its fetch and can finish on its
// own.
void RemoteConfigSdk::Reset() {
    for (auto& w : Running())
        if (auto f = w.lock()) f->cancel = true;
    Running().clear();
    // The count has to survive the assignment below. A fresh state starts at 0 again, and a fetch
    // begun in generation 0 would then pass its check and write old values into the new state.
    const uint64_t gen = RemoteStore().generation + 1;
    RemoteStore() = RemoteState{};
    RemoteStore().generation = gen;
}

// Command-line options of this stand-in.
namespace {
// The constant exists so that its initialiser registers the options during static initialisation.
// The handlers run later, from ApplyCommandLine, and write straight into the settings.
const bool kOptions = [] {
    RegisterOption("--remote-config-source",
                   "=PATH|http://HOST:PORT/PATH where fetches read the remote values",
                   [](const std::string& v) -> std::string {
                       // Any text is accepted here; an unusable address or path shows up when a
                       // fetch runs. An empty value selects the bundled source.
                       RemoteStore().settings.source = v;
                       return {};
                   });
    RegisterOption("--remote-config-dependencies",
                   "=STATUS dependency check result (Available, UnavailableOther, ...)",
                   [](const std::string& v) -> std::string {
                       auto s = DependencyStatusFromName(v);
                       if (!s) return "needs a dependency status name";
                       RemoteStore().settings.dependencyStatus = *s;
                       return {};
                   });
    RegisterOption("--remote-config-fetch", "=success|failure|pending force the result of every fetch",
                   [](const std::string& v) -> std::string {
                       if (v == "success")
                           RemoteStore().settings.fetchStatusOverride = LastFetchStatus::Success;
                       else if (v == "failure")
                           RemoteStore().settings.fetchStatusOverride = LastFetchStatus::Failure;
                       else if (v == "pending")
                           RemoteStore().settings.fetchStatusOverride = LastFetchStatus::Pending;
                       else
                           return "needs success, failure or pending";
                       return {};
                   });
    RegisterOption("--remote-config-timeout", "=SECONDS real time a whole http fetch may take",
                   [](const std::string& v) -> std::string {
                       double d = 0;
                       // Written as !(d > 0) so that NaN, for which every comparison is false, is
                       // refused along with zero and negative numbers.
                       if (!ParseDouble(v, d) || !(d > 0) || d > 86400)
                           return "needs a number of seconds in (0, 86400]";
                       RemoteStore().settings.httpTimeoutSeconds = d;
                       return {};
                   });
    RegisterOption("--remote-config-latency", "=SECONDS time from the read to the end of a fetch",
                   [](const std::string& v) -> std::string {
                       double d = 0;
                       if (!ParseDouble(v, d) || d < 0) return "needs a number >= 0";
                       RemoteStore().settings.latencySeconds = d;
                       return {};
                   });
    return true;
}();
}  // namespace

}  // namespace vorn::sdk
