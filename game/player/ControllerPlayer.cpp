/*
 * Swaps the player's body model and switches the carried objects on and off. A skin change
 * replaces the model under parentSkin, moves the constraints to the new model's attachment points
 * and hands its animation behaviour to MovementPlayer with the state held before. The carried
 * objects are their own state: shield and TNT count as in use while their object is active.
 */
#include "game/player/ControllerPlayer.h"

#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"
#include "game/player/AnimBehaviorPlayer.h"
#include "game/player/SkinBaseCharacter.h"

namespace vorn {

void ControllerPlayer::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("shield", &ControllerPlayer::shield)
        .Field("bazooka", &ControllerPlayer::bazooka)
        .Field("TNT", &ControllerPlayer::TNT)
        .Field("parentSkin", &ControllerPlayer::parentSkin)
        .Field("pCBazooka", &ControllerPlayer::pCBazooka)
        .Field("pCTNT", &ControllerPlayer::pCTNT)
        .Field("pCJetpack", &ControllerPlayer::pCJetpack)
        .Field("pCShield", &ControllerPlayer::pCShield)
        .Field("pCX2Speed", &ControllerPlayer::pCX2Speed);
}

void ControllerPlayer::Awake() {
    TickBehaviour::Awake();
    // Hidden from creation on, so nothing reads a shield the template left shown.
    if (shield) shield->SetActive(false);
}

void ControllerPlayer::OnEnable() {
    TickBehaviour::OnEnable();
    PlayerManager::Register(this);
}

void ControllerPlayer::OnDisable() {
    TickBehaviour::OnDisable();
    PlayerManager::Unregister(this);
}

void ControllerPlayer::OnDestroy() {
    TickBehaviour::OnDestroy();
    tweenShield.Kill(false);
}

void ControllerPlayer::Start() {
    if (shield) shield->SetActive(false);
    const UtilityShop* shop = DataManager::ShopUtility();
    // Without shop data the player starts in skin 0.
    OnChangedSkinCharacter(shop ? shop->Profile.SkinCurrent : 0);
    ActiveBazooka(false);
    ActiveTNT(false);
}

void ControllerPlayer::SetConstraintSource(ParentConstraint* constraint, Transform* newSource) {
    if (!constraint) return;
    if (!newSource) {
        Log::Warning("ParentConstraintHelper: newSource is null.");
        return;
    }
    // The constraint is off while its sources are swapped, so it is not left active with an empty
    // list.
    constraint->SetConstraintActive(false);
    constraint->SetSources({});
    constraint->AddSource(ConstraintSource{Ref<Transform>(newSource), 1});
    constraint->SetConstraintActive(true);
}

void ControllerPlayer::OnChangedSkinCharacter(int idSkin) {
    MovementPlayer* mp = GetComponent<MovementPlayer>();
    if (!mp) mp = PlayerManager::GetPlayer<MovementPlayer>();
    // Read before the old model goes, because the state lives in that model's animation behaviour.
    const PlayerState previousState = mp ? mp->GetAnimState() : PlayerState::Idle;

    ManagerGame* catalogue = ManagerGame::isInitialized() ? ManagerGame::Instance() : nullptr;
    const int count = catalogue ? static_cast<int>(catalogue->ListSkinCharacterData.size()) : 0;
    // Valid ids run from 0 to count - 1, and a missing catalogue counts 0, so no id passes then.
    // The checks come before the old model is destroyed: id 3 in a catalogue of 3 is logged and
    // the worn skin stays on.
    const SkinCharacterData* data = idSkin >= 0 && idSkin < count ? catalogue->ListSkinCharacterData[idSkin].get() : nullptr;
    if (!data || !data->SkinBaseCharacter || !parentSkin) {
        Log::Error("[ControllerPlayer] no skin " + std::to_string(idSkin) + " to wear (the catalogue has " +
                   std::to_string(count) + ")");
        return;
    }
    // Loops over a copy, since destroying a child can change the list being walked.
    for (Transform* child : std::vector<Transform*>(parentSkin->children())) Destroy(child->gameObject());
    GameObject* model = Instantiate(data->SkinBaseCharacter.get(), parentSkin.get());
    SkinBaseCharacter* skin = model ? model->GetComponent<SkinBaseCharacter>() : nullptr;
    if (!skin) {
        Log::Error("[ControllerPlayer] skin " + std::to_string(idSkin) + " has no SkinBaseCharacter at its root");
        return;
    }
    SetConstraintSource(pCBazooka.get(), skin->ParentBazooka.get());
    SetConstraintSource(pCTNT.get(), skin->ParentTNT.get());
    SetConstraintSource(pCJetpack.get(), skin->ParentJetpack.get());
    SetConstraintSource(pCShield.get(), skin->ParentShield.get());
    SetConstraintSource(pCX2Speed.get(), skin->ParentX2Speed.get());
    if (mp) mp->SetChangeSkinPlayer(skin->AnimBehaviorPlayer.get(), previousState);
}

void ControllerPlayer::ActiveBazooka(bool isActive) {
    if (bazooka) bazooka->SetActive(isActive);
}

void ControllerPlayer::SetTargetBazooka(Transform* target, float damage) {
    if (!bazooka) return;
    // Target and damage go in before the launcher is switched on.
    bazooka->SendMessage("SetTarget", Value(Ref<Object>(target)));
    bazooka->SendMessage("SetDamageBazooka", Value(damage));
    bazooka->SetActive(true);
}

void ControllerPlayer::ActiveTNT(bool isActive) {
    if (TNT) TNT->SetActive(isActive);
}

bool ControllerPlayer::IsCanUsedTNT() const { return TNT && TNT->activeSelf(); }

void ControllerPlayer::Shield(float timeShield) {
    // The old timer would hide the shield too early: a 10 s shield renewed after 8 s would go at
    // 10 s instead of 18 s.
    tweenShield.Kill(false);
    if (!shield) return;
    shield->SetActive(true);
    // The callback holds its own reference and tests it when it fires, so it needs nothing from
    // this component.
    Ref<GameObject> s = shield;
    // Real time, and tied to this player: a respawned player never meets the old timer.
    tweenShield = Tween::DelayedCall(timeShield, [s] {
                      if (s) s->SetActive(false);
                  }).SetLink(gameObject());
}

bool ControllerPlayer::IsShield() const { return shield && shield->activeSelf(); }

// A timer started by Shield keeps running and still hides the shield when it ends.
void ControllerPlayer::ActiveShield(bool isActive) {
    if (shield) shield->SetActive(isActive);
}

VORN_COMPONENT(ControllerPlayer)

}  // namespace vorn
