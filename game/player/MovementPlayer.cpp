/*
 * Moves the player from two entry points that share velocity and the mode flags. OnUpdate passes
 * its gates in order (dead, paused, seated), probes for a ladder and then applies the vertical
 * motion; MovePlayer, called by the joystick, turns the body and applies the horizontal motion or
 * the climb. Jetpack, speed-up, push and attack are coroutines that set a flag, wait and clear it.
 * A stopped coroutine never reaches its clearing line, so each Stop method clears the flag itself.
 * Death is read from the animation behaviour's state, which makes SetState the gate that keeps it
 * final.
 */
#include "game/player/MovementPlayer.h"

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "framework/core/PoolManager.h"
#include "framework/core/Vorn.h"
#include "framework/input/Joystick.h"
#include "framework/ui/UIManager.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/flow/Vibrate.h"
#include "game/player/AnimBehaviorPlayer.h"
#include "game/player/PlayerCamera.h"
#include "game/ui/FlowPopups.h"
#include "game/ui/GamePlayPanel.h"

namespace vorn {

void MovementPlayer::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("main", &MovementPlayer::main)
        .Field("speed", &MovementPlayer::speed)
        .Field("characterController", &MovementPlayer::characterController)
        .Field("gravity", &MovementPlayer::gravity)
        .Field("turnSmoothTime", &MovementPlayer::turnSmoothTime)
        .Field("checkHead", &MovementPlayer::checkHead)
        .Field("checkGround", &MovementPlayer::checkGround)
        .Field("jumpHeight", &MovementPlayer::jumpHeight)
        .Field("timeDisplaySmoke", &MovementPlayer::timeDisplaySmoke)
        .Field("distanceLadder", &MovementPlayer::distanceLadder)
        .Field("jetpack", &MovementPlayer::jetpack)
        .Field("speedUp", &MovementPlayer::speedUp)
        .Field("speedFan", &MovementPlayer::speedFan)
        .Field("jumpEnergy", &MovementPlayer::jumpEnergy)
        .Field("gravityEnergy", &MovementPlayer::gravityEnergy)
        .Field("speedEnergy", &MovementPlayer::speedEnergy)
        .Field("radiusJump", &MovementPlayer::radiusJump);
}

// ---- lifecycle ----------------------------------------------------------------------------

void MovementPlayer::Awake() {
    TickBehaviour::Awake();
    if (!characterController) characterController = GetComponent<CharacterController>();
}

void MovementPlayer::OnEnable() {
    TickBehaviour::OnEnable();
    // While enabled, the component can be found through PlayerManager, which is how the boosters
    // reach it.
    PlayerManager::Register(this);
}

void MovementPlayer::OnDisable() {
    TickBehaviour::OnDisable();
    PlayerManager::Unregister(this);
}

void MovementPlayer::Start() {
    isAttack = false;
    StopAttack();
    StartCoroutine(IEWaitJoystick(), "IEWaitJoystick");
}

Routine MovementPlayer::IEWaitJoystick() {
    // The joystick may not be registered yet when Start runs, so the drag listener is added once
    // it exists.
    co_await WaitUntil([] { return InputManager<BaseJoystick>::GetInput() != nullptr; });
    if (BaseJoystick* joystick = InputManager<BaseJoystick>::GetInput())
        joystick->OnDragEvent.AddListener(this, [this](Vector2 v) { MovePlayer(v); });
}

// ---- per frame ----------------------------------------------------------------------------

void MovementPlayer::MoveController(const Vector3& motion) {
    // With the controller missing or switched off a move does nothing, while velocity is still
    // updated by the callers.
    if (characterController && characterController->enabled()) characterController->Move(motion);
}

