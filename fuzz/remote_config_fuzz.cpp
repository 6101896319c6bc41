// Remote-configuration values and texts: the value conversions, "AdsSetting", "PopupRate"
// and the build information "Android_Info".
#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "game/flow/BoxCheckPoint.h"
#include "services/API.h"
#include "services/ads/ServiceAds.h"
#include "services/remoteconfig/RemoteConfigConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    fuzz::Quiet();
    const std::string text(fuzz::Text(data, size));
    (void)AdsSetting::FromJson(text);
    (void)PopupRateSetting::Parse(text);
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    (void)ConvertConfigValue<std::string>(value);
    (void)ConvertConfigValue<int>(value);
    (void)ConvertConfigValue<float>(value);
    (void)ConvertConfigValue<bool>(value);
    // A value that is a text holding JSON, as the remote service delivers them.
    (void)ConvertConfigValue<std::string>(nlohmann::json(text));
    (void)ConvertConfigValue<int>(nlohmann::json(text));
    (void)ConvertConfigValue<float>(nlohmann::json(text));
    (void)ConvertConfigValue<bool>(nlohmann::json(text));
    if (!value.is_discarded()) {
        API::SetInfo(value);
        (void)API::Info();
    }
    return 0;
}
