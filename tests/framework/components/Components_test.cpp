/*
 * Runs gameplay components frame by frame and checks what they do to health bars, objects, time
 * and events. Most tests build their objects in code, trigger an effect and then count frames of
 * 1/60 s against its duration, reading the state just before and just after it should change. The
 * fixture sets up the tick manager and runs a frame before a test adds its components. For the bar
 * tests a small health class raises the change events, and the bar under its owner reacts to them.
 * The collider test calls its callback directly, and the last test checks a plain value type
 * without the engine fixture.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "engine/physics/Collider.h"
#include "framework/components/Health.h"
#include "framework/core/TickUpdateManager.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// A minimal health to drive the bar. Healing and damage both go through SetHealth, so they clamp
// and raise events; SetCurrentHealth writes the value silently.
class SimpleHealth : public HealthComponent {
public:
    float max = 100, current = 100;
    float MaxHealth() const override { return max; }
    void SetMaxHealth(float v) override { max = v; }
    float CurrentHealth() const override { return current; }
    void SetCurrentHealth(float v) override { current = v; }
    bool IsAlive() const override { return current > 0; }
    void AddHealth(float a) override { SetHealth(current + a); }
    void TakeDamage(float d) override { SetHealth(current - d); }
    void SetHealth(float h) override {
        const float old = current;
        current = Mathf::Clamp(h, 0.0f, max);
        // Listeners get the change that took effect, not the one asked for: 30 damage at 10 health
        // reports -10. The value is stored first, so a listener already reads the new health, and
        // the change is reported before the empty event.
        OnHealthChanged.Invoke(current - old);
        if (current <= 0) OnHealthEmpty.Invoke();
    }
};
VORN_COMPONENT(SimpleHealth)

class ComponentsTest : public test::EngineTest {
protected:
    ComponentsTest() {
        TickUpdateManager::Init();
        Frames(1);
    }
    // A health with a bar: fill slider, damage strip, canvas on a child.
    Healthbar* MakeBar(SimpleHealth*& health) {
        GameObject* owner = GameObject::Create("Boss");
        health = owner->AddComponent<SimpleHealth>();
        // The bar is handed no health: it sits under the object that has one and must find it
        // there. The lonely bar further down covers the case where there is none.
        GameObject* barGo = GameObject::Create("Bar", owner->transform());
        auto* bar = barGo->AddComponent<Healthbar>();
        GameObject* canvasGo = GameObject::Create("Canvas", barGo->transform());
        auto* canvas = canvasGo->AddComponent<Canvas>();
        canvas->renderMode = RenderMode::WorldSpace;
        auto* progress = canvasGo->AddComponent<HealthProgress>();
        progress->slider = GameObject::Create("Fill", canvasGo->transform())->AddComponent<Slider>();
        progress->sliderDamage = GameObject::Create("Strip", canvasGo->transform())->AddComponent<Slider>();
        // Both sliders start full to match 100 of 100; the strip must begin at the old health for
        // its delay to be visible.
        progress->slider->SetValue(1);
        progress->sliderDamage->SetValue(1);
        bar->canvas = canvas;
        bar->progress = progress;
        return bar;
    }
};

TEST_F(ComponentsTest, DamageStripHoldsThenCatchesUp) {
    SimpleHealth* health = nullptr;
    Healthbar* bar = MakeBar(health);
    Frames(1);
    // 30 of 100 leaves the fill at 0.7. The strip is read once before a frame runs, to catch a bar
    // that moves it at the moment of the hit.
    health->TakeDamage(30);
    EXPECT_FLOAT_EQ(bar->progress->sliderDamage->value(), 1.0f);  // the health before the hit
    Frames(19);  // 0.32 s
    EXPECT_NEAR(bar->progress->slider->value(), 0.7f, 1e-4f);
    EXPECT_FLOAT_EQ(bar->progress->sliderDamage->value(), 1.0f);
    // 19 + 12 = 31 frames are 0.517 s, just past the hold. The strip has only begun to shrink, so
    // the check asks for less than 1 and leaves the final 0.7 to the later one.
    Frames(12);  // past 0.5 s: the strip shrinks towards the fill
    EXPECT_LT(bar->progress->sliderDamage->value(), 1.0f);
    Frames(120);
    EXPECT_NEAR(bar->progress->sliderDamage->value(), 0.7f, 1e-3f);
}

TEST_F(ComponentsTest, EmptyBarHidesAndComesBack) {
    SimpleHealth* health = nullptr;
    Healthbar* bar = MakeBar(health);
    bar->hideEmpty = true;
    Frames(1);
    health->SetHealth(0);
    // 90 frames are 1.5 s, which leaves time for the bar to empty before it hides. Hiding turns
    // off the canvas component, and health above zero must turn it on again.
    Frames(90);
    EXPECT_FALSE(bar->canvas->enabled());
    health->SetHealth(50);
    Frames(2);
    EXPECT_TRUE(bar->canvas->enabled());
}

TEST_F(ComponentsTest, BarWithoutHealthLogsAndStays) {
    // The capture has to exist before the component is added, or the message could be missed.
    LogCapture cap;
    GameObject::Create("Lonely")->AddComponent<Healthbar>();
    Frames(2);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Health component not found"));
}

TEST_F(ComponentsTest, FractureMakesOneCopyAndRemovesTheOriginal) {
    GameObject* broken = GameObject::Create("Broken");
    broken->SetActive(false);
    GameObject* vase = GameObject::Create("Vase");
    auto* d = vase->AddComponent<DestructibleObject>();
    d->FracturedObject = broken;
    d->TimeToDestroy = 1;
    // The reference turns false once the object is destroyed, so the test can ask about the vase
    // after it is gone, which a raw pointer would not allow.
    Ref<GameObject> vaseRef = vase;
    d->FractureThisObject();
    // The second call comes before a frame has removed the vase and must not make another copy.
    // The count leaves out the inactive template, so a second active copy would make it 4.
    d->FractureThisObject();
    EXPECT_EQ(FindObjectsOfType<Transform>().size(), 2u + 1u);  // vase, one active copy, scheduler
    Frames(2);
    EXPECT_FALSE(vaseRef);
    // 72 frames in total are 1.2 s, past the one second that TimeToDestroy gives the copy.
    Frames(70);
    EXPECT_EQ(GameObject::Find("Broken(Clone)"), nullptr);
}

TEST_F(ComponentsTest, TheDestructionEffectOutlivesTheObjectItMarks) {
    GameObject* broken = GameObject::Create("Broken");
    broken->SetActive(false);
    GameObject* fx = GameObject::Create("Burst");
    fx->SetActive(false);
    GameObject* barrel = GameObject::Create("Barrel");
    barrel->transform()->SetPosition(Vector3(2, 1, -3));
    auto* d = barrel->AddComponent<DestructibleObject>();
    d->FracturedObject = broken;
    d->DestructionFX = fx;
    Ref<GameObject> barrelRef = barrel;
    d->Fracture();
    Frames(3);  // the swap, then the 0.01 s destruction of the barrel
    EXPECT_FALSE(barrelRef);
    GameObject* burst = nullptr;
    // Inactive objects are included because the effect's template is inactive; the search should
    // find the copy whatever its active state.
    for (Transform* t : FindObjectsOfType<Transform>(true))
        if (t->gameObject()->name() == "Burst(Clone)") burst = t->gameObject();
    ASSERT_NE(burst, nullptr) << "the effect went with the barrel";
    // Having no parent is what lets the effect survive, since destroying an object takes its
    // children along. Its position must therefore have been copied from the barrel.
    EXPECT_EQ(burst->transform()->parent(), nullptr);
    EXPECT_EQ(burst->transform()->position(), Vector3(2, 1, -3));
}

TEST_F(ComponentsTest, FractureWithoutACopyWarns) {
    auto* d = GameObject::Create("Rock")->AddComponent<DestructibleObject>();
    LogCapture cap;
    d->Fracture();
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "There is no 'Fractured Object' linked in Rock"));
}

TEST_F(ComponentsTest, ShakerShakesOnceAfterStartThenSettles) {
    auto* s = GameObject::Create("S")->AddComponent<Shaker>();
    // A quarter of a second in, it shakes without having been asked to; by 75 frames, 1.25 s, that
    // first shake is over and the rotation must be back exactly where it began. Later shakes need
    // a call.
    Frames(15);
    EXPECT_TRUE(s->IsShaking);
    EXPECT_GT(s->currentShakeIntensity, 0.5f);
    Frames(60);
    EXPECT_FALSE(s->IsShaking);
    EXPECT_LE(s->currentShakeIntensity, 0);  // clamped at the start of the next frame
    EXPECT_EQ(s->transform()->localRotation(), Quaternion::identity);
    s->Shake();
    Frames(10);
    EXPECT_TRUE(s->IsShaking);
    EXPECT_GE(s->coordX, -1000);
    EXPECT_LE(s->coordX, 999);
}

TEST_F(ComponentsTest, SlowMotionRunsForRealSecondsThenRestores) {
    ASSERT_TRUE(Time::LoadSettingsText(R"({"fixedDeltaTime": 0.015})"));
    SlowMotion::DoSlowMotion(0.1f, 5);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    // The slowed step is 0.01 times the scale, here 0.001, and not the configured 0.015 times the
    // scale. The configured value matters only when the step is restored.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.001f);
    // The duration counts real seconds: at a scale of 0.1 only about 0.48 s of game time has
    // passed here. Twelve more frames reach 5.03 s, just past the end.
    Frames(290);  // 4.83 s of real time
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    Frames(12);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.015f);
}

TEST_F(ComponentsTest, SlowMotionReturnsToTheConfiguredStepNotAFixedOne) {
    ASSERT_TRUE(Time::LoadSettingsText(R"({"fixedDeltaTime": 0.01})"));
    SlowMotion::DoSlowMotion(0.5f, 0.1f);
    // Ten frames are 0.167 s, past the 0.1 s asked for.
    Frames(10);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
}

TEST_F(ComponentsTest, OverlappingSlowMotionsLastCallWins) {
    SlowMotion::DoSlowMotion(0.1f, 5);
    Frames(120);  // 2 s of real time
    SlowMotion::DoSlowMotion(0.5f, 5);
    // 320 frames are 5.33 s, after the first call's end at 5 s but before the second's at 2 + 5 =
    // 7 s. The first one's expiry must not restore the scale early; 110 frames more, at 7.17 s,
    // the second has ended.
    Frames(200);  // the first one's end has passed
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.005f);
    Frames(110);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), Time::configuredFixedDeltaTime());
}

TEST_F(ComponentsTest, ColliderEventsFilterByLayer) {
    GameObject* self = GameObject::Create("Zone");
    auto* events = self->AddComponent<OnColliderEvent>();
    events->_collider = self->AddComponent<BoxCollider>();
    // The mask has bit 3 set, value 8. Layer 0 is bit value 1 and 1 & 8 is 0, so the first call is
    // filtered out; layer 3 matches.
    events->layers = LayerMask(1 << 3);
    int entered = 0;
    events->onTriggerEnter.AddListener([&](Collider*) { ++entered; });
    GameObject* player = GameObject::Create("Player");
    auto* other = player->AddComponent<BoxCollider>();
    player->SetLayer(0);
    events->OnTriggerEnter(other);
    EXPECT_EQ(entered, 0);
    player->SetLayer(3);
    events->OnTriggerEnter(other);
    EXPECT_EQ(entered, 1);
    // The layer still matches, so only the cleared collider can be what stops this event.
    events->_collider = nullptr;
    events->OnTriggerEnter(other);
    EXPECT_EQ(entered, 1);
}

TEST(DamageValue, EqualAmountsAreEqualAndHashAsTheAmount) {
    EXPECT_EQ(Damage(30), Damage(30));
    EXPECT_NE(Damage(30), Damage(31));
    // The hash must equal that of the plain int, also for zero, negative and large amounts.
    for (int amount : {0, 1, -5, 30, 1 << 30})
        EXPECT_EQ(std::hash<Damage>{}(Damage(amount)), std::hash<int>{}(amount)) << amount;
    // The repeated 10 collapses into one entry, which needs equality and hash to agree.
    const std::unordered_set<Damage> seen{Damage(10), Damage(10), Damage(20)};
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.count(Damage(20)), 1u);
}

}  // namespace
}  // namespace vorn
