/*
 * Puts the framework's prefix and an optional title in front of a message and hands the line to
 * the engine's logger at info, warning or error level.
 */
#include "framework/core/Vorn.h"

#include "engine/core/Log.h"

namespace vorn {

std::string Vorn::Line(std::string_view message, std::string_view title) {
    std::string line = "[VORN] ";
    if (!title.empty()) {
        line += '|';
        line += title;
        line += "| ";
    }
    line += message;
    return line;
}

// The member Log hides the engine's class of that name here, hence the full ::vorn:: path.
void Vorn::Log(std::string_view message, std::string_view title) {
    ::vorn::Log::Info(Line(message, title));
}
void Vorn::LogWarning(std::string_view message) {
    ::vorn::Log::Warning(Line(message));
}
void Vorn::LogError(std::string_view message) {
    ::vorn::Log::Error(Line(message));
}

void Vorn::LogStateInitialize(std::string_view service) {
    std::string line = "[VORN] |";
    line += service;
    line += "| Initialized!";
    ::vorn::Log::Info(line);
}

}  // namespace vorn