void MovementPlayer::OnUpdate() {
    const float dt = Time::deltaTime();
    // Death is tested before the pause, so a body that dies in the air keeps falling while the
    // game is paused.
    if (IsPlayerDie()) {
        velocity.y += CurrentGravity() * dt;
        MoveController(velocity * dt);
        return;
    }
    // Apart from a flight, velocity is kept during a pause, so a jump goes on from the speed it
    // had.
    if (ControllerGame::State() == GameState::Pause) {
        if (isJetpack) velocity.y = 0;
        if (GetAnimState() == PlayerState::Run) SetState(PlayerState::Idle);
        return;
    }
    if (isSit) {
        velocity.y = 0;
        return;
    }
    if (!isJetpack) CheckForLadder();
    if (isFanFly) {
        // Set anew every frame, so the lift stays at 1 and no fall speed builds up under it.
        velocity.y = 1;
        SetState(PlayerState::Jetpack);
    }
    // On a ladder neither branch moves the player: the climb comes from MovePlayer, and gravity
    // must not pull against it.
    if (!isOnLadder && !isAttack && !isButtonPushing) {
        if (isJetpack || isFanFly) {
            PlaySoundJetpack();
        } else {
            CheckJump(InputManager<BaseJoystick>::GetValue().magnitude());
            StopSoundJetpack();
        }
        // pushDirection is already a displacement per frame.
        MoveController(velocity * dt + pushDirection * (isFanFly ? speedFan : 1.0f));
    } else if ((isAttack || isButtonPushing) && !isJetpack && !isFanFly) {
        // No gravity is added here; velocity.y is the -5 that IETimedMove set, which holds the
        // player on the ground. During a flight or a fan lift the player does not move at all
        // while attacking or pushing.
        MoveController(velocity * dt);
    }
}

void MovementPlayer::CheckJump(float dirInputMagnitude) {
    const float dt = Time::deltaTime();
    const float g = CurrentGravity();
    const Vector3 feet = checkGround ? checkGround->position() : transform()->position();
    // Jump relies on this flag, which is refreshed only here and so keeps its last value during
    // flights, climbs, pushes and attacks.
    isGround = Physics::CheckSphere(feet, radiusJump, LayerMask::GetMask("Ground"));
    if (!isGround) {
        const Vector3 head = checkHead ? checkHead->position() : transform()->position() + Vector3(0, 2, 0);
        // A bump against a ceiling ends the rise.
        if (Physics::Raycast(head, Vector3::up, 0.1f) && velocity.y > 1) velocity.y = 1;
        velocity.y += g * dt;
        timeEffectSmoke += dt;
        if (playerAnimBehavior && GetAnimState() != PlayerState::Jump) SetState(PlayerState::Jump);
        return;
    }
    // Gravity must still act here, and the ground states must wait, or the jump would show Idle or
    // Run before the feet have left the probe.
    if (velocity.y > 0) {  // the first frames of a jump, still inside the probe
        velocity.y += g * dt;
        return;
    }
    if (playerAnimBehavior) {
        if (dirInputMagnitude < 0.001f)
            SetState(PlayerState::Idle);
        else if (dirInputMagnitude > 0.5f)
            SetState(PlayerState::Run);
        else
            SetState(PlayerState::Walk);
    }
    // The airborne time is compared before it is reset, and after the ground state was chosen, so
    // that Landing is the last state set in this frame. With the default 0.4 s, a fall of 0.5 s
    // raises dust and one of 0.3 s does not.
    SmokePlayer();
    timeEffectSmoke = 0;
}

void MovementPlayer::SmokePlayer() {
    if (timeEffectSmoke > timeDisplaySmoke) SpawnSmoke();
}

void MovementPlayer::SpawnSmoke() {
    ManagerAudio::PlaySoundOne("PlayerLanding");
    if (PoolManager* pools = PoolManager::Instance())
        pools->GetFromPool("SmokeLanding", transform()->position() + Vector3(0, 0.15f, 0), Quaternion::identity);
    SetState(PlayerState::Landing);
}

void MovementPlayer::Jump() {
    if (!isGround) return;
    ManagerAudio::PlaySoundOne("PlayerJump");
    timeEffectSmoke = 0;
    // The take-off speed that just reaches the jump height, from v * v = 2 * g * h. With height
    // 2.5 and gravity -35 it is the root of 175, about 13.2.
    velocity.y = Mathf::Sqrt(-2 * CurrentJumpHeight() * CurrentGravity());
}

