// Time: the frame's clocks. Inside FixedUpdate and the physics step, deltaTime is the fixed
// step and time is the fixed time, as scripts expect.
// The project's steps come from content, resources/Settings/Time.json, read before the first
// scene: {"fixedDeltaTime": 0.015, "maximumDeltaTime": 0.3333333}. Effects that change the
// fixed step for a while (slow motion) go back to configuredFixedDeltaTime().
#pragma once

#include <string>

namespace vorn {

class Time {
public:
    static float deltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledDeltaTime();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float value);
    static long frameCount();
    // Real seconds since start (wall clock in the window, simulated headless).
    static float realtimeSinceStartup();
    static bool inFixedTimeStep();

    // The project's fixed step: the runtime's start value, or the one the settings gave.
    static float configuredFixedDeltaTime();
    // Reads Settings/Time.json from the content folder if present and applies it (a missing
    // file keeps the engine's defaults). False, with an error naming file and JSON path and
    // nothing changed, on a bad file.
    static bool LoadSettings();
    static bool LoadSettingsText(const std::string& text, const std::string& file = "Settings/Time.json");
};

}  // namespace vorn
