/*
 * Changes an enemy's health through one clamp and reports the change that was really made. Each
 * operation remembers the old value, clamps the new one and passes the difference to
 * OnHealthChanged. Damage and healing are ignored once health is 0, while SetHealth still works
 * then and can bring it back.
 */
#include "game/enemies/EnemyHealthBar.h"

#include <algorithm>

namespace vorn {

void EnemyHealthBar::Reflect(Reflector& r) {
    HealthComponent::Reflect(r);
    r.Field("maxHealth", &EnemyHealthBar::maxHealth)
        .Field("CurrentHealth", &EnemyHealthBar::currentHealth)
        .Field("healthbar", &EnemyHealthBar::healthbar)
        .Field("OnHealthChanged", &EnemyHealthBar::OnHealthChanged)
        .Field("OnHealthEmpty", &EnemyHealthBar::OnHealthEmpty);
    r.Method("TakeDamage", &EnemyHealthBar::TakeDamage);
    r.Method("AddHealth", &EnemyHealthBar::AddHealth);
    r.Method("SetHealth", &EnemyHealthBar::SetHealth);
    r.Method("SetMaxHealth", &EnemyHealthBar::SetMaxHealth);
}

void EnemyHealthBar::Awake() {
    HealthComponent::Awake();
    if (maxHealth < 0) maxHealth = 0;
    // Values set in content may lie outside the range: 150 with a maximum of 100 starts at 100.
    // This comes before InitHealth so that the bar gets the corrected value.
    currentHealth = Clamp(currentHealth);
    if (!healthbar) healthbar = GetComponentInChildren<Healthbar>(true);
    if (healthbar) healthbar->InitHealth(currentHealth);
}

// A negative or zero maximum holds the health at 0 instead of inverting the clamp.
float EnemyHealthBar::Clamp(float v) const { return std::clamp(v, 0.0f, std::max(maxHealth, 0.0f)); }

void EnemyHealthBar::SetMaxHealth(float healthUpgrade) {
    maxHealth = std::max(healthUpgrade, 0.0f);
    // Also refills: at 40 of 100, a new maximum of 150 gives health 150 and a reported change of
    // 110.
    SetHealth(healthUpgrade);
}

void EnemyHealthBar::TakeDamage(float damage) {
    if (!IsAlive()) return;
    const float old = currentHealth;
    currentHealth = Clamp(old - damage);
    // A hit of 50 at health 20 reports -20, not -50, and the empty event follows the changed
    // event.
    if (currentHealth != old) OnHealthChanged.Invoke(currentHealth - old);
    if (currentHealth <= 0) OnHealthEmpty.Invoke();
}

void EnemyHealthBar::AddHealth(float amount) {
    if (!IsAlive()) return;
    const float old = currentHealth;
    currentHealth = Clamp(old + amount);
    if (currentHealth - old > 0) OnHealthChanged.Invoke(currentHealth - old);
}

void EnemyHealthBar::SetHealth(float health) {
    const float old = currentHealth;
    currentHealth = Clamp(health);
    if (currentHealth > old) OnHealthChanged.Invoke(currentHealth - old);
}

VORN_COMPONENT(EnemyHealthBar)

}  // namespace vorn
