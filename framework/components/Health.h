// Health and damage: the abstract health of anything that can be hurt, a damage value, the
// bar widget with a trailing damage strip, the world-space bar that follows a health, and
// objects that break into a pre-broken copy.
#pragma once

#include <functional>

#include "engine/ui/Canvas.h"
#include "framework/components/Feel.h"
#include "framework/ui/UIProgress.h"

namespace vorn {

class HealthComponent : public TickBehaviour {
public:
    Event<float> OnHealthChanged;  // new - old, negative for damage
    Event<> OnHealthEmpty;

    virtual float MaxHealth() const = 0;
    virtual void SetMaxHealth(float v) = 0;
    virtual float CurrentHealth() const = 0;
    virtual void SetCurrentHealth(float v) = 0;
    virtual bool IsAlive() const = 0;
    virtual void AddHealth(float amount) = 0;
    virtual void TakeDamage(float damage) = 0;
    virtual void SetHealth(float health) = 0;
};

class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual void TakeDamage(Object* source, float damage) = 0;
};

class Damage {
public:
    explicit Damage(int amount) : amount_(amount) {}
    int Amount() const { return amount_; }
    bool operator==(const Damage& o) const { return amount_ == o.amount_; }
    // Equal damages hash alike: the hash is the amount's.
    std::size_t Hash() const noexcept { return std::hash<int>{}(amount_); }

private:
    int amount_;
};

class HealthProgress : public UIProgress {
public:
    Ref<Slider> sliderDamage;
    Ref<Image> imgFillDamage;
    Color colorDamage = Color::white;
    float timeShowDamage = 0.5f;
    float speedLerp = 5;
    float timer = 0;

    void SetFillDamage(float value);
    void OnUpdate() override;
    static void Reflect(Reflector& r);
};

class Healthbar : public AlignCamera {
public:
    Ref<HealthComponent> Health;
    Ref<Canvas> canvas;  // switched on and off with the bar; put it on a child object
    Ref<HealthProgress> progress;
    bool hideEmpty = false;
    bool alignWithCamera = false;
    float changeSpeed = 100;
    float currentValue = 0;
    float lastHealth = 0;

    void Start() override;
    void OnDestroy() override;
    void OnUpdate() override;
    void InitHealth(float health) { currentValue = lastHealth = health; }
    void OnHealthChanged(float changedAmount);
    static void Reflect(Reflector& r);

private:
    int subscription_ = 0;
    bool missing_ = false;
};

class DestructibleObject : public TickBehaviour {
public:
    float Strength = 0;
    Ref<GameObject> FracturedObject;
    Vector3 PositionOffset;
    float TimeToDestroy = 15;
    bool isFractured = false;
    bool DoSlowmotionWhenDestroy = false;
    float TimeToFracture = 0;
    Ref<GameObject> DestructionFX;

    void Fracture();
    void FractureThisObject();
    static void Reflect(Reflector& r);

private:
    Routine Breaking();
};

}  // namespace vorn

template <>
struct std::hash<vorn::Damage> {
    std::size_t operator()(const vorn::Damage& d) const noexcept { return d.Hash(); }
};
