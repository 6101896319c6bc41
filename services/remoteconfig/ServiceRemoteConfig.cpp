/*
 * Keeps the provider and the initialized flag in one static store shared by every
 * ServiceRemoteConfig, and parses the bundled defaults into the instance's own ConfigDefault.
 * Reads go to the provider and do not fall back to ConfigDefault. A fetch with no provider sets
 * the flag itself; with one, the flag is left for InitializeDone.
 */
#include "services/remoteconfig/ServiceRemoteConfig.h"

#include "engine/core/Asset.h"
#include "engine/core/Resources.h"
#include "framework/core/Vorn.h"
#include "framework/core/VornExtensions.h"
#include "sdk/common/BoundedJson.h"

namespace vorn {
namespace {

struct RemoteConfigStatic {
    std::shared_ptr<IRemoteConfigService> provider;
    bool initialized = false;
};
RemoteConfigStatic& RemoteConfigStore() {
    static RemoteConfigStatic s;
    return s;
}

Task<void> NothingToFetch() {
    co_return;
}

}  // namespace

std::optional<nlohmann::json> LoadRemoteConfigDefaults(std::string* rawText) {
    const std::string name = VornExtensions::ToPlatformName(ServiceRemoteConfig::kDefaultsResource);
    TextAsset* text = Resources::Load<TextAsset>(name);
    if (!text) return std::nullopt;
    std::string why;
    auto j = sdk::ParseBoundedJson(text->text(), sdk::kMaxConfigBytes, sdk::kMaxConfigDepth, &why);
    if (j.is_discarded()) {
        Vorn::LogError(name + " is " + why + "; no built-in remote defaults");
        return std::nullopt;
    }
    if (!j.is_object()) {
        Vorn::LogError(name + " is not a JSON object; no built-in remote defaults");
        return std::nullopt;
    }
    // Written only after every check has passed, so on failure the caller's string keeps its old
    // content.
    if (rawText) *rawText = text->text();
    return j;
}

void ServiceRemoteConfig::Register(std::shared_ptr<IRemoteConfigService> service) {
    // The provider is stored before its Initialize runs, so code called from there can already
    // find it. Registering again replaces the earlier provider, and null removes it; the
    // initialized flag stays as it was in either case.
    RemoteConfigStore().provider = std::move(service);
    if (RemoteConfigStore().provider) RemoteConfigStore().provider->Initialize();
}

IRemoteConfigService* ServiceRemoteConfig::remoteConfigService() {
    return RemoteConfigStore().provider.get();
}
bool ServiceRemoteConfig::IsRemoteConfigInitialized() {
    return RemoteConfigStore().initialized;
}
void ServiceRemoteConfig::InitializeDone() {
    RemoteConfigStore().initialized = true;
}

Task<void> ServiceRemoteConfig::FetchRemoteConfig() {
    if (auto* p = remoteConfigService()) return p->FetchRemoteConfig();
    // This function is not a coroutine, so the flag is set during the call itself, even if the
    // returned task is not awaited.
    RemoteConfigStore().initialized = true;
    return NothingToFetch();
}

void ServiceRemoteConfig::Initialize() {
    // When loading fails, ConfigDefault keeps its previous content, at first an empty object.
    if (auto defaults = LoadRemoteConfigDefaults()) ConfigDefault = std::move(*defaults);
}

void ServiceRemoteConfig::ResetState() {
    RemoteConfigStore() = RemoteConfigStatic{};
}

}  // namespace vorn
