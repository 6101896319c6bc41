// The frame-rate overlay: "FPS: <average over the last second>" coloured from red at 0 to green
// from 60 frames per second. FPSCounterGame samples every 0.1 s into two rings of 100.
#pragma once

#include <array>
#include <memory>

#include "engine/ui/Graphic.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class FPSCounterGame {
public:
    std::array<float, 100> fpsData{};
    std::array<float, 100> deltaTimeData{};
    float timer = 0;
    int index_ = 0;
    int lastFrameCount = 0;
    float lastTime = 0;

    // Reads the engine's frame count and real time.
    void Update(float dt);
    // The same step with the frame count and the real time given.
    void Update(float dt, long frameCount, float realTime);
    // Mean fps of the newest samples until their summed length passes `forLastSec` (the one
    // that crosses it counts) or all 100 are taken; 0 before any sample.
    float GetAverageFps(float forLastSec) const;

private:
    int samples_ = 0;
};

class FPSUIGAME : public TickBehaviour {
public:
    Ref<Text> fpsText;
    std::unique_ptr<FPSCounterGame> fpsCounter = std::make_unique<FPSCounterGame>();

    void Awake() override;
    void OnUpdate() override;
    // Writes `average` into the label: text and colour.
    void Show(float average);
    static vorn::Color ColorFor(float average);
    static void Reflect(Reflector& r);
};

}  // namespace vorn
