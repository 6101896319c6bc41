#include "game/level/LevelSeams.h"

#include <cmath>

#include "engine/physics/CharacterController.h"
#include "game/bots/AIBot.h"
#include "game/level/ItemBazooka.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

namespace {

// The current player classes have no energy mode and no carried charge: the seams keep them
// here, for the one live player (a new player starts without either).
Ref<MovementPlayer> energyPlayer;
Ref<ControllerPlayer> tntCarrier;
Ref<MovementPlayer> sittingPlayer;

void DefaultBounce(MovementPlayer* mp, float height) {
    if (!mp || mp->IsPlayerDie()) return;
    mp->velocity.y = std::sqrt(2.0f * 35.0f * std::max(0.0f, height));
}

void DefaultFanPush(MovementPlayer* mp, const Vector3& motion, bool /*isFly*/) {
    if (!mp || mp->IsPlayerDie() || !mp->characterController) return;
    if (motion.sqrMagnitude() > 0) mp->characterController->Move(motion * 3.0f);
}

void DefaultDropTower(MovementPlayer* mp, Transform* seat) {
    if (!mp || mp->IsPlayerDie() || !seat) return;
    mp->transform()->SetParent(seat, true);
    mp->transform()->SetLocalPosition(Vector3::zero);
    mp->transform()->SetRotation(seat->rotation());
    sittingPlayer = mp;
}

void DefaultSetSit(MovementPlayer* mp, bool sit) {
    if (!mp) return;
    if (!sit) {
        mp->transform()->SetParent(nullptr, true);
        if (sittingPlayer.get() == mp) sittingPlayer = nullptr;
    }
}

bool DefaultButtonPushing(MovementPlayer* mp, Transform* target, std::function<void()> action) {
    if (!mp || mp->IsPlayerDie()) return false;
    if (target) {
        Vector3 d = target->position() - mp->transform()->position();
        d.y = 0;
        if (d.sqrMagnitude() > 1e-6f) mp->angleYPlayer = Quaternion::LookRotation(d).eulerAngles().y;
    }
    if (action) action();
    return true;
}

void DefaultSetTargetBazooka(ControllerPlayer* cp, Transform* target, float damage) {
    if (!cp) return;
    for (ItemBazooka* b : cp->gameObject()->GetComponentsInChildren<ItemBazooka>(true))
        if (!b->bazookaPickUp) {
            b->SetTarget(target);
            b->SetDamageBazooka(damage);
            b->gameObject()->SetActive(true);
        }
}

}  // namespace

std::function<void(MovementPlayer*, float)> LevelSeams::Bounce;
std::function<void(MovementPlayer*, const Vector3&, bool)> LevelSeams::FanPush;
std::function<void(MovementPlayer*, Transform*)> LevelSeams::DropTower;
std::function<void(MovementPlayer*, bool)> LevelSeams::SetSit;
std::function<bool(MovementPlayer*, Transform*, std::function<void()>)> LevelSeams::PlayerButtonPushing;
std::function<bool(const MovementPlayer*)> LevelSeams::GetEnergy;
std::function<void(MovementPlayer*, bool)> LevelSeams::SetEnergy;
std::function<void(ControllerPlayer*, bool)> LevelSeams::ActiveTNT;
std::function<bool(const ControllerPlayer*)> LevelSeams::IsCanUsedTNT;
std::function<void(ControllerPlayer*, Transform*, float)> LevelSeams::SetTargetBazooka;
std::function<bool(const AIBot*)> LevelSeams::IsBotDie;
std::function<bool(GameObject*)> LevelSeams::IsChaseBossDie;
std::function<bool(GameObject*)> LevelSeams::IsSpotBossDie;
std::function<void(GameObject*, Transform*, float)> LevelSeams::SetPosAndDamageRocket;
std::function<void(float)> LevelSeams::ShowGreenLightRedLight;
std::function<void()> LevelSeams::HideGreenLightRedLight;
std::function<bool()> LevelSeams::IsGreenLightRedLightShown;
std::function<bool()> LevelSeams::IsActivePanelShootBazooka;
std::function<void()> LevelSeams::OnChangedTextCoin;
std::function<void(int)> LevelSeams::ShowTakeMe;
std::function<void()> LevelSeams::ShowPopupJetpack;
std::function<void()> LevelSeams::ShowPopupShield;

void LevelSeams::Reset() {
    energyPlayer = nullptr;
    tntCarrier = nullptr;
    sittingPlayer = nullptr;
    Bounce = DefaultBounce;
    FanPush = DefaultFanPush;
    DropTower = DefaultDropTower;
    SetSit = DefaultSetSit;
    PlayerButtonPushing = DefaultButtonPushing;
    GetEnergy = [](const MovementPlayer* mp) { return mp && energyPlayer.get() == mp; };
    SetEnergy = [](MovementPlayer* mp, bool on) {
        if (on) energyPlayer = mp;
        else if (energyPlayer.get() == mp) energyPlayer = nullptr;
    };
    ActiveTNT = [](ControllerPlayer* cp, bool on) {
        if (on) tntCarrier = cp;
        else if (tntCarrier.get() == cp) tntCarrier = nullptr;
    };
    IsCanUsedTNT = [](const ControllerPlayer* cp) { return cp && tntCarrier.get() == cp; };
    SetTargetBazooka = DefaultSetTargetBazooka;
    IsBotDie = [](const AIBot* bot) { return !bot || bot->isDie; };
    // Until the enemies exist, a boss object that is gone or switched off counts as dead.
    IsChaseBossDie = [](GameObject* boss) { return boss && !boss->activeInHierarchy(); };
    IsSpotBossDie = [](GameObject* boss) { return boss && !boss->activeInHierarchy(); };
    SetPosAndDamageRocket = [](GameObject*, Transform*, float) {};
    ShowGreenLightRedLight = [](float) {};
    HideGreenLightRedLight = [] {};
    IsGreenLightRedLightShown = [] { return false; };
    IsActivePanelShootBazooka = [] { return false; };
    OnChangedTextCoin = [] {};
    ShowTakeMe = [](int) {};
    ShowPopupJetpack = [] {};
    ShowPopupShield = [] {};
}

namespace {
struct InstallDefaults {
    InstallDefaults() { LevelSeams::Reset(); }
} installDefaults;
}  // namespace

}  // namespace vorn
