#include "engine/core/Time.h"

#include "engine/core/Runtime.h"

namespace vorn {
namespace {
Runtime::Clock& C() { return Runtime::Current().clock; }
}  // namespace

float Time::deltaTime() {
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
    if (step > 0) C().fixedDeltaTime = step;
}
float Time::fixedTime() { return static_cast<float>(C().fixedTime); }
float Time::timeScale() { return C().timeScale; }
void Time::SetTimeScale(float scale) { C().timeScale = scale < 0 ? 0 : scale; }
float Time::maximumDeltaTime() { return C().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float value) {
    if (value > 0) C().maximumDeltaTime = value;
}
long Time::frameCount() { return C().frameCount; }
float Time::realtimeSinceStartup() { return static_cast<float>(C().realtime); }
bool Time::inFixedTimeStep() { return C().inFixedStep; }

}  // namespace vorn
