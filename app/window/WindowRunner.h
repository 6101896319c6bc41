// Windowed runner: the game in a resizable 1280x720 window on the wall clock, with sound,
// until the window closes (or SIGINT/SIGTERM); then the closing sequence of an application
// (focus loss, quit) and saved data committed. With --screenshot=FILE it renders
// --seconds of game time at the fixed frame time in a hidden window, writes a PNG and exits.
// Where no window can be opened it says so in one line and runs headless instead.
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace vorn {

int RunWindowed(const CommandLine& cmd, const std::string& firstScene);

}  // namespace vorn
