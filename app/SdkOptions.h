// Hands the command line's options for the SDK stand-ins (reachability, seed, --ads-*, ...)
// to them; the window's own options stay with the window. An unknown option or a refused
// value is an error (in `error`): a mistyped --offline must not run online.
#pragma once

#include "app/CommandLine.h"

namespace vorn {

bool ConfigureSdk(const CommandLine& cmd, std::string& error);

}  // namespace vorn
