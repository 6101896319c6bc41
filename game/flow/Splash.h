// Splash: the start-up sequence behind the loading screen. Moves the bar, waits up to 3 s for
// the remote configuration and up to the ads setting's time for the first app-open
// advertisement, then completes (banner, OnComplete). Runs to completion at most once; a start
// while a run is under way is ignored, and a run stopped by a deactivation can start again.
#pragma once

#include "engine/core/Event.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class Splash : public TickBehaviour {
public:
    bool isLoadingOnAwake = true;
    float DurationLoading = 8;
    float TimeLoadAppOpen = 5;
    Event<float> OnProgressPercent;
    bool IsShowBannerOnComplete = true;
    Event<> OnComplete;
    float Percent = 0;
    bool isCompletedAppOpen = false;
    float timeStart = 0;

    bool isCompleted() const { return isCompleted_; }
    void SetIsCompleted(bool v) { isCompleted_ = v; }
    // A run of IE_Loading is under way.
    bool isLoading() const { return isLoading_; }

    void Awake() override;

    void StartLoading();
    void Complete();

    Routine IE_Loading();
    Routine IE_Progress(float start, float end);
    Routine IE_Progress(float start, float end, float duration);
    Routine IE_WaitRemoteConfig(float duration);
    Routine IE_WaitShowAppOpen(float duration);

    static void Reflect(Reflector& r);

private:
    bool isCompleted_ = false;
    bool isLoading_ = false;
    CoroutineHandle corLoading_;
    CoroutineHandle corProgressAppOpen_;
};

}  // namespace vorn
