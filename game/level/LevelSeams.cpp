/*
 * Holds the replaceable calls from level objects to the rest of the game and fills them with their
 * defaults. Reset() assigns a small lambda or function to each static function object, and a
 * static object at the end runs it once before main() or on loading. From then on a caller goes
 * through the function object to the player, bot, rocket or panel. The function objects are shared
 * by the whole program, so a replacement stays in force until the next Reset().
 */
#include "game/level/LevelSeams.h"

#include "framework/ui/UIManager.h"
#include "game/bots/AIBot.h"
#include "game/enemies/RocketShootEnemy.h"
#include "game/ui/FlowPopups.h"
#include "game/ui/GamePlayPanel.h"
#include "game/ui/GreenLightRedLightPanel.h"
#include "game/ui/TakeMePanel.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

namespace {

// A null player is ignored; target is handed on as it comes, null included.
void DefaultSetTargetBazooka(ControllerPlayer* cp, Transform* target, float damage) {
    if (cp) cp->SetTargetBazooka(target, damage);
}

}  // namespace

// These start out empty, and calling an empty std::function throws std::bad_function_call, so a
// newly added one needs a default in Reset() too.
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
std::function<void(GameObject*, Transform*, float)> LevelSeams::SetPosAndDamageRocket;
std::function<void(float)> LevelSeams::ShowGreenLightRedLight;
std::function<void()> LevelSeams::HideGreenLightRedLight;
std::function<bool()> LevelSeams::IsGreenLightRedLightShown;
std::function<bool()> LevelSeams::IsActivePanelShootBazooka;
std::function<void()> LevelSeams::OnChangedTextCoin;
std::function<void(int)> LevelSeams::ShowTakeMe;
std::function<void()> LevelSeams::ShowPopupJetpack;
std::function<void()> LevelSeams::ShowPopupShield;

// The defaults test the player, bot or rocket they are given, so callers may pass on the null that
// a failed lookup returns.
void LevelSeams::Reset() {
    Bounce = [](MovementPlayer* mp, float height) {
        if (mp) mp->Bounce(height);
    };
    FanPush = [](MovementPlayer* mp, const Vector3& motion, bool isFly) {
        if (mp) mp->FanPush(motion, isFly);
    };
    DropTower = [](MovementPlayer* mp, Transform* seat) {
        if (mp) mp->DropTower(seat);
    };
    SetSit = [](MovementPlayer* mp, bool sit) {
        if (mp) mp->SetSit(sit);
    };
    // The player refuses a push while one is under way and once dead: the same test, read
    // before the call, tells whether the action will run.
    PlayerButtonPushing = [](MovementPlayer* mp, Transform* target, std::function<void()> action) {
        if (!mp || mp->isButtonPushing || mp->IsPlayerDie()) return false;
        // The action is moved into the player, which decides when it runs; nothing here calls it.
        mp->PlayerButtonPushing(target, std::move(action));
        return true;
    };
    // A missing player has no energy; IsCanUsedTNT below answers false in the same way.
    GetEnergy = [](const MovementPlayer* mp) { return mp && mp->GetEnergy(); };
    SetEnergy = [](MovementPlayer* mp, bool on) {
        if (mp) mp->SetEnergy(on);
    };
    ActiveTNT = [](ControllerPlayer* cp, bool on) {
        if (cp) cp->ActiveTNT(on);
    };
    IsCanUsedTNT = [](const ControllerPlayer* cp) { return cp && cp->IsCanUsedTNT(); };
    SetTargetBazooka = DefaultSetTargetBazooka;
    // A null bot counts as dead, so callers need no test of their own. Either the flag or the
    // state is enough.
    IsBotDie = [](const AIBot* bot) { return !bot || bot->isDie || bot->BotAIState == BotAIState::Die; };
    SetPosAndDamageRocket = [](GameObject* rocket, Transform* target, float damage) {
        // A null rocket, or an object without the component, is passed over silently.
        if (auto* r = rocket ? rocket->GetComponent<RocketShootEnemy>() : nullptr) r->SetPosAndDamageRocket(target, damage);
    };
    ShowGreenLightRedLight = [](float seconds) {
        // The countdown is started on the panel that ShowPanel() returns; with a null result
        // nothing is counted.
        if (auto* panel = UIManager::ShowPanel<GreenLightRedLightPanel>(0)) panel->CountDownGreenRed(seconds);
    };
    HideGreenLightRedLight = [] { UIManager::HidePanel<GreenLightRedLightPanel>(); };
    IsGreenLightRedLightShown = [] {
        const GreenLightRedLightPanel* panel = UIManager::Panel<GreenLightRedLightPanel>();
        // A panel can exist and still be hidden, by itself or through a parent, hence the second
        // test.
        return panel && panel->gameObject()->activeInHierarchy();
    };
    IsActivePanelShootBazooka = [] {
        const GamePlayPanel* hud = UIManager::Panel<GamePlayPanel>();
        return hud && hud->IsActivePanelShootBazooka();
    };
    OnChangedTextCoin = [] {
        if (GamePlayPanel* hud = UIManager::Panel<GamePlayPanel>()) hud->OnChangedTextCoin();
    };
    ShowTakeMe = [](int idSkin) {
        if (auto* panel = UIManager::ShowPanel<TakeMePanel>(1)) panel->SetIdAndActiveSkin3D(idSkin);
    };
    ShowPopupJetpack = [] { UIManager::ShowPanel<JetpackPanel>(1); };
    ShowPopupShield = [] { UIManager::ShowPanel<ShieldPanel>(1); };
}

namespace {
// Statics of one source file are constructed in the order of their definitions. This object has to
// stay below the function objects: above them, Reset() would assign to objects not yet
// constructed.
struct InstallDefaults {
    InstallDefaults() { LevelSeams::Reset(); }
} installDefaults;
}  // namespace

}  // namespace vorn
