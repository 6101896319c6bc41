// Settings shared by the local SDK stand-ins: the seed every stand-in draws from, internet
// reachability, and the command-line options that set them.
//   sdk::SetSeed(7);                      // same seed, same run
//   sdk::SetInternetReachable(false);     // as --offline
//   sdk::ApplyCommandLine({"--offline", "--remote-config-source=http://127.0.0.1:8080/rc"});
//
// Stand-ins register their own options with RegisterOption; ApplyCommandLine hands each
// "--name" or "--name=value" to the handler of that name and warns about the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::sdk {

uint32_t Seed();
void SetSeed(uint32_t seed);
// A generator for one stand-in, from the seed and the stand-in's name, so that stand-ins do
// not shift each other's draws.
std::mt19937 MakeRng(std::string_view stream);

// The device's internet reachability as the stand-ins and the services see it.
bool IsInternetReachable();
void SetInternetReachable(bool reachable);

// A handler gets the value (empty for a bare "--name") and returns an error text, empty when
// the value was accepted.
using OptionHandler = std::function<std::string(const std::string& value)>;
void RegisterOption(const std::string& name, std::string help, OptionHandler handler);
// "--name  help" lines of every registered option.
std::string OptionsUsage();

// Applies the options it knows (see OptionsUsage); logs a warning for an unknown option or a
// refused value and goes on. Returns false when any option was refused or unknown; with
// `error`, the reasons go there ("; "-joined) instead of the log.
// Built in: --offline, --online, --sdk-seed=N.
bool ApplyCommandLine(const std::vector<std::string>& options, std::string* error = nullptr);

// Back to the defaults: seed 0, reachable. Registered options stay.
void ResetCommonSettings();

}  // namespace vorn::sdk
