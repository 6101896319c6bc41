/*
 * Runs the loading screen as one coroutine: IE_Loading awaits its steps in turn and ends in
 * Complete. The steps share Percent, which the two IE_Progress forms advance and report through
 * OnProgressPercent. During the app-open wait the bar moves in a coroutine of its own, so polling
 * for the advertisement and moving the bar go on side by side.
 */
#include "game/flow/Splash.h"

#include "engine/text/Format.h"
#include "framework/core/Vorn.h"
#include "services/API.h"
#include "services/ads/ServiceAds.h"
#include "services/logevent/ServiceLogEvent.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"

namespace vorn {

namespace {
// Marks a run of the sequence as under way for as long as the routine frame lives: the mark
// goes when the routine ends and when it is stopped (a deactivation destroys the frame).
class RunMark {
public:
    explicit RunMark(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunMark() { flag_ = false; }
    RunMark(const RunMark&) = delete;
    RunMark& operator=(const RunMark&) = delete;

private:
    bool& flag_;
};

// A missing ads service counts as not closed, which leaves the bar at its normal speed.
bool FirstAppOpenClosed() {
    const ServiceAds* ads = API::Get<ServiceAds>();
    return ads && ads->ShowFirstOpenDone;
}
}  // namespace

void Splash::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("isLoadingOnAwake", &Splash::isLoadingOnAwake);
    r.Field("DurationLoading", &Splash::DurationLoading);
    r.Field("TimeLoadAppOpen", &Splash::TimeLoadAppOpen);
    r.Field("IsShowBannerOnComplete", &Splash::IsShowBannerOnComplete);
}

void Splash::Awake() {
    TickBehaviour::Awake();
    if (isLoadingOnAwake) StartLoading();
}

void Splash::StartLoading() {
    if (isCompleted_ || isLoading_) return;
    corLoading_ = StartCoroutine(IE_Loading(), "IE_Loading");
}

Routine Splash::IE_Loading() {
    RunMark mark(isLoading_);
    timeStart = Time::time();
    Time::SetTimeScale(1);
    isCompleted_ = false;
    OnProgressPercent.Invoke(Percent);
    // IE_Progress divides by DurationLoading, so a zero or negative setting is raised to 0.1 s
    // first.
    DurationLoading = std::max(DurationLoading, 0.1f);
    co_await WaitForEndOfFrame();

    const float u1 = Random::Range(0.25f, 0.3f);
    const float r1 = Random::Range(Percent, u1);
    // Starts at 0 rather than at Percent, so a run begun again after a stop does not carry on from
    // the old bar position.
    co_await IE_Progress(0, r1);
    co_await IE_WaitRemoteConfig(3);
    const float u2 = Random::Range(0.5f, 0.8f);
    const float r2 = Random::Range(Percent, u2);
    co_await IE_Progress(Percent, r2);
    co_await WaitForEndOfFrame();
    co_await IE_Progress(Percent, Percent + 0.1f, 3);
    co_await IE_WaitShowAppOpen(TimeLoadAppOpen);
    co_await IE_Progress(Percent, 1);
    Vorn::Log("Loading Completed");
    Complete();
}

Routine Splash::IE_Progress(float start, float end) {
    Percent = start;
    while (true) {
        const float k = FirstAppOpenClosed() ? 10.0f : 1.0f;
        // The cap is end, or Percent itself when end lies behind it, so a step never moves the bar
        // back. With DurationLoading 8 a full bar takes 8 s, or 0.8 s at the tenfold speed.
        Percent = std::min(Percent + k * Time::deltaTime() / DurationLoading, std::max(end, Percent));
        OnProgressPercent.Invoke(Percent);
        if (Percent >= end) co_return;
        co_await NextFrame();
    }
}

// Here duration is both the time limit and the time of a full sweep from 0 to 1, so a short
// stretch ends early: 0.1 with a duration of 3 moves at a third per second and takes about 0.3 s.
Routine Splash::IE_Progress(float start, float end, float duration) {
    Percent = start;
    const double deadline = Time::timeAsDouble() + duration;
    while (Time::timeAsDouble() <= deadline) {
        Percent = Mathf::MoveTowards(Percent, end, Time::deltaTime() / duration);
        OnProgressPercent.Invoke(Percent);
        if (Percent >= end) co_return;
        co_await NextFrame();
    }
}

Routine Splash::IE_WaitRemoteConfig(float duration) {
    const double deadline = Time::timeAsDouble() + duration;
    while (!ServiceRemoteConfig::IsRemoteConfigInitialized() && Time::timeAsDouble() < deadline) co_await NextFrame();
    // Replaces the component's own value even when the wait timed out. IE_Loading reads
    // TimeLoadAppOpen only after this step, so the app-open wait gets the new limit.
    if (const ServiceAds* ads = API::Get<ServiceAds>()) TimeLoadAppOpen = ads->Setting.TimeLoadAppOpen;
}

Routine Splash::IE_WaitShowAppOpen(float duration) {
    co_await WaitForEndOfFrame();
    const double deadline = Time::timeAsDouble() + duration;
    // Aims halfway between Percent and 0.95, but never behind the bar: 0.6 gives 0.775, while 0.97
    // stays at 0.97.
    const float target = Mathf::Clamp((Percent + 0.95f) / 2, Percent, std::max(Percent, 0.95f));
    Vorn::Log("Wait Show App Open " + FormatFloat(Percent) + " to " + FormatFloat(target) + " in " +
              FormatFloat(duration));
    // A bar routine left from an earlier run would write Percent at the same time as the new one.
    StopCoroutine(corProgressAppOpen_);
    corProgressAppOpen_ = StartCoroutine(IE_Progress(Percent, target, duration), "IE_Progress");
    while (!isCompletedAppOpen && Time::timeAsDouble() < deadline) {
        ServiceAds* ads = API::Get<ServiceAds>();
        if (ads && !ads->ShowedFirstOpen && ads->CanShowAppOpen()) {
            ads->OnAppOpenLoaded();
            isCompletedAppOpen = true;
            // The bar routine must end here, or it would go on writing Percent against the last
            // stretch in IE_Loading.
            StopCoroutine(corProgressAppOpen_);
            Vorn::Log("Wait Show App Open Completed True");
            co_return;
        }
        co_await NextFrame();
    }
    Vorn::Log("Wait Show App Open Completed False");
}

void Splash::Complete() {
    if (Application::internetReachability() == NetworkReachability::NotReachable)
        if (auto* log = API::Get<ServiceLogEvent>()) log->Log("internet_not_reachable");
    // Set before the event, so a listener that calls StartLoading does not begin a second run.
    isCompleted_ = true;
    OnComplete.Invoke();
    if (IsShowBannerOnComplete)
        if (auto* ads = API::Get<ServiceAds>()) ads->ShowBanner();
}

VORN_COMPONENT(Splash)

}  // namespace vorn
