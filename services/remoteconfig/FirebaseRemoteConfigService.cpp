/*
 * Answers remote-configuration reads and fetches by handing each one to the static
 * FirebaseManager, so the object keeps no state of its own. RegisterService puts an instance into
 * ServiceRemoteConfig, which calls its Initialize at once; later GetValue<T> calls reach the typed
 * getters here through the base class.
 */
#include "services/remoteconfig/FirebaseRemoteConfigService.h"

#include <memory>

#include "framework/core/Vorn.h"
#include "services/remoteconfig/FirebaseManager.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"

namespace vorn {

void FirebaseRemoteConfigService::RegisterService() {
    ServiceRemoteConfig::Register(std::make_shared<FirebaseRemoteConfigService>());
}

void FirebaseRemoteConfigService::Initialize() {
    Vorn::LogStateInitialize("FirebaseRemoteConfig");
}
Task<void> FirebaseRemoteConfigService::FetchRemoteConfig() {
    // The manager's own task is passed on unchanged, so awaiting this fetch is awaiting the
    // manager.
    return FirebaseManager::WaitForFirebaseRemoteConfig();
}
std::string FirebaseRemoteConfigService::GetText(const std::string& key) {
    return FirebaseManager::GetValue<std::string>(key);
}
int FirebaseRemoteConfigService::GetInt(const std::string& key) {
    return FirebaseManager::GetValue<int>(key);
}
float FirebaseRemoteConfigService::GetFloat(const std::string& key) {
    return FirebaseManager::GetValue<float>(key);
}
bool FirebaseRemoteConfigService::GetBool(const std::string& key) {
    return FirebaseManager::GetValue<bool>(key);
}

}  // namespace vorn
