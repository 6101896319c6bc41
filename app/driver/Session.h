// The automated part of a run, shared by the headless and the window runner: --prefs seeding,
// --drive, --script, --autoplay, --record and --replay on a booted runtime.
#pragma once

#include <string>

#include "app/CommandLine.h"
#include "app/driver/Driver.h"

namespace vorn {

class Runtime;

// Writes the keys of --prefs (or of a replay's header) into the open store, before the
// start-up hooks read it. False with `error` on a bad file; nothing is written then.
bool SeedPrefs(const CommandLine& cmd, std::string& error);
// Takes a recording's seed and start options into `cmd` (--replay), before anything starts.
bool ApplyReplayHeader(CommandLine& cmd, std::string& error);
// Picks the seed of a recorded run when none was given, so the replay can use the same.
void FixRecordSeed(CommandLine& cmd);
// The game's static entry points the driver's `call` reaches.
void RegisterGameStatics();

// Runs the automation the command line asks for; returns the process exit code.
int RunSession(const CommandLine& cmd, Runtime& rt, DriverHost host);

}  // namespace vorn
