/*
 * Runs a timed loop that alternates between a free phase and a watched phase, and shoots whoever
 * moves while watched. The player's trigger entry starts the IEBossCheckMove coroutine; once the
 * boss has turned, it records positions and starts a second coroutine, IECheckShootLaser, which
 * compares them frame by frame. Bots join and leave listAIBot through the same triggers but don't
 * start the cycle. BossStopCheckMove is the shared way out for leaving, disabling and finishing,
 * while a player's death lets the cycle run to the end of a watch, where a null movementPlayer
 * ends it.
 */
#include "game/level/BoxGreenLightRedLight.h"

#include "engine/tween/Tween.h"
#include "framework/core/PoolManager.h"
#include "game/audio/ManagerAudio.h"
#include "game/bots/AIBot.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

// The runtime lists, handles and flags are not registered, only the scene references. The method
// names are strings: Invoke and CancelInvoke use "PlayerDie" as well, so a rename has to change
// them together.
void BoxGreenLightRedLight::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("boss", &BoxGreenLightRedLight::boss)
        .Field("targetLaserBoss", &BoxGreenLightRedLight::targetLaserBoss)
        .Field("planeRedGround", &BoxGreenLightRedLight::planeRedGround)
        .Field("boxWinGreenLightRedLight", &BoxGreenLightRedLight::boxWinGreenLightRedLight)
        .Field("listMeshPlane", &BoxGreenLightRedLight::listMeshPlane);
    r.Method("PlayerDie", &BoxGreenLightRedLight::PlayerDie);
    r.Method("BossCheckMove", &BoxGreenLightRedLight::BossCheckMove);
    r.Method("BossStopCheckMove", &BoxGreenLightRedLight::BossStopCheckMove);
}

void BoxGreenLightRedLight::Start() {
    // This yaw is the base of both boss poses, so it must be read before the first turn changes
    // it.
    if (boss) rotYBossStart = boss->localEulerAngles().y;
    if (planeRedGround) planeRedGround->SetActive(false);
}

void BoxGreenLightRedLight::OnDisable() {
    TickBehaviour::OnDisable();
    BossStopCheckMove();
}

// A player destroyed while inside never sends its exit: it counts as having left.
void BoxGreenLightRedLight::OnUpdate() {
    if (playerInside_ && !movementPlayer) PlayerLeft();
}

void BoxGreenLightRedLight::OnTriggerEnter(Collider* other) {
    if (!other) return;
    if (level::IsPlayer(other)) {
        // The cycle may start before movementPlayer is set, because it first reads it after the
        // green and turn waits, 4.5 + 0.5 = 5 s later.
        BossCheckMove();
        movementPlayer = level::PlayerOf(other);
        // Set only if a MovementPlayer was found; otherwise OnUpdate would see a player inside
        // with no reference and stop the new cycle at once.
        playerInside_ = movementPlayer != nullptr;
        return;
    }
    if (AIBot* bot = other->gameObject()->GetComponentInParent<AIBot>()) {
        bool known = false;
        // A bot already listed is not added again when another of its colliders enters, so it gets
        // one entry and one reference position.
        for (const auto& b : listAIBot) known = known || b.get() == bot;
        if (!known) listAIBot.emplace_back(bot);
        // Takes new reference positions for all listed bots, so one that comes in during a watch
        // is measured from where it entered.
        CheckShootAI();
    }
}

void BoxGreenLightRedLight::OnTriggerExit(Collider* other) {
    if (!other) return;
    if (level::IsPlayer(other)) {
        PlayerLeft();
        return;
    }
    if (AIBot* bot = other->gameObject()->GetComponentInParent<AIBot>())
        std::erase_if(listAIBot, [bot](const Ref<AIBot>& b) { return b.get() == bot; });
}

void BoxGreenLightRedLight::PlayerLeft() {
    BossStopCheckMove();
    movementPlayer = nullptr;
    playerInside_ = false;
}

// Stopping first means there is at most one cycle, and re-entry begins again at green.
void BoxGreenLightRedLight::BossCheckMove() {
    BossStopCheckMove();
    corBossCheckMove = StartCoroutine(IEBossCheckMove(), "IEBossCheckMove");
}

// Can be called with nothing running: the handle tests skip the coroutine and sound steps, while
// the boss, ground plane and overlay are still put back to their green state.
void BoxGreenLightRedLight::BossStopCheckMove() {
    if (!corBossCheckMove.IsNull()) {
        StopCoroutine(corBossCheckMove);
        corBossCheckMove = {};
        ManagerAudio::StopSounds("BGGreenLightRedLight");
    }
    // The watch belongs to the cycle: without it nothing would ever stop it.
    StopCheckShootLaser();
    isRed_ = false;
    RotateBossAndActivePlaneRed(false);
    if (LevelSeams::IsGreenLightRedLightShown()) LevelSeams::HideGreenLightRedLight();
}

