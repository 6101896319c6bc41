// Local stand-in of the remote-configuration SDK: a dependency check, defaults, a fetch from
// a configured source, the last fetch status, activation, all values and typed reads. Every
// asynchronous operation is a Task that resumes on the main thread.
//
// Source of a fetch (RemoteConfigSettings::source, or --remote-config-source=...):
//   ""                  the bundled resource "Sdk/RemoteConfigServer" (the default)
//   "http://host:port/p" an HTTP GET run on a worker thread (only plain http)
//   anything else       a file path
// The source holds one JSON object of key -> value. A fetch fails while the internet is
// unreachable (sdk::IsInternetReachable), when the source cannot be read, is larger than
// maxSourceBytes, nests deeper than kMaxConfigDepth (sdk/common/BoundedJson.h) or is not a
// JSON object; it then leaves the fetched values as they were. File sources must be regular
// files. The fetch's end is put latencySeconds of unscaled engine time after the source was
// read, so headless runs are repeatable.
//
// An http fetch runs on a detached worker thread that owns everything it touches, and ends
// by httpTimeoutSeconds of real time (connection, headers and body together; the main thread
// gives up shortly after that even when the worker is stuck in a name lookup). Nothing ever
// waits for a worker: a Reset, or the end of the process, abandons it and tells it to stop.
//
// Values are kept as text, as the SDK keeps them: a JSON string as it is, true/false as
// "true"/"false", numbers in their shortest round-trip form (integers without a point),
// objects and arrays as compact JSON, null as "". Typed reads of that text (empty optional =
// the text does not convert, where the reference SDK throws):
//   LongValue    optional spaces, optional sign, decimal digits, within 64 bits ("2.5" fails)
//   DoubleValue  optional spaces, a decimal number with optional exponent ("1e3"), within double
//   BooleanValue true for 1, true, t, yes, y, on; false for 0, false, f, no, n, off and the
//                empty text; case-insensitive, no spaces; anything else fails
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/coro/Task.h"

namespace vorn::sdk {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);
std::optional<DependencyStatus> DependencyStatusFromName(const std::string& name);

enum class LastFetchStatus { Success, Failure, Pending };

enum class ValueSource { Static, Default, Remote };

struct ConfigValue {
    std::string data;
    ValueSource source = ValueSource::Static;  // Static: the key is unknown

    const std::string& StringValue() const { return data; }
    std::optional<int64_t> LongValue() const;
    std::optional<double> DoubleValue() const;
    std::optional<bool> BooleanValue() const;
};

// The SDK's text form of a JSON value (see above).
std::string ConfigText(const nlohmann::json& value);

struct RemoteConfigSettings {
    std::string source;
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    // Set: every fetch ends with this status without reading the source.
    std::optional<LastFetchStatus> fetchStatusOverride;
    double latencySeconds = 0.05;     // unscaled engine seconds from the read to the fetch's end
    double httpTimeoutSeconds = 5.0;  // real seconds for a whole http fetch
    size_t maxSourceBytes = 4u << 20;
};

class RemoteConfigSdk {
public:
    static RemoteConfigSettings& Settings();

    static Task<DependencyStatus> CheckAndFixDependenciesAsync();
    static Task<void> SetDefaultsAsync(std::map<std::string, nlohmann::json> defaults);
    // Reads the source unless a successful fetch is younger than cacheExpirationSeconds
    // (zero: always). Completes, also on failure; see LastFetchStatus.
    static Task<void> FetchAsync(double cacheExpirationSeconds);
    static LastFetchStatus GetLastFetchStatus();
    // Makes the fetched values the active ones; true when there was something new to activate.
    static Task<bool> ActivateAsync();

    // Active values over defaults; a key of neither reads as an empty Static value.
    static std::map<std::string, ConfigValue> AllValues();
    static ConfigValue GetValue(const std::string& key);

    // How often a source was read (for tests).
    static int SourceReads();
    // Forgets defaults, values and statuses and restores the default settings; a fetch still
    // running is abandoned (its worker stops, its result is dropped), never waited for.
    static void Reset();
};

}  // namespace vorn::sdk
