// Vorn: the framework's log wrapper. Lines read "[VORN] message" or "[VORN] |title| message".
//   Vorn::Log("ready");               // [VORN] ready
//   Vorn::Log("loaded", "Ads");       // [VORN] |Ads| loaded
//   Vorn::LogStateInitialize("API");  // [VORN] |API| Initialized!
#pragma once

#include <string>
#include <string_view>

#include "engine/math/Color.h"

namespace vorn {

class Vorn {
public:
    static void Log(std::string_view message, std::string_view title = {});
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogStateInitialize(std::string_view service);
    // Coloured lines exist only in an editor console; here it writes nothing.
    static void LogColor(std::string_view message, const Color& color) {}

    // The line Log writes, without writing it.
    static std::string Line(std::string_view message, std::string_view title = {});
};

}  // namespace vorn
