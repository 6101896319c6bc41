// EnemyHealthBar: the health of an enemy, kept within [0, maxHealth], shown by the Healthbar
// among its children (a world-space bar). Changes raise the health component's changed event
// (with the change) and an emptied health its empty event.
//   bar->TakeDamage(25);  if (!bar->IsAlive()) ...
// The field the content calls "CurrentHealth" is `currentHealth` here: the framework's health
// interface already has an operation of that name.
#pragma once

#include "framework/components/Health.h"

namespace vorn {

class EnemyHealthBar : public HealthComponent {
public:
    float maxHealth = 100;
    float currentHealth = 100;
    Ref<Healthbar> healthbar;

    void Awake() override;

    float MaxHealth() const override { return maxHealth; }
    // Sets the maximum (never below 0), then SetHealth(healthUpgrade).
    void SetMaxHealth(float healthUpgrade) override;
    float CurrentHealth() const override { return currentHealth; }
    void SetCurrentHealth(float v) override { currentHealth = Clamp(v); }
    bool IsAlive() const override { return currentHealth > 0; }
    void AddHealth(float amount) override;
    void TakeDamage(float damage) override;
    // The changed event gets the change actually made (after clamping).
    void SetHealth(float health) override;

    static void Reflect(Reflector& r);

private:
    float Clamp(float v) const;
};

}  // namespace vorn