float MovementPlayer::SmoothYaw(float c, float t, float& v, float smoothTime, float dt) {
    // Written as a negation so that a NaN frame time leaves here too.
    if (!(dt > 0)) {
        v = 0;
        return c;
    }
    // The difference is brought into the range above -180 up to 180, and the target is rebuilt
    // from it. From 350 to 10 the difference is -340, which becomes 20, so the yaw heads for 370;
    // from 10 to 350 it becomes -20 and the yaw heads for -10. The result can therefore lie
    // outside 0 to 360.
    float da = t - c;
    da -= 360 * Mathf::Floor(da / 360);
    if (da > 180) da -= 360;
    const float target = c + da;
    const float T = Mathf::Max(1e-4f, smoothTime);
    const float omega = 2 / T;
    const float x = omega * dt;
    const float k = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float e = c - target;
    const float q = (v + omega * e) * dt;
    v = (v - omega * q) * k;
    float y = target + (e + q) * k;
    // True when the step has passed the target from either side, or when the yaw was there already
    // with no velocity; the yaw then ends exactly on the target, without swinging back.
    if ((target - c > 0) == (y > target)) {
        y = target;
        v = 0;
    }
    return y;
}

namespace {
// Whether SetRotation(q) would store exactly the local rotation `t` already has.
bool SameLocalRotation(const Transform* t, const Quaternion& q) {
    // SetRotation takes a world rotation but the transform keeps a local one, so q is first
    // brought into the parent's space.
    const Transform* p = t->parent();
    const Quaternion local = (p ? Quaternion::Inverse(p->rotation()) * q : q).normalized();
    return MovementPlayer::SameBits(local, t->localRotation());
}
}  // namespace

void MovementPlayer::MovePlayer(Vector2 input) {
    if (IsPlayerDie() || ControllerGame::State() == GameState::Pause || isSit) return;
    const float dt = Time::deltaTime();
    horizontal = input.x;
    vertical = input.y;
    const Vector3 raw(input.x, 0, input.y);
    const float rawLength = raw.magnitude();
    // The direction is kept apart from the stick's strength m, which scales the speed only at the
    // end. A stick held half way forward at speed 5 gives 2.5 units per second.
    const Vector3 d = rawLength > 0.00001f ? raw / rawLength : Vector3::zero;
    const float m = input.magnitude();

    Vector3 f = Vector3::forward, r = Vector3::right;
    eulerAngleYCamPlayer = 0;
    if (Camera* cam = Camera::main()) {
        const Quaternion cq = cam->transform()->rotation();
        if (!camView_.Holds(cq)) camView_.Set(cq);
        f = camView_.forward;
        r = camView_.right;
        // The camera's pitch is dropped so that looking down does not steer the player into the
        // ground; the length lost is restored when the sum is normalised.
        f.y = 0;
        r.y = 0;
        eulerAngleYCamPlayer = camView_.euler.y;
    }
    const Vector3 wRaw = r * d.x + f * d.z;
    const float wLength = wRaw.magnitude();
    const Vector3 w = wLength > 0.00001f ? wRaw / wLength : Vector3::zero;

    Transform* body = main ? main.get() : transform();
    // Yaw is measured from forward towards the right: a stick pushed right gives 90, and with the
    // camera at yaw 30 the body aims for 120.
    const float targetYaw = Mathf::Atan2(d.x, d.z) * Mathf::Rad2Deg + eulerAngleYCamPlayer;
    const Quaternion bq = body->rotation();
    if (!bodyView_.Holds(bq)) bodyView_.Set(bq);
    const Vector3 euler = bodyView_.euler;
    const float yaw = SmoothYaw(euler.y, targetYaw, turnSmoothAngle, turnSmoothTime, dt);
    // A centred stick has no direction, and its angle of 0 would turn the body to the camera's
    // heading; the test on m keeps the body facing where it was.
    if ((!isOnLadder || isJetpack) && !isAttack && !isButtonPushing && m != 0) {
        // A flight keeps the body's pitch; otherwise the body is set upright.
        const Quaternion q = Quaternion::Euler(isJetpack ? euler.x : 0, yaw, 0);
        // Once the turn has settled the same rotation comes again: written, it would only mark
        // the whole body (bones, renderers, colliders) as moved.
        if (!detail::playerFrameCaches || !SameLocalRotation(body, q)) body->SetRotation(q);
    }

    const float s = CurrentSpeed();
    if (isAttack || isButtonPushing) return;
    if (isOnLadder) {
        HandleLadderMovement();
        return;
    }
    MoveController(w * (m * s) * dt);
}

// ---- state and placement ------------------------------------------------------------------

void MovementPlayer::SetState(PlayerState s) {
    if (!playerAnimBehavior) return;
    if (IsPlayerDie() && s != PlayerState::Die) return;  // nothing leaves Die
    playerAnimBehavior->SetPlayerState(s);
}

