/*
 * Brings up Firebase and Remote Config and answers typed reads from whichever source is usable.
 * After the dependency check the remote set-up is spawned, while analytics is configured without
 * waiting for it; the remote set-up loads the local values, gives them to the SDK as defaults,
 * fetches, activates and rewrites the cache. Reads use the local values when offline, the defaults
 * of ServiceRemoteConfig before it is initialised, and the SDK after that. The shared state is one
 * ManagerState, whose generation number lets a suspended coroutine notice that Reset ran in the
 * meantime.
 */
#include "services/remoteconfig/FirebaseManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/text/Format.h"
#include "framework/core/Vorn.h"
#include "framework/data/CryptoHelper.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "sdk/common/BoundedJson.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/remoteconfig/RemoteConfigSdk.h"
#include "services/API.h"
#include "services/remoteconfig/RemoteConfigConvert.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"

namespace vorn {
namespace {

// tcs is completed together with firebaseInitialized, tcsRemoteConfig after the first activation.
// keyValuePairs holds what LoadDataDefault chose, and generation goes up by one with each Reset.
struct ManagerState {
    bool firebaseInitialized = false;
    TaskCompletionSource<void> tcs;
    TaskCompletionSource<void> tcsRemoteConfig;
    std::map<std::string, nlohmann::json> keyValuePairs;
    uint64_t generation = 0;
};
ManagerState& ManagerStore() {
    static ManagerState s;
    return s;
}

Task<void> AlreadyReady() {
    co_return;
}

// A value of the wrong kind gives T{}, that is 0, false or an empty string, with a warning that
// names the key.
template <class T>
T Converted(const std::string& key, const nlohmann::json& value) {
    if (auto v = ConvertConfigValue<T>(value)) return *v;
    Vorn::LogWarning("Remote value " + key + " does not convert; the default is used");
    return T{};
}

template <class T>
T FromSdk(const std::string& key) {
    const sdk::ConfigValue v = sdk::RemoteConfigSdk::GetValue(key);
    std::optional<T> out;
    if constexpr (std::is_same_v<T, std::string>) {
        out = v.StringValue();
    } else if constexpr (std::is_same_v<T, int>) {
        // The range is checked before the cast: 3000000000 does not fit a 32-bit int, so out stays
        // empty and the read falls back to the default instead of a wrapped number.
        if (auto l = v.LongValue();
            l && *l >= std::numeric_limits<int>::min() && *l <= std::numeric_limits<int>::max())
            out = static_cast<int>(*l);
    } else if constexpr (std::is_same_v<T, float>) {
        if (auto d = v.DoubleValue()) out = static_cast<float>(*d);
    } else {
        out = v.BooleanValue();
    }
    if (out) return *out;
    // A key the SDK does not know reads as the default without a word.
    if (v.source != sdk::ValueSource::Static)
        Vorn::LogWarning("Remote value " + key + " does not convert; the default is used");
    return T{};
}

template <class T>
T Read(const std::string& key) {
    // Reachability is tested first, so an offline read takes the local values even when a fetch
    // has already been activated in this run.
    if (!sdk::IsInternetReachable()) {
        Vorn::LogError("No internet connection");
        const auto& kv = ManagerStore().keyValuePairs;
        if (auto it = kv.find(key); it != kv.end()) return Converted<T>(key, it->second);
        return T{};
    }
    if (!ServiceRemoteConfig::IsRemoteConfigInitialized()) {
        Vorn::LogError("Remote Config is not initialized");
        // The contains check matters: operator[] on a non-const json object would insert a null
        // for a missing key.
        if (auto* service = API::Get<ServiceRemoteConfig>();
            service && service->ConfigDefault.is_object() && service->ConfigDefault.contains(key))
            return Converted<T>(key, service->ConfigDefault[key]);
        return T{};
    }
    return FromSdk<T>(key);
}

// The largest cache file a text within the limit encrypts to (Base64 of the padded cipher).
constexpr size_t kMaxCacheFileBytes = (FirebaseManager::kMaxCacheTextBytes + 16) / 3 * 4 + 8;

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

// The cache decrypted and parsed; empty (with a log line) when it cannot be used. Too large
// or nested too deep counts as damaged: reading it on every start would stall or overflow
// the stack before anyone could replace it.
std::optional<std::map<std::string, nlohmann::json>> ReadCache(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The limit is (4194304 + 16) / 3 * 4 + 8 = 5592432 bytes, tested before anything is loaded
    // into memory. When the size cannot be read, ec skips this test and the file is reported as
    // unreadable below.
    if (!ec && size > kMaxCacheFileBytes) {
        Vorn::LogWarning(
            Format("Remote local is damaged: larger than {0} bytes", {std::to_string(kMaxCacheFileBytes)}));
        return std::nullopt;
    }
    auto cipher = ec ? std::nullopt : ReadFile(path);
    if (!cipher) {
        Vorn::LogWarning("Remote local cannot be read");
        return std::nullopt;
    }
    auto plain = CryptoHelper::Decrypt(*cipher, path);
    if (!plain) {
        Vorn::LogWarning("Remote local cannot be decrypted");
        return std::nullopt;
    }
    std::string why;
    auto j = sdk::ParseBoundedJson(*plain, FirebaseManager::kMaxCacheTextBytes, sdk::kMaxConfigDepth, &why);
    if (j.is_discarded()) {
        Vorn::LogWarning("Remote local is damaged: " + why);
        return std::nullopt;
    }
    if (!j.is_object()) {
        Vorn::LogWarning("Remote local is not a JSON object");
        return std::nullopt;
    }
    std::map<std::string, nlohmann::json> out;
    for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = std::move(it.value());
    return out;
}

// Replaces the file through a temporary one: the data reaches the disk before the rename,
// and the rename before this returns, so a crash leaves the old cache or the new one.
bool WriteDurably(const std::string& path, const std::string& data, std::string& why) {
    // The temporary file sits beside the target, so the rename stays within one file system, where
    // it replaces the target atomically.
    const std::string temp = path + ".tmp";
    auto fail = [&](const std::string& what) {
        // errno is turned into text before unlink, which could overwrite it.
        why = what + ": " + std::strerror(errno);
        unlink(temp.c_str());
        return false;
    };
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot write " + temp);
    size_t done = 0;
    // write may take only part of the data: if 4096 of 10000 bytes go out, the next round starts
    // at offset 4096 with 5904 left. An interrupted call is simply repeated.
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return fail("cannot write " + temp);
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) {
        close(fd);
        return fail("cannot flush " + temp);
    }
    // A late write error can surface at close, so it is checked while the old cache is still in
    // place.
    if (close(fd) != 0) return fail("cannot write " + temp);
    if (rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path);
    // The rename itself lives in the folder.
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent path; its folder is the working directory.
    if (folder.empty()) folder = ".";
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Only a warning, since the rename has already happened and the new cache is in place.
    if (dir < 0 || fsync(dir) != 0)
        Vorn::LogWarning("Remote local saved, but its folder could not be flushed: " +
                         std::string(std::strerror(errno)));
    if (dir >= 0) close(dir);
    return true;
}

}  // namespace

