// vornrun: the game in a window, or headless for tests and automation.
#include <cstdio>

#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/SdkOptions.h"
#include "app/driver/Session.h"
#include "sdk/common/SdkSettings.h"
#include "engine/core/Log.h"
#include "engine/text/Format.h"
#include "game/flow/ControllerGame.h"
#if VORN_HAVE_WINDOW
#include "app/window/WindowRunner.h"
#endif

// Parses the command line, settles the options in a fixed order and hands over to the windowed or
// the headless runner. Bad options end with code 2 and a message on stderr, and a headless run
// that is not ok ends with 1; otherwise the runner's result decides the exit code.
int main(int argc, char** argv) {
    vorn::UseClassicLocale();
    vorn::CommandLine cmd;
    std::string error;
    if (!cmd.Parse(argc, argv, error)) {
        std::fprintf(stderr, "vornrun: %s\n%s", error.c_str(), vorn::CommandLine::Usage().c_str());
        return 2;
    }
    if (cmd.help) {
        std::printf("%s%s", vorn::CommandLine::Usage().c_str(), vorn::sdk::OptionsUsage().c_str());
        return 0;
    }
    // Comes before the seed and SDK steps, so both work on the options as this call leaves them.
    if (!vorn::ApplyReplayHeader(cmd, error)) {
        std::fprintf(stderr, "vornrun: %s\n", error.c_str());
        return 2;
    }
    vorn::FixRecordSeed(cmd);
    if (!vorn::ConfigureSdk(cmd, error)) {
        std::fprintf(stderr, "vornrun: %s\n%s%s", error.c_str(), vorn::CommandLine::Usage().c_str(),
                     vorn::sdk::OptionsUsage().c_str());
        return 2;
    }
    // Set before either runner starts, so it holds for the whole run.
    vorn::ControllerGame::devShortcuts = cmd.dev;
    // The game's own start-up scene unless another is asked for.
    const std::string scene = cmd.scene.empty() ? "Start" : cmd.scene;
    if (!cmd.headless) {
#if VORN_HAVE_WINDOW
        return vorn::RunWindowed(cmd, scene);
#endif
        (void)scene;
        // Reached only in builds without VORN_HAVE_WINDOW, as the windowed branch has already
        // returned.
        std::fprintf(stderr, "vornrun: this build has no window back end; run with --headless\n");
        return 2;
    }
    const vorn::RunReport report = vorn::RunHeadless(cmd, scene);
    if (!report.ok) return 1;
    // Automated runs print their own results; --drive keeps stdout for its answers.
    if (!cmd.automated()) std::printf("%s", vorn::FormatReport(report).c_str());
    // Only a warning: the exit code still comes from the report.
    if (!report.saved) std::fprintf(stderr, "vornrun: the settings store could not save this run's data\n");
    return vorn::ExitCode(report);
}
