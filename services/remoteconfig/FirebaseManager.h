// FirebaseManager: static state of the remote-configuration provider. Starts the SDK, gives it
// the locally known values as defaults, fetches once per run and keeps an encrypted local
// copy of the last fetched values ("config_local" in the data folder) for offline reads.
// A copy larger than kMaxCacheTextBytes or nested deeper than sdk::kMaxConfigDepth counts as
// damaged: it is replaced by the built-in defaults like one that does not decrypt.
#pragma once

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

#include "engine/coro/Task.h"

namespace vorn {

class FirebaseManager {
public:
    static constexpr const char* kCacheFile = "config_local";
    static constexpr size_t kMaxCacheTextBytes = 4u << 20;  // the JSON text before encryption

    // Start-up: spawns InitFirebaseManagerAsync on the current task scheduler.
    static void InitFirebaseManager();
    // Dependency check, remote-configuration set-up (spawned), analytics set-up.
    static Task<void> InitFirebaseManagerAsync();
    // Local values, SDK defaults, one fetch with a cache lifetime of zero, activation and cache.
    static Task<void> InitRemoteConfigAsync();

    static bool isFirebaseInitialized();
    // Complete once the SDK is up / once the first fetch of this run succeeded. A failed fetch
    // leaves the second one waiting for the rest of the run.
    static Task<void> WaitForFirebaseInitialized();
    static Task<void> WaitForFirebaseRemoteConfig();

    template <class T>
    static T GetValue(const std::string& key) {
        static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                          std::is_same_v<T, bool>,
                      "remote values are read as std::string, int, float or bool");
        if constexpr (std::is_same_v<T, std::string>)
            return GetText(key);
        else if constexpr (std::is_same_v<T, int>)
            return GetInt(key);
        else if constexpr (std::is_same_v<T, float>)
            return GetFloat(key);
        else
            return GetBool(key);
    }
    // False and the default offline or before the first fetch is active.
    template <class T>
    static bool TryGetValue(const std::string& key, T& value);

    // The locally known values (the cache, else the built-in defaults).
    static const std::map<std::string, nlohmann::json>& KeyValuePairs();
    static void LoadDataDefault();
    // Encrypts data into the cache file, replacing it through a temporary file synced before
    // the rename (and the folder after it). Data above kMaxCacheTextBytes is refused.
    static bool SaveDataLocal(const std::string& data);
    // <persistentDataPath>/config_local; empty without a data folder.
    static std::string CachePath();

    // Forgets everything of this run (not the cache file).
    static void Reset();

private:
    static std::string GetText(const std::string& key);
    static int GetInt(const std::string& key);
    static float GetFloat(const std::string& key);
    static bool GetBool(const std::string& key);
    static bool CanReadRemote();
};

template <class T>
bool FirebaseManager::TryGetValue(const std::string& key, T& value) {
    if (!CanReadRemote()) {
        value = T{};
        return false;
    }
    value = GetValue<T>(key);
    return true;
}

}  // namespace vorn
