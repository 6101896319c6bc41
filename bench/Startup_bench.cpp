// Start-up to the menu: boot of the game's first scene (hooks, panels, services, the Loading
// templates) and the menu's show (its scene and cards), without the loading screen's own waits
// (the bar, the remote-configuration and app-open waits). Baseline: a bare engine boot.
#include <benchmark/benchmark.h>

#include "engine/core/Core.h"
#include "engine/core/Startup.h"
#include "framework/ui/UIManager.h"
#include "game/flow/DataManager.h"
#include "game/ui/LoadingPanel.h"
#include "game/ui/MenuPanel.h"
#include "services/API.h"

namespace vorn {
namespace {

RuntimeOptions Options() {
    RuntimeOptions o;
    o.contentPath = VORN_CONTENT_DIR;
    return o;
}

void BM_BareBoot(benchmark::State& state) {
    StartupHooks::SetAllEnabled(false);
    for (auto _ : state) {
        Runtime rt(Options());
        benchmark::DoNotOptimize(rt.Boot("Start"));
        rt.Shutdown();
    }
    StartupHooks::SetAllEnabled(true);
}
BENCHMARK(BM_BareBoot)->Unit(benchmark::kMillisecond);

void BM_StartUpToMenu(benchmark::State& state) {
    API::SetInitBlockSeconds(0);  // the locator's fixed 250 ms block is one of the waits
    for (auto _ : state) {
        Runtime rt(Options());
        rt.Boot("Start");
        UIManager::HidePanel<LoadingPanel>();
        UIManager::ShowPanel<MenuPanel>(0);
        rt.RunFrames(2, 1.0 / 60);  // the menu scene's switch and first frame
        benchmark::DoNotOptimize(UIManager::Panel<MenuPanel>()->listChooseMode.size());
        rt.Shutdown();
        API::Reset();
    }
}
BENCHMARK(BM_StartUpToMenu)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
