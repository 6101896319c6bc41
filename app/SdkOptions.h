// Hands the command line's options for the SDK stand-ins (reachability, seed, --ads-*, ...)
// to them; the window's own options stay with the window.
#pragma once

#include "app/CommandLine.h"

namespace vorn {

void ConfigureSdk(const CommandLine& cmd);

}  // namespace vorn