bool MovementPlayer::IsPlayerDie() const {
    // Without an animation behaviour the player never counts as dead.
    return playerAnimBehavior && playerAnimBehavior->PlayerState == PlayerState::Die;
}

PlayerState MovementPlayer::GetAnimState() const {
    return playerAnimBehavior ? playerAnimBehavior->PlayerState : PlayerState::Idle;
}

// The state is passed on because death is stored in the behaviour itself: a new body that started
// in Idle would bring a dead player back.
void MovementPlayer::SetChangeSkinPlayer(AnimBehaviorPlayer* anim, PlayerState playerState) {
    playerAnimBehavior = anim;
    if (anim) anim->SetPlayerState(playerState);
}

void MovementPlayer::SetPosPlayer(const Vector3& pos) { transform()->SetPosition(pos); }

void MovementPlayer::SetRotateAndAngleCam(float angleYPlayer) {
    eulerAngleYCamPlayer = 0;
    // The body faces half a turn away from the given angle: 90 gives 270.
    if (Transform* body = main ? main.get() : transform()) body->SetRotation(Quaternion::Euler(0, angleYPlayer + 180, 0));
}

void MovementPlayer::ResetPlayer(float angleYPlayer) {
    StopJetpack();
    StopSpeedUp();
    SetRotateAndAngleCam(angleYPlayer);
    // SetState refuses to leave Die, so a reset does not revive a dead body.
    if (playerAnimBehavior) SetState(PlayerState::Idle);
}

void MovementPlayer::PlayerTeleport(Transform* targetTele) {
    if (!targetTele) return;
    transform()->SetPosition(targetTele->position());
    SetRotateAndAngleCam(targetTele->eulerAngles().y);
}

void MovementPlayer::SetMoveBusOrHelocopter(const Vector3& pos, float angleYPlayer) {
    transform()->SetPosition(pos);
    SetRotateAndAngleCam(angleYPlayer);
    if (!isJetpack) SetState(PlayerState::Idle);
}

void MovementPlayer::Die(bool panelRevive) {
    // The coroutine test covers a player without an animation behaviour, whose death leaves no
    // state behind: a second call during the wait is still ignored.
    if (IsPlayerDie() || corDie_.IsRunning()) return;
    if (GamePlayPanel* hud = UIManager::Panel<GamePlayPanel>()) hud->ActivePanelNotClick(true);
    ManagerAudio::PlaySoundOne("PlayerDieFalling");
    Vibrate::PlayVibrate();
    SetState(PlayerState::Die);
    UIManager::HidePanel<GamePlayPanel>();
    AnalyticFirebase::LogLoseCheckpoint(ControllerMap::CurrentCheckPoint(), ManagerGame::CurrentNameMode());
    corDie_ = StartCoroutine(IEDie(panelRevive), "IEDie");
}

Routine MovementPlayer::IEDie(bool panelRevive) {
    co_await WaitForSeconds(1.5f);
    const int checkpoint = ControllerMap::CurrentCheckPoint();
    const std::string mode = ManagerGame::CurrentNameMode();
    if (panelRevive) {
        // The place of death and the camera target's angles are stored in the map's revive point
        // before the popup opens. Without a revive popup that point is left as it was.
        if (ControllerMap* map = ControllerMap::Current(); map && map->TransReviveGame) {
            map->TransReviveGame->SetPosition(transform()->position());
            if (PlayerCamera* cam = PlayerManager::GetPlayer<PlayerCamera>(); cam && cam->camTarget)
                map->TransReviveGame->SetEulerAngles(cam->camTarget->eulerAngles());
        }
        AnalyticFirebase::LogPopupRevive(checkpoint, mode);
        UIManager::ShowPanel<RevivePanel>(1);
    } else {
        AnalyticFirebase::LogPopupLose(checkpoint, mode);
        UIManager::ShowPanel<LosePanel>(1);
    }
}

// ---- special moves ------------------------------------------------------------------------