// Turns to an absolute yaw rather than adding to the current one, so repeated or interrupted calls
// don't add up: with a start yaw of 30, true aims for 210 and false for 30. The running tween is
// killed first, or two turns would pull the boss in different directions.
void BoxGreenLightRedLight::RotateBossAndActivePlaneRed(bool rotateCheck) {
    if (planeRedGround) planeRedGround->SetActive(rotateCheck);
    if (!boss) return;
    Tween::KillTarget(boss.get());
    Tween::LocalRotate(boss.get(), Vector3(0, rotYBossStart + (rotateCheck ? 180.0f : 0.0f), 0), kTimeTurn);
}

void BoxGreenLightRedLight::SetColorPlaneGreenLightRedLight(const Color& color) {
    // Only the colour channels are scaled and alpha is kept: the green plate's 0.769 green channel
    // glows at about 0.269.
    const Color glow(color.r * kPlateGlow, color.g * kPlateGlow, color.b * kPlateGlow, color.a);
    for (const auto& r : listMeshPlane) {
        Material* m = r ? r->material() : nullptr;
        if (!m) continue;
        m->SetColor(color);
        m->SetColor("_EmissionColor", glow);
    }
}

// Builds the snapshot the watch works on. listAICheck and listPosAICheck are filled in pairs, so
// index i in both means the same bot; null entries are erased first because the loop dereferences
// each one.
void BoxGreenLightRedLight::CheckShootAI() {
    // Bots that died or were put back in their pool are no longer watched.
    std::erase_if(listAIBot, [](const Ref<AIBot>& b) {
        return !b || !b->gameObject()->activeInHierarchy() || LevelSeams::IsBotDie(b.get());
    });
    listAICheck.clear();
    listPosAICheck.clear();
    for (const auto& b : listAIBot) {
        listAICheck.push_back(b);
        listPosAICheck.push_back(b->transform()->position());
    }
}

void BoxGreenLightRedLight::CheckShootLaser() {
    StopCheckShootLaser();
    corCheckShootLaser = StartCoroutine(IECheckShootLaser(), "IECheckShootLaser");
}

void BoxGreenLightRedLight::StopCheckShootLaser() {
    if (corCheckShootLaser.IsNull()) return;
    StopCoroutine(corCheckShootLaser);
    corCheckShootLaser = {};
}

// One pass is 4.5 s green, 0.5 s turning and 2 s watching, 7 s in all. Movement during the turn
// costs nothing, since the laser check starts only after it.
Routine BoxGreenLightRedLight::IEBossCheckMove() {
    for (;;) {
        isRed_ = false;
        SetColorPlaneGreenLightRedLight(kPlateGreen);
        ManagerAudio::PlaySoundOne("BGGreenLightRedLight");
        ManagerAudio::PlaySoundOne("GreenLight");
        LevelSeams::ShowGreenLightRedLight(kTimeGreen);
        co_await WaitForSeconds(kTimeGreen);

        isRed_ = true;
        ManagerAudio::PlaySoundOne("RedLight");
        SetColorPlaneGreenLightRedLight(kPlateRed);
        RotateBossAndActivePlaneRed(true);
        co_await WaitForSeconds(kTimeTurn);

        // The reference positions are taken once the boss has turned.
        if (movementPlayer) posCheckPlayer = movementPlayer->transform()->position();
        CheckShootAI();
        CheckShootLaser();
        co_await WaitForSeconds(kTimeWatch);

        StopCheckShootLaser();
        isRed_ = false;
        // The player is gone, usually shot during this watch: hit 1 s in, PlayerDie clears the
        // reference at 1.2 s and the loop ends here at 2 s.
        if (!movementPlayer) break;
        // The next cycle starts as a fresh one would: boss back, overlay and panel hidden,
        // background sound restarted.
        ManagerAudio::StopSounds("BGGreenLightRedLight");
        RotateBossAndActivePlaneRed(false);
        if (LevelSeams::IsGreenLightRedLightShown()) LevelSeams::HideGreenLightRedLight();
    }
    // The routine ends by itself here, so the handle is cleared to keep BossStopCheckMove from
    // stopping a finished coroutine.
    corBossCheckMove = {};
}

