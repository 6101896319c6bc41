// MovementPlayer: the component on the player's root object that moves the character. It
// turns the joystick into motion relative to the main camera, turns the visible body towards
// the direction of travel, applies gravity, jumps, probes for ground and ceiling, picks the
// basic states (Idle, Walk, Run, Jump, Landing), and carries the special moves (ladder,
// jetpack, double speed, fan, bounce, energy, sitting, button pushing, attack), the death and
// the operations that place the player at a spot.
//   if (auto* mp = PlayerManager::GetPlayer<MovementPlayer>(); mp && !mp->IsPlayerDie()) mp->Die(true);
// Each frame the controller moves twice: the vertical cycle in OnUpdate and, while the
// joystick is held, the horizontal move of MovePlayer in the late pass.
// Death is final: once Die, no other state is taken and the moves that would revive the body
// (jetpack, double speed, pushes, attacks, seats) do nothing.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>

#include "engine/physics/CharacterController.h"
#include "framework/core/TickBehaviour.h"
#include "game/player/ColliderReach.h"
#include "game/player/PlayerState.h"

namespace vorn {

class AnimBehaviorPlayer;

class MovementPlayer : public TickBehaviour {
public:
    Ref<AnimBehaviorPlayer> playerAnimBehavior;
    Ref<Transform> main;
    float speed = 5;
    Ref<CharacterController> characterController;
    Vector3 velocity;
    float gravity = -35;
    float turnSmoothTime = 0.1f;
    float turnSmoothAngle = 0;
    float horizontal = 0, vertical = 0;
    float eulerAngleYCamPlayer = 0;
    Ref<Transform> checkHead;
    Ref<Transform> checkGround;
    float jumpHeight = 2.5f;
    bool isGround = false;
    float timeDisplaySmoke = 0.4f;
    float timeEffectSmoke = 0;
    float distanceLadder = 0.6f;
    bool isOnLadder = false;
    Ref<GameObject> jetpack;
    bool isJetpack = false;
    Ref<GameObject> speedUp;
    bool isSpeedUp = false;
    Vector3 pushDirection;
    float speedFan = 3;
    bool isAttack = false;
    bool isButtonPushing = false;
    float jumpEnergy = 10;
    float gravityEnergy = -20;
    float speedEnergy = 15;
    bool isSit = false;
    bool isEnergy = false;
    bool isCanOutLadder = false;  // ground underfoot in front of a ladder (false elsewhere)
    CoroutineHandle corJetpack, corSpeedUp;
    float radiusJump = 0.495f;
    CoroutineHandle corPlayerAttack, corPlayerButtonPushing;
    bool isFanFly = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnUpdate() override;

    // ---- movement ----
    void MovePlayer(Vector2 input);
    void Jump();
    void CheckJump(float dirInputMagnitude);
    void SpawnSmoke();
    void SmokePlayer();

    // ---- state and placement ----
    bool IsPlayerDie() const;
    void Die(bool panelRevive);
    PlayerState GetAnimState() const;
    void SetChangeSkinPlayer(AnimBehaviorPlayer* anim, PlayerState playerState);
    void SetPosPlayer(const Vector3& pos);
    void SetRotateAndAngleCam(float angleYPlayer);
    void ResetPlayer(float angleYPlayer);
    void PlayerTeleport(Transform* targetTele);
    void SetMoveBusOrHelocopter(const Vector3& pos, float angleYPlayer);

    // ---- special moves ----
    void CheckForLadder();
    void HandleLadderMovement();
    void Jetpack(float timeJetpack);
    void StopJetpack();
    void SetVelocJetpack(float velocJetpack) { velocity.y = velocJetpack; }
    bool IsJetpack() const { return isJetpack; }
    void PlaySoundJetpack();
    void StopSoundJetpack();
    void SpeedUp(float timeSpeedUp);
    void StopSpeedUp();
    void FanPush(const Vector3& motion, bool isFly);
    void Bounce(float value);
    void SetEnergy(bool energy) { isEnergy = energy; }
    bool GetEnergy() const { return isEnergy; }
    void SetSit(bool sit);
    void DropTower(Transform* targetTele);
    void PlayerButtonPushing(Transform* target, std::function<void()> actionPushing);
    void StopButtonPushing();
    void PlayerAttack(Transform* target, std::function<void()> actionAttack);
    void StopAttack();
    void SetAnimWhenAttackOrPushingOrSit();

    // Effective values: energy mode and double speed applied.
    float CurrentGravity() const { return isEnergy ? gravityEnergy : gravity; }
    float CurrentJumpHeight() const { return isEnergy ? jumpEnergy : jumpHeight; }
    float CurrentSpeed() const { return (isEnergy ? speedEnergy : speed) * (isSpeedUp ? 1.5f : 1.0f); }

    // The body's turn: critically damped smoothing of a yaw (degrees) towards a target along
    // the shorter way round. A smoothing time below 1e-4 counts as 1e-4; a frame time of 0 (or
    // less) leaves the yaw and gives velocity 0.
    static float SmoothYaw(float current, float target, float& velocity, float smoothTime, float deltaTime);

    static void Reflect(Reflector& r);

private:
    void SetState(PlayerState s);
    void MoveController(const Vector3& motion);
    Routine IEWaitJoystick();
    Routine IEJetpack(float timeJetpack);
    Routine IESpeedUp(float timeSpeedUp);
    Routine IETimedMove(Ref<Transform> target, std::function<void()> action, bool attack);
    Routine IEDie(bool panelRevive);
    CoroutineHandle corDie_;
    ColliderReach ladders_;
    // Angles and axes of a rotation, worked out again only when the rotation changes (the
    // camera and the body stand still in most frames of a straight run).
    struct RotationView {
        Quaternion q;
        Vector3 euler, forward, right;
        bool set = false;
        bool Holds(const Quaternion& r) const {
            return set && detail::playerFrameCaches && SameBits(r, q);
        }
        void Set(const Quaternion& r) {
            q = r;
            euler = r.eulerAngles();
            forward = r * Vector3::forward;
            right = r * Vector3::right;
            set = true;
        }
    };
    RotationView camView_, bodyView_;

public:
    // Bit for bit (a signed zero counts as a change: angles worked out from it may differ).
    static bool SameBits(const Quaternion& a, const Quaternion& b) {
        return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
               std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
               std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z) &&
               std::bit_cast<uint32_t>(a.w) == std::bit_cast<uint32_t>(b.w);
    }
};

}  // namespace vorn
