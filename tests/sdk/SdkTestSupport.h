// Helpers for the stand-in tests: a data folder, clean stand-ins, and running tasks on the
// engine's frames.
#pragma once

#include <chrono>
#include <optional>
#include <thread>

#include "engine/core/Application.h"
#include "engine/coro/Task.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "sdk/attribution/AttributionSdk.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/remoteconfig/RemoteConfigSdk.h"
#include "support/EngineFixture.h"

namespace vorn::test {

inline void ResetStandIns() {
    sdk::ResetCommonSettings();
    sdk::AnalyticsSdk::Reset();
    sdk::AttributionSdk::Reset();
    sdk::RemoteConfigSdk::Reset();
}

// Sets the flag once the task has finished.
template <class T>
Task<void> MarkDone(Task<T> task, bool* done) {
    co_await task;
    *done = true;
}

class StandInTest : public EngineTest {
protected:
    StandInTest() {
        previousData_ = Application::persistentDataPath();
        Application::SetPersistentDataPath(data_.path());
        ResetStandIns();
    }
    ~StandInTest() override {
        ResetStandIns();
        Application::SetPersistentDataPath(previousData_);
    }
    const TempDir& data() const { return data_; }

    // Frames until pred holds; waits a little between frames for worker threads. False after
    // maxFrames.
    template <class Pred>
    bool RunUntil(Pred pred, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Frames(1);
            if (i > 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    // Runs the task to its end on the frames; false when it did not finish.
    template <class T>
    bool Await(Task<T> task) {
        bool done = false;
        TaskScheduler::Current()->Spawn(MarkDone(std::move(task), &done));
        return RunUntil([&] { return done; });
    }

private:
    TempDir data_;
    std::string previousData_;
};

}  // namespace vorn::test
