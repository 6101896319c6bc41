/*
 * Sets the SDK's reachability and seed, then passes on the extra options that are not the
 * window's.
 */
#include "app/SdkOptions.h"

#include "sdk/common/SdkSettings.h"

namespace vorn {
namespace {
// Compares the name alone, so --width=1280 matches --width. A window option missing from this list
// goes to the SDK.
bool IsWindowOption(const std::string& option) {
    const std::string name = option.substr(0, option.find('='));
    for (const char* w : {"--screenshot", "--width", "--height", "--no-vsync", "--frame-stats", "--empty-frames",
                          "--shadow-resolution", "--no-batching"})
        if (name == w) return true;
    return false;
}
}  // namespace

bool ConfigureSdk(const CommandLine& cmd, std::string& error) {
    sdk::SetInternetReachable(!cmd.offline);
    if (cmd.seed) sdk::SetSeed(*cmd.seed);
    std::vector<std::string> options;
    for (const std::string& e : cmd.extra)
        if (!IsWindowOption(e)) options.push_back(e);
    return sdk::ApplyCommandLine(options, &error);
}

}  // namespace vorn
