// Start-up hooks: functions run once by Runtime::Boot, before the first scene is loaded or
// right after it, each phase in ascending order (ties: registration order).
//   VORN_STARTUP_HOOK(BeforeSceneLoad, 10, [] { TickUpdateManager::Init(); })
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vorn {

enum class StartupPhase { BeforeSceneLoad, AfterSceneLoad };

struct StartupHook {
    StartupPhase phase;
    int order;
    std::string name;
    std::function<void()> fn;
};

class StartupHooks {
public:
    static bool Register(StartupPhase phase, int order, std::string name, std::function<void()> fn);
    // Hooks of one phase in run order.
    static std::vector<const StartupHook*> InOrder(StartupPhase phase);
    // Tests may switch registered hooks off (by name) to boot a bare engine.
    static void SetEnabled(const std::string& name, bool enabled);
    static bool IsEnabled(const std::string& name);
    static void SetAllEnabled(bool enabled);
};

#define VORN_STARTUP_HOOK(PHASE, ORDER, NAME, FN)                                               \
    static const bool VORN_CONCAT(vorn_startup_, __COUNTER__) =                                 \
        ::vorn::StartupHooks::Register(::vorn::StartupPhase::PHASE, ORDER, NAME, FN);

}  // namespace vorn