void FirebaseManager::InitFirebaseManager() {
    if (auto* tasks = TaskScheduler::Current())
        tasks->Spawn(InitFirebaseManagerAsync());
    else
        Vorn::LogError("FirebaseManager needs a task scheduler");
}

Task<void> FirebaseManager::InitFirebaseManagerAsync() {
    // Remembered so that each resumption can tell whether Reset ran while this coroutine was
    // suspended; if so, it ends without touching the new state.
    const uint64_t gen = ManagerStore().generation;
    Task<sdk::DependencyStatus> check = sdk::RemoteConfigSdk::CheckAndFixDependenciesAsync();
    const sdk::DependencyStatus status = co_await check;
    if (gen != ManagerStore().generation) co_return;
    if (status != sdk::DependencyStatus::Available) {
        Vorn::LogError(
            Format("Could not resolve all Firebase dependencies: {0}", {sdk::DependencyStatusName(status)}));
        co_return;
    }
    Vorn::Log("Firebase is available");
    // Spawned rather than awaited, so analytics and the code waiting on tcs do not depend on a
    // network fetch.
    TaskScheduler::Current()->Spawn(InitRemoteConfigAsync());

    Vorn::Log("Firebase enabling data collection");
    sdk::AnalyticsSdk::SetAnalyticsCollectionEnabled(true);
    Vorn::Log("Firebase set user properties");
    sdk::AnalyticsSdk::SetUserProperty("sign_up_method", "Google");
    sdk::AnalyticsSdk::SetSessionTimeoutDuration(30 * 60);

    // The flag is set before the waiters are released, so code resumed by the result already sees
    // isFirebaseInitialized() as true.
    ManagerStore().firebaseInitialized = true;
    ManagerStore().tcs.TrySetResult();
}

