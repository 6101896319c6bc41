#include "sdk/remoteconfig/RemoteConfigSdk.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/text/Format.h"
#include "sdk/common/HttpGet.h"
#include "sdk/common/SdkSettings.h"

namespace vorn::sdk {
namespace {

constexpr const char* kBundledSource = "Sdk/RemoteConfigServer";

struct RemoteState {
    RemoteConfigSettings settings;
    std::map<std::string, std::string> defaults, fetched, active;
    bool fetchedPending = false;  // fetched values not activated yet
    std::optional<double> lastSuccessAt;
    LastFetchStatus lastStatus = LastFetchStatus::Success;
    int sourceReads = 0;
    uint64_t generation = 0;  // a Reset makes fetches still running stale
};
RemoteState& S() {
    static RemoteState s;
    return s;
}

// Fetch threads still running; joined before their results are used, at Reset and at exit.
struct Workers {
    std::mutex mutex;
    std::vector<std::shared_ptr<std::thread>> threads;
    void Add(std::shared_ptr<std::thread> t) {
        std::lock_guard<std::mutex> lock(mutex);
        threads.push_back(std::move(t));
    }
    void Join(const std::shared_ptr<std::thread>& t) {
        if (t->joinable()) t->join();
        std::lock_guard<std::mutex> lock(mutex);
        std::erase(threads, t);
    }
    void JoinAll() {
        std::vector<std::shared_ptr<std::thread>> all;
        {
            std::lock_guard<std::mutex> lock(mutex);
            all.swap(threads);
        }
        for (auto& t : all)
            if (t->joinable()) t->join();
    }
    ~Workers() { JoinAll(); }
};
Workers& Pending() {
    static Workers w;
    return w;
}

double Now() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->clock.unscaledTime : 0.0;
}

struct Outcome {
    LastFetchStatus status = LastFetchStatus::Failure;
    std::map<std::string, std::string> values;
    std::string error;
};

Outcome ParseBody(const std::string& body) {
    Outcome o;
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        o.error = "the source is not a JSON object";
        return o;
    }
    for (auto it = j.begin(); it != j.end(); ++it) o.values[it.key()] = ConfigText(it.value());
    o.status = LastFetchStatus::Success;
    return o;
}

