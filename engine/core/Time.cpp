/*
 * Reads and adjusts the clock of the current Runtime, and loads the project's time steps into it
 * from an optional JSON file. A start-up hook runs that load before the first scene. Settings are
 * gathered and checked in full before the clock is touched, so a refused file changes nothing.
 */
#include "engine/core/Time.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Startup.h"
#include "engine/core/TypeOf.h"

namespace vorn {
namespace {
Runtime::Clock& C() { return Runtime::Current().clock; }
}  // namespace

float Time::deltaTime() {
    // The same script code works in Update and FixedUpdate because the clock's inFixedStep flag
    // picks the value here and in timeAsDouble.
    const auto& c = C();
    return static_cast<float>(c.inFixedStep ? c.fixedDeltaTime : c.deltaTime);
}
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() {
    const auto& c = C();
    return c.inFixedStep ? c.fixedTime : c.time;
}
float Time::unscaledDeltaTime() { return static_cast<float>(C().unscaledDeltaTime); }
float Time::unscaledTime() { return static_cast<float>(C().unscaledTime); }
double Time::unscaledTimeAsDouble() { return C().unscaledTime; }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float step) {
    // Zero and negative steps are ignored, and so is NaN because the comparison fails.
    // configuredFixedDeltaTime stays as it was, so a temporary change can be undone from it.
    if (step > 0) C().fixedDeltaTime = step;
}
float Time::fixedTime() { return static_cast<float>(C().fixedTime); }
float Time::timeScale() { return C().timeScale; }
// A negative scale becomes 0.
void Time::SetTimeScale(float scale) { C().timeScale = scale < 0 ? 0 : scale; }
float Time::maximumDeltaTime() { return C().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float value) {
    if (value > 0) C().maximumDeltaTime = value;
}
long Time::frameCount() { return C().frameCount; }
float Time::realtimeSinceStartup() { return static_cast<float>(C().realtime); }
bool Time::inFixedTimeStep() { return C().inFixedStep; }
float Time::configuredFixedDeltaTime() {
    return C().configuredFixedDeltaTime;
}

bool Time::LoadSettingsText(const std::string& text, const std::string& file) {
    // The false argument turns parse exceptions off: bad syntax gives a discarded value, tested
    // next.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error(file + ": /: expected a JSON object; time settings unchanged");
        return false;
    }
    // Both checked before either is applied.
    float values[2] = {C().configuredFixedDeltaTime, C().maximumDeltaTime};
    const char* keys[2] = {"fixedDeltaTime", "maximumDeltaTime"};
    for (int i = 0; i < 2; ++i) {
        // An absent key keeps the value read from the clock above, so a file may set just one of
        // the two.
        if (!j.contains(keys[i])) continue;
        const auto& v = j[keys[i]];
        // Written as !(x > 0) so that NaN is refused along with zero and negative numbers.
        if (!v.is_number() || !(v.get<double>() > 0) || !std::isfinite(v.get<double>())) {
            Log::Error(file + ": /" + keys[i] +
                       ": expected a positive number of seconds; time settings unchanged");
            return false;
        }
        values[i] = v.get<float>();
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != keys[0] && it.key() != keys[1])
            Log::Warning(file + ": /" + it.key() + ": unknown setting ignored");
    // Compares the merged pair, not just what the file holds: with a maximum of 0.3333333 in the
    // clock, {"fixedDeltaTime": 0.5} is refused although 0.5 alone is valid.
    if (values[1] < values[0]) {
        Log::Error(file +
                   ": /maximumDeltaTime: must not be shorter than fixedDeltaTime; time settings unchanged");
        return false;
    }
    auto& c = C();
    // Both are set, so the current step and the one that temporary changes go back to agree.
    c.fixedDeltaTime = c.configuredFixedDeltaTime = values[0];
    c.maximumDeltaTime = values[1];
    return true;
}

bool Time::LoadSettings() {
    std::ifstream in(Application::contentPath() + "/resources/Settings/Time.json", std::ios::binary);
    if (!in) return true;  // optional
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadSettingsText(ss.str());
}

// First of all: physics and everything the first scene starts step at the project's rate.
VORN_STARTUP_HOOK(BeforeSceneLoad, -1000, "TimeSettings", [] { Time::LoadSettings(); })

}  // namespace vorn
