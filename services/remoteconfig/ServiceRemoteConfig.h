// ServiceRemoteConfig: where game code reads remote tuning values. Forwards to the registered
// provider; without one every read gives the type's default and a fetch completes at once.
//   bool teleportAds = API::Get<ServiceRemoteConfig>()->GetValue<bool>("New_Chapter_Ads_Btn_Teleport");
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/coro/Task.h"
#include "framework/core/BaseModule.h"
#include "services/remoteconfig/IRemoteConfigService.h"

namespace vorn {

class ServiceRemoteConfig : public BaseModule {
public:
    // Stores the provider and calls its Initialize.
    static void Register(std::shared_ptr<IRemoteConfigService> service);
    static IRemoteConfigService* remoteConfigService();

    // The first fetch of this run has completed and its values are active.
    static bool IsRemoteConfigInitialized();
    static void InitializeDone();

    Task<void> FetchRemoteConfig();

    template <class T>
    T GetValue(const std::string& key) {
        if (auto* p = remoteConfigService()) return p->GetValue<T>(key);
        return T{};
    }
    template <class T>
    bool TryGetValue(const std::string& key, T& value) {
        if (!remoteConfigService()) {
            value = T{};
            return false;
        }
        value = GetValue<T>(key);
        return true;
    }

    // Parses the built-in defaults (resource "Android_RemoteConfig") into ConfigDefault.
    void Initialize() override;

    nlohmann::json ConfigDefault = nlohmann::json::object();

    // Forgets the provider and the initialised flag.
    static void ResetState();

    static constexpr const char* kDefaultsResource = "RemoteConfig";
};

// The built-in defaults resource parsed as a JSON object; null (logged) when it is missing
// or not an object.
std::optional<nlohmann::json> LoadRemoteConfigDefaults(std::string* rawText = nullptr);

}  // namespace vorn