void MovementPlayer::CheckForLadder() {
    Transform* body = main ? main.get() : transform();
    const Vector3 p = body->position();
    // Before the climb the ray starts 0.5 above the body's position; during it, at the position
    // itself, so the ladder holds until that point has passed its top.
    const Vector3 origin = isOnLadder ? p : p + Vector3(0, 0.5f, 0);
    // Only a ladder's collider can stop the ray: it is cast while one is within its length.
    const int ladderMask = LayerMask::GetMask("Ladder");
    if (ladderMask != ladders_.layerMask()) ladders_ = ColliderReach::OnLayers(ladderMask);
    const bool ladderAhead = ladders_.AnyWithin(origin, distanceLadder) &&
                             Physics::Raycast(origin, body->forward().normalized(), distanceLadder, ladderMask);
    // The ground underfoot only matters in front of a ladder: elsewhere its ray is not cast.
    isCanOutLadder =
        ladderAhead && Physics::Raycast(p + Vector3(0, 0.05f, 0), Vector3::down, 0.1f, LayerMask::GetMask("Ground"));
    // Off the ground a ladder ahead always holds the player. With ground underfoot it takes a
    // stick pushed up, so a player at the foot can walk away. The value of vertical is the one
    // MovePlayer stored last.
    isOnLadder = ladderAhead && (!isCanOutLadder || vertical > 0);
    if (isOnLadder) SetState(PlayerState::Ladder);
}

void MovementPlayer::HandleLadderMovement() {
    const float up = InputManager<BaseJoystick>::GetValue().y;
    // Climbing runs at half the base speed, 2.5 units per second by default with a full stick;
    // double speed and energy mode do not count here.
    MoveController(Vector3(0, up * speed * 0.5f * Time::deltaTime(), 0));
    velocity.y = 0;
}

void MovementPlayer::Jetpack(float timeJetpack) {
    if (IsPlayerDie()) return;
    // A new flight replaces the running one and lasts its own full time; the times are not added.
    StopJetpack();
    corJetpack = StartCoroutine(IEJetpack(timeJetpack), "IEJetpack");
}

Routine MovementPlayer::IEJetpack(float timeJetpack) {
    // The ladder probe is skipped during a flight, so a flag left set here would stay set and
    // block the flight's motion in OnUpdate.
    isOnLadder = false;
    SetState(PlayerState::Jetpack);
    isJetpack = true;
    velocity.y = 0;
    if (jetpack) jetpack->SetActive(true);
    co_await WaitForSeconds(timeJetpack);
    if (jetpack) jetpack->SetActive(false);
    isJetpack = false;
}

void MovementPlayer::StopJetpack() {
    StopCoroutine(corJetpack);
    if (jetpack) jetpack->SetActive(false);
    // A stopped flight is over: left set, the player would hover for ever.
    isJetpack = false;
}

void MovementPlayer::PlaySoundJetpack() {
    // Called every frame of a flight, so the sound is started again only once it has ended.
    if (!ManagerAudio::GetSoundIsPlaying("PlayerJetpack")) ManagerAudio::PlaySoundOne("PlayerJetpack");
}

void MovementPlayer::StopSoundJetpack() {
    if (ManagerAudio::GetSoundIsPlaying("PlayerJetpack")) ManagerAudio::StopSounds("PlayerJetpack");
}

void MovementPlayer::SpeedUp(float timeSpeedUp) {
    if (IsPlayerDie()) return;
    StopSpeedUp();
    corSpeedUp = StartCoroutine(IESpeedUp(timeSpeedUp), "IESpeedUp");
}

Routine MovementPlayer::IESpeedUp(float timeSpeedUp) {
    isSpeedUp = true;
    if (speedUp) speedUp->SetActive(true);
    co_await WaitForSeconds(timeSpeedUp);
    if (speedUp) speedUp->SetActive(false);
    isSpeedUp = false;
}

void MovementPlayer::StopSpeedUp() {
    StopCoroutine(corSpeedUp);
    if (speedUp) speedUp->SetActive(false);
    isSpeedUp = false;
}

void MovementPlayer::FanPush(const Vector3& motion, bool isFly) {
    if (ControllerGame::State() == GameState::Pause) return;
    // Both values hold until the next call that arrives outside a pause; a push is ended by a call
    // with zero motion and false.
    pushDirection = motion;
    isFanFly = isFly;
}