Outcome ReadLocal(const std::string& source) {
    if (source.empty()) {
        TextAsset* text = Runtime::TryCurrent() ? Resources::Load<TextAsset>(kBundledSource) : nullptr;
        if (!text) return {LastFetchStatus::Failure, {}, "the bundled source is missing"};
        return ParseBody(text->text());
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) return {LastFetchStatus::Failure, {}, "cannot read the source file"};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ParseBody(ss.str());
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

std::optional<DependencyStatus> DependencyStatusFromName(const std::string& name) {
    for (int i = 0; i <= static_cast<int>(DependencyStatus::UnavailableOther); ++i) {
        auto s = static_cast<DependencyStatus>(i);
        if (EqualsIgnoreCase(name, DependencyStatusName(s))) return s;
    }
    return std::nullopt;
}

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

std::optional<bool> ConfigValue::BooleanValue() const {
    const std::string lower = ToLower(data);
    if (MatchesAny(lower, {"1", "true", "t", "yes", "y", "on"})) return true;
    if (MatchesAny(lower, {"0", "false", "f", "no", "n", "off", ""})) return false;
    return std::nullopt;
}

std::string ConfigText(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            return value.get<std::string>();
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::number_integer:
            return std::to_string(value.get<int64_t>());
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

RemoteConfigSettings& RemoteConfigSdk::Settings() {
    return S().settings;
}

Task<DependencyStatus> RemoteConfigSdk::CheckAndFixDependenciesAsync() {
    const DependencyStatus status = S().settings.dependencyStatus;
    co_await Delay(0);
    co_return status;
}

Task<void> RemoteConfigSdk::SetDefaultsAsync(std::map<std::string, nlohmann::json> defaults) {
    std::map<std::string, std::string> texts;
    for (const auto& [k, v] : defaults) texts[k] = ConfigText(v);
    const uint64_t gen = S().generation;
    co_await Delay(0);
    if (gen != S().generation) co_return;
    S().defaults = std::move(texts);
}

Task<void> RemoteConfigSdk::FetchAsync(double cacheExpirationSeconds) {
    RemoteState& s = S();
    if (cacheExpirationSeconds > 0 && s.lastSuccessAt && Now() - *s.lastSuccessAt < cacheExpirationSeconds) {
        s.lastStatus = LastFetchStatus::Success;
        co_return;
    }
    const uint64_t gen = s.generation;
    const RemoteConfigSettings settings = s.settings;
    s.lastStatus = LastFetchStatus::Pending;
    Outcome out;
    if (settings.fetchStatusOverride) {
        out.status = *settings.fetchStatusOverride;
        out.error = "failure injected by the settings";
    } else if (!IsInternetReachable()) {
        out.error = "no internet connection";
    } else if (IsHttp(settings.source)) {
        ++s.sourceReads;
        TaskCompletionSource<HttpResult> done;
        const std::string url = settings.source;
        const double timeout = settings.httpTimeoutSeconds;
        auto worker =
            std::make_shared<std::thread>([done, url, timeout] { done.TrySetResult(HttpGet(url, timeout)); });
        Pending().Add(worker);
        Task<HttpResult> wait = done.GetTask();
        HttpResult r = co_await wait;
        Pending().Join(worker);
        if (!r.ok)
            out.error = r.error;
        else if (r.status != 200)
            out.error = "the server answered " + std::to_string(r.status);
        else
            out = ParseBody(r.body);
    } else if (settings.source.find("://") != std::string::npos) {
        out.error = "only http:// addresses and file paths are sources";
    } else {
        ++s.sourceReads;
        out = ReadLocal(settings.source);
    }
    co_await Delay(settings.latencySeconds);
    if (gen != S().generation) co_return;
    if (out.status == LastFetchStatus::Success) {
        s.fetched = std::move(out.values);
        s.fetchedPending = true;
        s.lastSuccessAt = Now();
    } else if (out.status == LastFetchStatus::Failure) {
        Log::Warning("remote config: fetch failed: " + out.error);
    }
    s.lastStatus = out.status;
}

LastFetchStatus RemoteConfigSdk::GetLastFetchStatus() {
    return S().lastStatus;
}

Task<bool> RemoteConfigSdk::ActivateAsync() {
    const uint64_t gen = S().generation;
    co_await Delay(0);
    if (gen != S().generation || !S().fetchedPending) co_return false;
    S().active = S().fetched;
    S().fetchedPending = false;
    co_return true;
}

std::map<std::string, ConfigValue> RemoteConfigSdk::AllValues() {
    std::map<std::string, ConfigValue> out;
    for (const auto& [k, v] : S().defaults) out[k] = {v, ValueSource::Default};
    for (const auto& [k, v] : S().active) out[k] = {v, ValueSource::Remote};
    return out;
}

ConfigValue RemoteConfigSdk::GetValue(const std::string& key) {
    if (auto it = S().active.find(key); it != S().active.end()) return {it->second, ValueSource::Remote};
    if (auto it = S().defaults.find(key); it != S().defaults.end()) return {it->second, ValueSource::Default};
    return {};
}

int RemoteConfigSdk::SourceReads() {
    return S().sourceReads;
}

void RemoteConfigSdk::Reset() {
    Pending().JoinAll();
    const uint64_t gen = S().generation + 1;
    S() = RemoteState{};
    S().generation = gen;
}

// Command-line options of this stand-in.
namespace {
const bool kOptions = [] {
    RegisterOption("--remote-config-source",
                   "=PATH|http://HOST:PORT/PATH where fetches read the remote values",
                   [](const std::string& v) -> std::string {
                       S().settings.source = v;
                       return {};
                   });
    RegisterOption("--remote-config-dependencies",
                   "=STATUS dependency check result (Available, UnavailableOther, ...)",
                   [](const std::string& v) -> std::string {
                       auto s = DependencyStatusFromName(v);
                       if (!s) return "needs a dependency status name";
                       S().settings.dependencyStatus = *s;
                       return {};
                   });
    RegisterOption("--remote-config-fetch", "=success|failure|pending force the result of every fetch",
                   [](const std::string& v) -> std::string {
                       if (v == "success")
                           S().settings.fetchStatusOverride = LastFetchStatus::Success;
                       else if (v == "failure")
                           S().settings.fetchStatusOverride = LastFetchStatus::Failure;
                       else if (v == "pending")
                           S().settings.fetchStatusOverride = LastFetchStatus::Pending;
                       else
                           return "needs success, failure or pending";
                       return {};
                   });
    RegisterOption("--remote-config-latency", "=SECONDS time from the read to the end of a fetch",
                   [](const std::string& v) -> std::string {
                       double d = 0;
                       if (!ParseDouble(v, d) || d < 0) return "needs a number >= 0";
                       S().settings.latencySeconds = d;
                       return {};
                   });
    return true;
}();
}  // namespace

}  // namespace vorn::sdk
