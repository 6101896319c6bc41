#include "services/remoteconfig/FirebaseManager.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/text/Format.h"
#include "framework/core/Vorn.h"
#include "framework/data/CryptoHelper.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/remoteconfig/RemoteConfigSdk.h"
#include "services/API.h"
#include "services/remoteconfig/RemoteConfigConvert.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"

namespace vorn {
namespace {

struct ManagerState {
    bool firebaseInitialized = false;
    TaskCompletionSource<void> tcs;
    TaskCompletionSource<void> tcsRemoteConfig;
    std::map<std::string, nlohmann::json> keyValuePairs;
    uint64_t generation = 0;
};
ManagerState& S() {
    static ManagerState s;
    return s;
}

Task<void> Completed() {
    co_return;
}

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
    if (!sdk::IsInternetReachable()) {
        Vorn::LogError("No internet connection");
        const auto& kv = S().keyValuePairs;
        if (auto it = kv.find(key); it != kv.end()) return Converted<T>(key, it->second);
        return T{};
    }
    if (!ServiceRemoteConfig::IsRemoteConfigInitialized()) {
        Vorn::LogError("Remote Config is not initialized");
        if (auto* service = API::Get<ServiceRemoteConfig>();
            service && service->ConfigDefault.is_object() && service->ConfigDefault.contains(key))
            return Converted<T>(key, service->ConfigDefault[key]);
        return T{};
    }
    return FromSdk<T>(key);
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

// The cache decrypted and parsed; empty (with a log line) when it cannot be used.
std::optional<std::map<std::string, nlohmann::json>> ReadCache(const std::string& path) {
    auto cipher = ReadFile(path);
    if (!cipher) {
        Vorn::LogWarning("Remote local cannot be read");
        return std::nullopt;
    }
    auto plain = CryptoHelper::Decrypt(*cipher, path);
    if (!plain) {
        Vorn::LogWarning("Remote local cannot be decrypted");
        return std::nullopt;
    }
    auto j = nlohmann::json::parse(*plain, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Vorn::LogWarning("Remote local is not a JSON object");
        return std::nullopt;
    }
    std::map<std::string, nlohmann::json> out;
    for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = it.value();
    return out;
}

}  // namespace

void FirebaseManager::InitFirebaseManager() {
    if (auto* tasks = TaskScheduler::Current())
        tasks->Spawn(InitFirebaseManagerAsync());
    else
        Vorn::LogError("FirebaseManager needs a task scheduler");
}

Task<void> FirebaseManager::InitFirebaseManagerAsync() {
    const uint64_t gen = S().generation;
    Task<sdk::DependencyStatus> check = sdk::RemoteConfigSdk::CheckAndFixDependenciesAsync();
    const sdk::DependencyStatus status = co_await check;
    if (gen != S().generation) co_return;
    if (status != sdk::DependencyStatus::Available) {
        Vorn::LogError(
            Format("Could not resolve all Firebase dependencies: {0}", {sdk::DependencyStatusName(status)}));
        co_return;
    }
    Vorn::Log("Firebase is available");
    TaskScheduler::Current()->Spawn(InitRemoteConfigAsync());

    Vorn::Log("Firebase enabling data collection");
    sdk::AnalyticsSdk::SetAnalyticsCollectionEnabled(true);
    Vorn::Log("Firebase set user properties");
    sdk::AnalyticsSdk::SetUserProperty("sign_up_method", "Google");
    sdk::AnalyticsSdk::SetSessionTimeoutDuration(30 * 60);

    S().firebaseInitialized = true;
    S().tcs.TrySetResult();
}

Task<void> FirebaseManager::InitRemoteConfigAsync() {
    const uint64_t gen = S().generation;
    LoadDataDefault();
    Task<void> defaults = sdk::RemoteConfigSdk::SetDefaultsAsync(S().keyValuePairs);
    co_await defaults;
    if (gen != S().generation) co_return;
    Vorn::Log("RemoteConfig configured and ready");
    Task<void> fetch = sdk::RemoteConfigSdk::FetchAsync(0);
    co_await fetch;
    if (gen != S().generation) co_return;

    Vorn::Log("Firebase fetch completed");
    const sdk::LastFetchStatus status = sdk::RemoteConfigSdk::GetLastFetchStatus();
    if (status == sdk::LastFetchStatus::Failure) {
        Vorn::Log("Fetch data failure");
        co_return;
    }
    if (status != sdk::LastFetchStatus::Success) co_return;

    Task<bool> activate = sdk::RemoteConfigSdk::ActivateAsync();
    co_await activate;
    if (gen != S().generation) co_return;
    ServiceRemoteConfig::InitializeDone();
    S().tcsRemoteConfig.TrySetResult();
    nlohmann::json all = nlohmann::json::object();
    for (const auto& [key, value] : sdk::RemoteConfigSdk::AllValues()) all[key] = value.StringValue();
    Vorn::Log("Fetch data success and saved remote config");
    SaveDataLocal(all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool FirebaseManager::isFirebaseInitialized() {
    return S().firebaseInitialized;
}

Task<void> FirebaseManager::WaitForFirebaseInitialized() {
    if (S().firebaseInitialized) return Completed();
    return S().tcs.GetTask();
}

Task<void> FirebaseManager::WaitForFirebaseRemoteConfig() {
    if (ServiceRemoteConfig::IsRemoteConfigInitialized()) return Completed();
    return S().tcsRemoteConfig.GetTask();
}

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
    return S().keyValuePairs;
}

std::string FirebaseManager::CachePath() {
    const std::string& root = Application::persistentDataPath();
    if (root.empty()) return {};
    return (std::filesystem::path(root) / kCacheFile).string();
}

void FirebaseManager::LoadDataDefault() {
    auto& kv = S().keyValuePairs;
    kv.clear();
    std::string defaultsText;
    auto defaultsJson = LoadRemoteConfigDefaults(&defaultsText);
    if (!defaultsJson) return;
    std::map<std::string, nlohmann::json> defaults;
    for (auto it = defaultsJson->begin(); it != defaultsJson->end(); ++it) defaults[it.key()] = it.value();

    const std::string path = CachePath();
    std::error_code ec;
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
    auto cipher = CryptoHelper::Encrypt(data);
    if (!cipher) {
        Vorn::LogError("Remote local not saved: encryption failed");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << *cipher;
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            Vorn::LogError("Remote local not saved: cannot write " + temp);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        Vorn::LogError("Remote local not saved: cannot replace " + path);
        return false;
    }
    return true;
}

void FirebaseManager::Reset() {
    const uint64_t gen = S().generation + 1;
    S() = ManagerState{};
    S().generation = gen;
}

}  // namespace vorn