Task<void> FirebaseManager::InitRemoteConfigAsync() {
    const uint64_t gen = ManagerStore().generation;
    // Must come before SetDefaultsAsync, because it fills the map passed there.
    LoadDataDefault();
    Task<void> defaults = sdk::RemoteConfigSdk::SetDefaultsAsync(ManagerStore().keyValuePairs);
    co_await defaults;
    if (gen != ManagerStore().generation) co_return;
    Vorn::Log("RemoteConfig configured and ready");
    Task<void> fetch = sdk::RemoteConfigSdk::FetchAsync(0);
    co_await fetch;
    if (gen != ManagerStore().generation) co_return;

    Vorn::Log("Firebase fetch completed");
    const sdk::LastFetchStatus status = sdk::RemoteConfigSdk::GetLastFetchStatus();
    if (status == sdk::LastFetchStatus::Failure) {
        Vorn::Log("Fetch data failure");
        co_return;
    }
    // Any status other than success ends here; Remote Config is then not marked initialised and
    // the cache file keeps its content.
    if (status != sdk::LastFetchStatus::Success) co_return;

    Task<bool> activate = sdk::RemoteConfigSdk::ActivateAsync();
    co_await activate;
    if (gen != ManagerStore().generation) co_return;
    // ServiceRemoteConfig is notified before the waiters are released, so resumed code does not
    // run ahead of it.
    ServiceRemoteConfig::InitializeDone();
    ManagerStore().tcsRemoteConfig.TrySetResult();
    nlohmann::json all = nlohmann::json::object();
    // Values are stored in their string form; an offline read in a later run gets its type back
    // through ConvertConfigValue.
    for (const auto& [key, value] : sdk::RemoteConfigSdk::AllValues()) all[key] = value.StringValue();
    Vorn::Log("Fetch data success and saved remote config");
    // The replace handler turns invalid UTF-8 into the replacement character, where the default
    // one would make dump throw. Only the file is updated: keyValuePairs keeps the earlier values
    // until LoadDataDefault runs again.
    SaveDataLocal(all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool FirebaseManager::isFirebaseInitialized() {
    return ManagerStore().firebaseInitialized;
}

Task<void> FirebaseManager::WaitForFirebaseInitialized() {
    if (ManagerStore().firebaseInitialized) return AlreadyReady();
    return ManagerStore().tcs.GetTask();
}

Task<void> FirebaseManager::WaitForFirebaseRemoteConfig() {
    // Readiness comes from ServiceRemoteConfig, not from ManagerState, so Reset in this class does
    // not clear it.
    if (ServiceRemoteConfig::IsRemoteConfigInitialized()) return AlreadyReady();
    return ManagerStore().tcsRemoteConfig.GetTask();
}

// The same two conditions under which Read goes to the SDK; TryGetValue uses them to tell a remote
// value from a fallback.
bool FirebaseManager::CanReadRemote() {
    return sdk::IsInternetReachable() && ServiceRemoteConfig::IsRemoteConfigInitialized();
}

std::string FirebaseManager::GetText(const std::string& key) {
    return Read<std::string>(key);
}
int FirebaseManager::GetInt(const std::string& key) {
    return Read<int>(key);
}
float FirebaseManager::GetFloat(const std::string& key) {
    return Read<float>(key);
}
bool FirebaseManager::GetBool(const std::string& key) {
    return Read<bool>(key);
}

const std::map<std::string, nlohmann::json>& FirebaseManager::KeyValuePairs() {
    return ManagerStore().keyValuePairs;
}

std::string FirebaseManager::CachePath() {
    const std::string& root = Application::persistentDataPath();
    if (root.empty()) return {};
    return (std::filesystem::path(root) / kCacheFile).string();
}

void FirebaseManager::LoadDataDefault() {
    auto& kv = ManagerStore().keyValuePairs;
    // Cleared first, so the map stays empty when the built-in defaults cannot be loaded.
    kv.clear();
    std::string defaultsText;
    auto defaultsJson = LoadRemoteConfigDefaults(&defaultsText);
    if (!defaultsJson) return;
    std::map<std::string, nlohmann::json> defaults;
    for (auto it = defaultsJson->begin(); it != defaultsJson->end(); ++it) defaults[it.key()] = it.value();

    const std::string path = CachePath();
    std::error_code ec;
    // A missing cache is first written from the defaults and then read back below like an existing
    // one.
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        SaveDataLocal(defaultsText);
        Vorn::Log("Create remote local");
    }
    std::optional<std::map<std::string, nlohmann::json>> local;
    if (!path.empty()) local = ReadCache(path);
    if (!local) {
        // A damaged cache must not stop the set-up on every later start: start over from the defaults.
        if (!path.empty()) SaveDataLocal(defaultsText);
        local = defaults;
        Vorn::Log("Update remote local");
    } else if (local->size() < defaults.size()) {
        // Only the key counts are compared. With 12 defaults and 10 cached keys the whole cache is
        // replaced, not merged; with 12 and 12 it is kept, even if the keys differ.
        SaveDataLocal(defaultsText);
        local = defaults;
        Vorn::Log("Update remote local");
    } else {
        Vorn::Log("Load remote local");
    }
    for (auto& [k, v] : *local) kv[k] = v;
}

bool FirebaseManager::SaveDataLocal(const std::string& data) {
    Vorn::Log("Save remote config");
    const std::string path = CachePath();
    if (path.empty()) {
        Vorn::LogError("Remote local not saved: no data folder");
        return false;
    }
    // What could not be read back is not written: the cache in place stays.
    if (data.size() > kMaxCacheTextBytes) {
        Vorn::LogError(
            Format("Remote local not saved: larger than {0} bytes", {std::to_string(kMaxCacheTextBytes)}));
        return false;
    }
    auto cipher = CryptoHelper::Encrypt(data);
    if (!cipher) {
        Vorn::LogError("Remote local not saved: encryption failed");
        return false;
    }
    std::error_code ec;
    // The error code is not examined: if the folder is still missing, opening the temporary file
    // fails and that failure is reported.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string why;
    if (!WriteDurably(path, *cipher, why)) {
        Vorn::LogError("Remote local not saved: " + why);
        return false;
    }
    return true;
}

// The counter is carried over the fresh state and raised: a coroutine that started under
// generation 3 finds 4 at its next check and stops. Starting again from 0 could let an old
// coroutine match.
void FirebaseManager::Reset() {
    const uint64_t gen = ManagerStore().generation + 1;
    ManagerStore() = ManagerState{};
    ManagerStore().generation = gen;
}

}  // namespace vorn
