/*
 * Samples the frame rate in steps of at least 0.1 s and shows an average of the recent samples.
 * Awake sets the counter's starting point, then OnUpdate feeds it unscaled frame time and hands
 * the average to Show.
 */
#include "game/ui/FPSUIGAME.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Time.h"

namespace vorn {

void FPSCounterGame::Update(float dt) { Update(dt, Time::frameCount(), Time::realtimeSinceStartup()); }

void FPSCounterGame::Update(float dt, long frameCount, float realTime) {
    timer += dt;
    if (timer < 0.1f) return;
    const float elapsed = realTime - lastTime;
    const float frames = static_cast<float>(frameCount - lastFrameCount);
    // A sample over no real time (a paused clock) says nothing: it counts as 0 fps.
    fpsData[index_] = elapsed > 0 ? frames / elapsed : 0;
    deltaTimeData[index_] = timer;
    index_ = (index_ + 1) % 100;
    samples_ = std::min(samples_ + 1, 100);
    lastFrameCount = static_cast<int>(frameCount);
    lastTime = realTime;
    timer = 0;
}

float FPSCounterGame::GetAverageFps(float forLastSec) const {
    float sumFps = 0, sumTime = 0;
    int taken = 0;
    for (int i = 0; i < samples_; ++i) {
        // Walks back from the newest slot. The + 200 keeps the operand positive: with index_ 0 and
        // i 0 it gives 199 % 100 = 99, the last slot written before the ring wrapped.
        const int slot = (index_ - 1 - i + 200) % 100;
        sumFps += fpsData[slot];
        sumTime += deltaTimeData[slot];
        ++taken;
        if (sumTime > forLastSec) break;
    }
    return taken ? sumFps / taken : 0;
}

void FPSUIGAME::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("fpsText", &FPSUIGAME::fpsText);
}

void FPSUIGAME::Awake() {
    TickBehaviour::Awake();
    // Without this starting point the first sample would average over the whole time since
    // startup.
    fpsCounter->lastFrameCount = static_cast<int>(Time::frameCount());
    fpsCounter->lastTime = Time::realtimeSinceStartup();
}

void FPSUIGAME::OnUpdate() {
    fpsCounter->Update(Time::unscaledDeltaTime());
    Show(fpsCounter->GetAverageFps(1));
}

vorn::Color FPSUIGAME::ColorFor(float average) {
    // 30 fps gives x = 0.5, an even mix of red and green; above 60 the colour stays green.
    const float x = std::clamp(average / 60.0f, 0.0f, 1.0f);
    return {1 - x, x, 0, 1};
}

void FPSUIGAME::Show(float average) {
    if (!fpsText) return;
    // "###": no decimals, and nothing at all for 0.
    const long rounded = std::lround(average);
    fpsText->text = rounded == 0 ? std::string("FPS: ") : "FPS: " + std::to_string(rounded);
    fpsText->color = ColorFor(average);
}

VORN_COMPONENT(FPSUIGAME)

}  // namespace vorn
