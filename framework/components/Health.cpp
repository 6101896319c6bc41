/*
 * Shows health on bars and swaps breakable objects for a fractured copy. A health change reaches
 * the bar through a listener, which puts the damage strip at the old ratio, while the bar's own
 * update moves the shown value towards the real one. The strip waits out a delay and then eases
 * down to the main fill. Breaking runs separately: a coroutine schedules the swap, and the swap
 * itself marks the object as fractured.
 */
#include "framework/components/Health.h"

namespace vorn {

void HealthProgress::Reflect(Reflector& r) {
    UIProgress::Reflect(r);
    r.Field("sliderDamage", &HealthProgress::sliderDamage)
        .Field("imgFillDamage", &HealthProgress::imgFillDamage)
        .Field("colorDamage", &HealthProgress::colorDamage)
        .Field("timeShowDamage", &HealthProgress::timeShowDamage)
        .Field("speedLerp", &HealthProgress::speedLerp);
}

void HealthProgress::SetFillDamage(float value) {
    // Each new hit restarts the wait before the strip begins to move.
    timer = Time::time() + timeShowDamage;
    if (sliderDamage) sliderDamage->SetValue(value);
}

void HealthProgress::OnUpdate() {
    if (!sliderDamage || Time::time() < timer) return;
    const float fill = slider ? slider->value() : progress;
    // The clamp keeps a long frame from overshooting the target. With speed 5 and a 0.1 s frame k
    // is 0.5, so a strip at 0.8 over a fill of 0.4 moves to 0.6.
    const float k = Mathf::Clamp(Time::deltaTime() * speedLerp, 0.0f, 1.0f);
    const float v = sliderDamage->value();
    sliderDamage->SetValue(v + (fill - v) * k);
}

void Healthbar::Reflect(Reflector& r) {
    AlignCamera::Reflect(r);
    r.Field("Health", &Healthbar::Health)
        .Field("canvas", &Healthbar::canvas)
        .Field("progress", &Healthbar::progress)
        .Field("hideEmpty", &Healthbar::hideEmpty)
        .Field("alignWithCamera", &Healthbar::alignWithCamera)
        .Field("changeSpeed", &Healthbar::changeSpeed);
}

void Healthbar::Start() {
    if (!Health) Health = GetComponentInParent<HealthComponent>(true);
    if (!Health) {
        Log::Error("Health component not found");
        missing_ = true;
        return;
    }
    // Starts at the real health, so the bar doesn't animate from zero when it appears.
    currentValue = lastHealth = Health->CurrentHealth();
    subscription_ = Health->OnHealthChanged.AddListener(this, [this](float change) { OnHealthChanged(change); });
}

void Healthbar::OnDestroy() {
    AlignCamera::OnDestroy();
    // The listener captures `this`, so it must be removed before the bar goes away. The health may
    // already be gone by then.
    if (Health && subscription_) Health->OnHealthChanged.RemoveListener(subscription_);
}

void Healthbar::OnHealthChanged(float changedAmount) {
    if (!Health) return;
    // Recovers the value before the change: 70 left after a change of -30 gives 100.
    lastHealth = Health->CurrentHealth() - changedAmount;
    const float max = Health->MaxHealth();
    if (progress) progress->SetFillDamage(max == 0 ? 0.0f : lastHealth / max);
}

void Healthbar::OnUpdate() {
    AlignCamera::OnUpdate();
    if (missing_ || !Health) return;
    // Copied after the base update, so a new setting takes effect on the next one. Writing
    // IsAlignWithCamera directly doesn't last.
    IsAlignWithCamera = alignWithCamera;
    // changeSpeed is in health points per second: 100 moves the bar 10 points in 0.1 s.
    currentValue = Mathf::MoveTowards(currentValue, Health->CurrentHealth(), changeSpeed * Time::deltaTime());
    const float max = Health->MaxHealth();
    const float ratio = max == 0 ? 0.0f : Mathf::Clamp01(currentValue / max);
    if (progress) {
        // Once the shown value has drained, the strip is emptied at once instead of easing out.
        if (currentValue <= 0) progress->SetFillDamage(0);
        progress->SetProgress(ratio);
    }
    if (!canvas) return;
    // With hideEmpty off, an empty bar leaves the canvas as it is.
    if (Mathf::Approximately(ratio, 0) && hideEmpty) {
        if (canvas->enabled()) canvas->SetEnabled(false);
    } else if (ratio > 0 && !canvas->enabled()) {
        canvas->SetEnabled(true);
    }
}

void DestructibleObject::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("Strength", &DestructibleObject::Strength)
        .Field("FracturedObject", &DestructibleObject::FracturedObject)
        .Field("PositionOffset", &DestructibleObject::PositionOffset)
        .Field("TimeToDestroy", &DestructibleObject::TimeToDestroy)
        .Field("DoSlowmotionWhenDestroy", &DestructibleObject::DoSlowmotionWhenDestroy)
        .Field("TimeToFracture", &DestructibleObject::TimeToFracture)
        .Field("DestructionFX", &DestructibleObject::DestructionFX);
    r.Method("Fracture", &DestructibleObject::Fracture);
    r.Method("FractureThisObject", &DestructibleObject::FractureThisObject);
}

void DestructibleObject::Fracture() { StartCoroutine(Breaking(), "Fracture"); }

Routine DestructibleObject::Breaking() {
    if (!isFractured) {
        if (FracturedObject) {
            // The method is named by a string, so keep it in step with the name registered in
            // Reflect.
            Invoke("FractureThisObject", TimeToFracture);
            // At the scene's root: the object is destroyed 0.01 s after the swap and must not
            // take its own destruction effect with it.
            if (DestructionFX) Instantiate(DestructionFX.get(), transform()->position(), transform()->rotation());
        } else {
            Log::Warning("There is no 'Fractured Object' linked in " + gameObject()->name());
        }
        if (DoSlowmotionWhenDestroy) SlowMotion::DoSlowMotion(0.1f, 5);
    }
    // Nothing follows this wait, but a co_await is what makes the function a coroutine.
    co_await WaitForEndOfFrame();
}

void DestructibleObject::FractureThisObject() {
    // Several swaps can be scheduled before the first one runs; this check lets only the first
    // through.
    if (isFractured || !FracturedObject) return;
    GameObject* copy =
        Instantiate(FracturedObject.get(), transform()->position() + PositionOffset, transform()->rotation());
    // The source object may be inactive, and the copy has to be visible.
    copy->SetActive(true);
    Object::Destroy(gameObject(), 0.01f);
    Object::Destroy(copy, TimeToDestroy);
    isFractured = true;
}

VORN_COMPONENT(HealthProgress)
VORN_COMPONENT(Healthbar)
VORN_COMPONENT(DestructibleObject)

}  // namespace vorn
