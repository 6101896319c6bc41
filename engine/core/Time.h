// Time: the frame's clocks. Inside FixedUpdate and the physics step, deltaTime is the fixed
// step and time is the fixed time, as scripts expect.
#pragma once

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
};

}  // namespace vorn
