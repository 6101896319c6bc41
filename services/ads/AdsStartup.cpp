// The ads adapter's start-up hook. It runs after API.Init, since the adapter reads and may
// change ServiceAds.Setting (the banner position of the build information).
#include "engine/core/Startup.h"
#include "engine/core/TypeOf.h"
#include "framework/core/Vorn.h"
#include "services/API.h"
#include "services/ads/AppLovinAdsService.h"

namespace vorn {

std::shared_ptr<AppLovinAdsService> AppLovinAdsService::InitAppLovin() {
    ServiceAds* ads = API::Get<ServiceAds>();
    if (!ads) {
        Vorn::LogError("AppLovinAds: the ads service is not registered; no ads in this run");
        return nullptr;
    }
    return InitAppLovin(*ads);
}

VORN_STARTUP_HOOK(AfterSceneLoad, 610, "AppLovinAdsService.InitAppLovin",
                  [] { AppLovinAdsService::InitAppLovin(); })

}  // namespace vorn
