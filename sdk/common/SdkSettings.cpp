/*
 * Keeps the seed and the table of command-line options in function-local statics, and passes
 * reachability through to the engine instead of storing it. Built-in options enter the table when
 * it is first used, others through RegisterOption, and ApplyCommandLine looks each argument up
 * there and runs its handler. There is no lock around the seed or the table.
 */
#include "sdk/common/SdkSettings.h"

#include <map>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/text/Format.h"

namespace vorn::sdk {
namespace {

struct Common {
    uint32_t seed = 0;
};
Common& State() {
    static Common c;
    return c;
}

struct Option {
    std::string help;
    OptionHandler handler;
};
// Built on first use, so a static initialiser in another source file can register an option
// whatever the initialisation order.
std::map<std::string, Option>& Options() {
    static std::map<std::string, Option> options = [] {
        std::map<std::string, Option> o;
        o["--offline"] = {"report no internet connection", [](const std::string& v) -> std::string {
                              if (!v.empty()) return "takes no value";
                              SetInternetReachable(false);
                              return {};
                          }};
        o["--online"] = {"report an internet connection (the default)",
                         [](const std::string& v) -> std::string {
                             if (!v.empty()) return "takes no value";
                             SetInternetReachable(true);
                             return {};
                         }};
        o["--sdk-seed"] = {"=N seed of the SDK stand-ins", [](const std::string& v) -> std::string {
                               int64_t s = 0;
                               // Parsing into 64 bits lets the range test catch 4294967296, which
                               // would wrap to seed 0 in the cast.
                               if (!ParseInt64(v, s) || s < 0 || s > 0xFFFFFFFFll)
                                   return "needs a whole number";
                               SetSeed(static_cast<uint32_t>(s));
                               return {};
                           }};
        return o;
    }();
    return options;
}

// FNV-1a: a stable hash, unlike std::hash.
uint32_t Hash(std::string_view s) {
    uint32_t h = 2166136261u;
    // Unsigned bytes matter: a signed char above 127 would be sign-extended and change the hash.
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

}  // namespace

uint32_t Seed() {
    return State().seed;
}
void SetSeed(uint32_t seed) {
    State().seed = seed;
}

std::mt19937 MakeRng(std::string_view stream) {
    // Both numbers go through the seed sequence, so a stream depends only on the seed and its
    // name, not on how many generators were made before it.
    std::seed_seq seq{State().seed, Hash(stream)};
    return std::mt19937(seq);
}

// The engine's reachability is the one answer; the stand-ins' setting writes it.
bool IsInternetReachable() {
    return Application::internetReachability() != NetworkReachability::NotReachable;
}
void SetInternetReachable(bool reachable) {
    Application::SetInternetReachability(reachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                                                   : NetworkReachability::NotReachable);
}

void RegisterOption(const std::string& name, std::string help, OptionHandler handler) {
    // Registering a name again replaces its help and handler, built-in options included.
    Options()[name] = {std::move(help), std::move(handler)};
}

std::string OptionsUsage() {
    std::string out;
    for (const auto& [name, o] : Options()) out += "  " + name + "  " + o.help + "\n";
    return out;
}

bool ApplyCommandLine(const std::vector<std::string>& options, std::string* error) {
    bool ok = true;
    auto refuse = [&](const std::string& why) {
        ok = false;
        if (!error) return Log::Warning("sdk: " + why);
        if (!error->empty()) *error += "; ";
        *error += why;
    };
    for (const std::string& arg : options) {
        // Only the first '=' splits: "--sdk-seed=7" gives "--sdk-seed" and "7", and a value may
        // itself contain '='. Without one, substr up to npos takes the whole argument as the name.
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        auto it = Options().find(name);
        if (it == Options().end()) {
            refuse("unknown option " + name);
            continue;
        }
        // A reason that lacks the option's name gets it in front, as in "option --sdk-seed needs a
        // whole number"; one that already has it is passed on unchanged.
        if (std::string why = it->second.handler(value); !why.empty())
            refuse(why.find(name) != std::string::npos ? why : "option " + name + " " + why);
    }
    return ok;
}

void ResetCommonSettings() {
    State() = Common{};
    SetInternetReachable(true);
}

}  // namespace vorn::sdk
