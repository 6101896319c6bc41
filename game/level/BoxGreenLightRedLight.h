// BoxGreenLightRedLight: a stretch of course watched by a boss. While the player is inside,
// the light cycles green 4.5 s, red turn 0.5 s, red watch 2 s; whoever moves more than 0.1 m
// during the watch (the player, or a bot) is shot with a laser from the boss's muzzle.
// BoxWinGreenLightRedLight at the far end switches the zone off for good.
#pragma once

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class AIBot;
class MovementPlayer;
class BoxWinGreenLightRedLight;

class BoxGreenLightRedLight : public TickBehaviour {
public:
    static constexpr float kTimeGreen = 4.5f;
    static constexpr float kTimeTurn = 0.5f;
    static constexpr float kTimeWatch = 2.0f;
    static constexpr float kDistanceMove = 0.1f;
    static constexpr float kTimeLaser = 0.2f;
    // The floor plates go and stop in the course palette's green and red (the zone's HUD bar
    // uses the same), glowing at a part of that so their tiles and the shadows on them read.
    static inline const Color kPlateGreen{0.235f, 0.769f, 0.42f, 1};
    static inline const Color kPlateRed{0.91f, 0.282f, 0.231f, 1};
    static constexpr float kPlateGlow = 0.35f;

    Ref<Transform> boss;
    Ref<Transform> targetLaserBoss;
    Ref<GameObject> planeRedGround;
    Ref<BoxWinGreenLightRedLight> boxWinGreenLightRedLight;
    std::vector<Ref<MeshRenderer>> listMeshPlane;
    std::vector<Ref<AIBot>> listAIBot;
    std::vector<Ref<AIBot>> listAICheck;
    std::vector<Vector3> listPosAICheck;
    Ref<MovementPlayer> movementPlayer;
    Vector3 posCheckPlayer;
    bool isAttackPlayer = false;
    float rotYBossStart = 0;
    CoroutineHandle corBossCheckMove;
    CoroutineHandle corCheckShootLaser;

    void Start() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    void BossCheckMove();
    void BossStopCheckMove();
    void RotateBossAndActivePlaneRed(bool rotateCheck);
    void SetColorPlaneGreenLightRedLight(const Color& color);
    void CheckShootAI();
    void CheckShootLaser();
    void StopCheckShootLaser();
    void ShootAIBot(AIBot* ai);
    void PlayerDie();
    // The finish box reached: the zone stops, a shot on its way is called off, and the zone
    // and its finish box are switched off for good.
    void Finish();

    // The light phase, for the level's own look and for tests.
    bool IsRed() const { return isRed_; }
    bool IsWatching() const { return corCheckShootLaser.IsRunning(); }

    static void Reflect(Reflector& r);

private:
    Routine IEBossCheckMove();
    Routine IECheckShootLaser();
    void ShootPlayer(MovementPlayer* mp);
    GameObject* Laser(const Vector3& target);
    void PlayerLeft();

    Ref<MovementPlayer> playerShot_;  // the player the laser on its way was aimed at
    bool playerInside_ = false;
    bool isRed_ = false;
};

class BoxWinGreenLightRedLight : public TickBehaviour {
public:
    Ref<BoxGreenLightRedLight> boxGreenLightRedLight;

    void OnTriggerEnter(Collider* other) override;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