void MovementPlayer::Bounce(float value) {
    ManagerAudio::PlaySoundOne("BounceTable");
    timeEffectSmoke = 0;
    // Uses the base height and gravity even in energy mode. A value of 2 equals a normal jump,
    // about 13.2 with the defaults, and 8 doubles that speed. With negative gravity the value must
    // not be negative, or the root has no real result.
    velocity.y = Mathf::Sqrt(jumpHeight * (-value) * gravity);
}

void MovementPlayer::SetSit(bool sit) {
    if (IsPlayerDie()) return;
    isSit = sit;
    if (sit) {
        SetState(PlayerState::Sit);
        return;
    }
    SetAnimWhenAttackOrPushingOrSit();
    // Leaves the seat's transform, so the player no longer moves along with it.
    transform()->SetParent(nullptr);
}

void MovementPlayer::DropTower(Transform* targetTele) {
    if (IsPlayerDie() || !targetTele) return;
    // A seated player gets no motion from OnUpdate or MovePlayer, so the parent is what carries
    // the player down.
    transform()->SetParent(targetTele);
    SetSit(true);
    PlayerTeleport(targetTele);
}

void MovementPlayer::SetAnimWhenAttackOrPushingOrSit() {
    if (isJetpack)
        SetState(PlayerState::Jetpack);
    else if (GetAnimState() != PlayerState::Landing)
        SetState(PlayerState::Idle);
}

void MovementPlayer::PlayerButtonPushing(Transform* target, std::function<void()> actionPushing) {
    if (isButtonPushing || IsPlayerDie()) return;
    StopCoroutine(corPlayerButtonPushing);
    corPlayerButtonPushing =
        StartCoroutine(IETimedMove(target, std::move(actionPushing), false), "IEPlayerButtonPushing");
}

void MovementPlayer::StopButtonPushing() {
    isButtonPushing = false;
    StopCoroutine(corPlayerButtonPushing);
}

void MovementPlayer::PlayerAttack(Transform* target, std::function<void()> actionAttack) {
    if (isAttack || IsPlayerDie()) return;
    StopCoroutine(corPlayerAttack);
    corPlayerAttack = StartCoroutine(IETimedMove(target, std::move(actionAttack), true), "IEPlayerAttack");
}

void MovementPlayer::StopAttack() {
    isAttack = false;
    StopCoroutine(corPlayerAttack);
}

// The target and the action are taken by value because the coroutine outlives the call that
// started it.
Routine MovementPlayer::IETimedMove(Ref<Transform> target, std::function<void()> action, bool attack) {
    bool& running = attack ? isAttack : isButtonPushing;
    running = true;
    if (!isJetpack) velocity.y = -5;  // pressed to the ground
    timeEffectSmoke = 0;              // no landing dust
    Transform* body = main ? main.get() : transform();
    Quaternion goal = body->rotation();
    if (target) {
        const Vector3 to = (target->position() - body->position()).normalized();
        // A target at the body's own position gives no direction, so the present rotation stays
        // the goal.
        if (to.sqrMagnitude() > 0) goal = Quaternion::LookRotation(to, Vector3::up);
    }
    SetAnimWhenAttackOrPushingOrSit();
    while (Quaternion::Angle(body->rotation(), goal) > 5) {
        // Only the goal's yaw is kept, so the body stays upright when the target is higher or
        // lower. Each frame covers dt * 10 of the angle left: at 0.02 s, 90 degrees become 72,
        // then 57.6. The loop stops within 5 degrees, since such steps only creep towards the
        // goal.
        goal = Quaternion::Euler(0, Mathf::Repeat(goal.eulerAngles().y, 360), 0);
        body->SetRotation(Quaternion::Slerp(body->rotation(), goal, Time::deltaTime() * 10));
        co_await NextFrame();
    }
    SetState(attack ? PlayerState::Attack : PlayerState::ButtonPushing);
    // The action falls inside the animation: after 0.7 s of 1.3 s for an attack, after 1 s of 1.5
    // s for a push. Normal movement stays blocked until the end.
    co_await WaitForSeconds(attack ? 0.7f : 1.0f);
    if (!attack) Vorn::Log("PlayerPushing");
    // A dead player's push or attack does nothing more.
    if (action && !IsPlayerDie()) action();
    co_await WaitForSeconds(attack ? 0.6f : 0.5f);
    SetAnimWhenAttackOrPushingOrSit();
    running = false;
}

VORN_COMPONENT(MovementPlayer)

}  // namespace vorn