// Has no end of its own and runs until StopCheckShootLaser. Distance is measured from the
// reference position, not summed along the path: a 0.06 m step out and back stays under the limit,
// and exactly 0.1 m is still allowed. Height counts too, so a jump can trigger the shot.
Routine BoxGreenLightRedLight::IECheckShootLaser() {
    for (;;) {
        co_await NextFrame();
        if (MovementPlayer* mp = movementPlayer.get()) {
            const float moved = Vector3::Distance(mp->transform()->position(), posCheckPlayer);
            const ControllerPlayer* cp = level::Controller();
            // isAttackPlayer stays true while a laser is in flight, so one movement fires one shot
            // and not one per frame.
            if (moved > kDistanceMove && !isAttackPlayer && !mp->IsPlayerDie() && !(cp && cp->IsShield()))
                ShootPlayer(mp);
        }
        // ShootAIBot erases from listAIBot and leaves these two lists alone, so the indices hold
        // while bots are being shot.
        for (size_t i = 0; i < listAICheck.size() && i < listPosAICheck.size(); ++i) {
            AIBot* bot = listAICheck[i].get();
            if (!bot || LevelSeams::IsBotDie(bot)) continue;
            if (Vector3::Distance(bot->transform()->position(), listPosAICheck[i]) > kDistanceMove) ShootAIBot(bot);
        }
    }
}

// Starts at the muzzle, or at the zone itself if no muzzle is set. The rotation aims at the target
// point, while the tween ends one unit above it: (3, 0, 5) gives (3, 1, 5). Returns null when the
// pool gives no laser.
GameObject* BoxGreenLightRedLight::Laser(const Vector3& target) {
    const Vector3 from = targetLaserBoss ? targetLaserBoss->position() : transform()->position();
    const Vector3 dir = target - from;
    // A target almost on top of the muzzle gives no direction to look along, so the rotation falls
    // back to identity.
    const Quaternion aim = dir.sqrMagnitude() > 1e-10f ? Quaternion::LookRotation(dir) : Quaternion::identity;
    ManagerAudio::PlaySoundOne("ShootingLaser");
    GameObject* laser = PoolManager::Instance()->GetFromPool("LaserGreenLightRedLight", from, aim);
    if (laser) Tween::Move(laser->transform(), target + Vector3::up, kTimeLaser);
    return laser;
}

// Death is delayed by the laser's 0.2 s flight. The target is kept in playerShot_, apart from
// movementPlayer, because the player may leave the zone before the laser lands.
void BoxGreenLightRedLight::ShootPlayer(MovementPlayer* mp) {
    isAttackPlayer = true;
    playerShot_ = mp;
    Laser(mp->transform()->position());
    Invoke("PlayerDie", kTimeLaser);
}

// Unlike the player, a bot dies at once, without waiting for the laser to land.
void BoxGreenLightRedLight::ShootAIBot(AIBot* ai) {
    if (!ai) return;
    const Vector3 pos = ai->transform()->position();
    Laser(pos);
    ai->SetBotDie();
    std::erase_if(listAIBot, [ai](const Ref<AIBot>& b) { return b.get() == ai; });
}

void BoxGreenLightRedLight::PlayerDie() {
    isAttackPlayer = false;
    // The player the laser was aimed at, and only while alive: a revive or a new player in
    // the meantime is not killed by an old shot.
    if (MovementPlayer* mp = playerShot_.get(); mp && !mp->IsPlayerDie()) mp->Die(true);
    playerShot_ = nullptr;
    movementPlayer = nullptr;
    // Cleared together with movementPlayer so that OnUpdate doesn't take the death for a player
    // who vanished and cut the cycle short.
    playerInside_ = false;
    RotateBossAndActivePlaneRed(false);
    SetColorPlaneGreenLightRedLight(kPlateGreen);
    if (LevelSeams::IsGreenLightRedLightShown()) LevelSeams::HideGreenLightRedLight();
}

void BoxGreenLightRedLight::Finish() {
    BossStopCheckMove();
    // Without this, a laser fired less than 0.2 s before the finish would still kill the player.
    CancelInvoke("PlayerDie");
    isAttackPlayer = false;
    playerShot_ = nullptr;
    movementPlayer = nullptr;
    playerInside_ = false;
    gameObject()->SetActive(false);
}

void BoxWinGreenLightRedLight::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("boxGreenLightRedLight", &BoxWinGreenLightRedLight::boxGreenLightRedLight);
}

// The zone is finished before this box switches itself off; with no zone assigned, the box still
// goes inactive.
void BoxWinGreenLightRedLight::OnTriggerEnter(Collider* other) {
    if (!level::IsPlayer(other)) return;
    if (BoxGreenLightRedLight* zone = boxGreenLightRedLight.get()) zone->Finish();
    gameObject()->SetActive(false);
}

VORN_COMPONENT(BoxGreenLightRedLight)
VORN_COMPONENT(BoxWinGreenLightRedLight)

}  // namespace vorn
