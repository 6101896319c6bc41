/*
 * Collects start-up functions while static objects are being initialised and later lists one
 * phase's enabled ones in run order. Names switched off and the global switch are kept apart from
 * the list, so hooks stay registered and can be switched back on.
 */
#include "engine/core/Startup.h"

#include <algorithm>
#include <set>

namespace vorn {
namespace {
// A function-local static exists from its first use, so a hook in another source file can register
// before this file's globals are initialised.
std::vector<StartupHook>& Hooks() {
    static std::vector<StartupHook> hooks;
    return hooks;
}
std::set<std::string>& Disabled() {
    static std::set<std::string> names;
    return names;
}
bool& AllDisabled() {
    static bool off = false;
    return off;
}
}  // namespace

bool StartupHooks::Register(StartupPhase phase, int order, std::string name, std::function<void()> fn) {
    Hooks().push_back({phase, order, std::move(name), std::move(fn)});
    return true;
}

std::vector<const StartupHook*> StartupHooks::InOrder(StartupPhase phase) {
    std::vector<const StartupHook*> out;
    for (const auto& h : Hooks())
        if (h.phase == phase && IsEnabled(h.name)) out.push_back(&h);
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->order < b->order; });
    return out;
}

void StartupHooks::SetEnabled(const std::string& name, bool enabled) {
    if (enabled)
        Disabled().erase(name);
    else
        Disabled().insert(name);
}

bool StartupHooks::IsEnabled(const std::string& name) { return !AllDisabled() && !Disabled().count(name); }
void StartupHooks::SetAllEnabled(bool enabled) {
    AllDisabled() = !enabled;
    // Also forgets names switched off one by one.
    if (enabled) Disabled().clear();
}

}  // namespace vorn
