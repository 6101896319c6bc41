// FirebaseRemoteConfigService: the remote-configuration provider over FirebaseManager. Registers
// itself with ServiceRemoteConfig from a start-up hook.
#pragma once

#include "services/remoteconfig/IRemoteConfigService.h"

namespace vorn {

class FirebaseRemoteConfigService final : public IRemoteConfigService {
public:
    // Start-up hook: creates the provider and registers it.
    static void RegisterService();

    void Initialize() override;
    Task<void> FetchRemoteConfig() override;

protected:
    std::string GetText(const std::string& key) override;
    int GetInt(const std::string& key) override;
    float GetFloat(const std::string& key) override;
    bool GetBool(const std::string& key) override;
};

}  // namespace vorn
