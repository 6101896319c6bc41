// Start-up hooks of the services, after the first scene. The remote-configuration provider and
// the analytics and tracking adapters register before API.Init initialises the services, so
// that the ads policy's first fetch waits for the real provider; the ads adapter (in ads/)
// comes after API.Init, since it reads ServiceAds.Setting.
#include "engine/core/Startup.h"
#include "engine/core/TypeOf.h"
#include "services/API.h"
#include "services/logevent/FirebaseLogEventService.h"
#include "services/remoteconfig/FirebaseManager.h"
#include "services/remoteconfig/FirebaseRemoteConfigService.h"
#include "services/tracking/AppsflyerService.h"
#include "services/tracking/FirebaseTracking.h"

namespace vorn {

VORN_STARTUP_HOOK(AfterSceneLoad, 500, "FirebaseManager.InitFirebaseManager",
                  [] { FirebaseManager::InitFirebaseManager(); })
VORN_STARTUP_HOOK(AfterSceneLoad, 510, "FirebaseRemoteConfigService.Register",
                  [] { FirebaseRemoteConfigService::RegisterService(); })
VORN_STARTUP_HOOK(AfterSceneLoad, 520, "FirebaseLogEventService.InitFirebaseAnalytics",
                  [] { FirebaseLogEventService::InitFirebaseAnalytics(); })
VORN_STARTUP_HOOK(AfterSceneLoad, 530, "AppsflyerService.InitAppsflyer",
                  [] { AppsflyerService::InitAppsflyer(); })
VORN_STARTUP_HOOK(AfterSceneLoad, 540, "FirebaseTracking.InitFirebaseTracking",
                  [] { FirebaseTracking::InitFirebaseTracking(); })
VORN_STARTUP_HOOK(AfterSceneLoad, 600, "API.Init", [] { API::Init(); })

}  // namespace vorn
