// The player's movement on the test course, driven through the joystick: speeds, jumps and
// their apexes, the basic states, the ceiling, the landing dust, the ladder, the jetpack,
// the fan, the bounce, button pushing and death.
#include "game/player/MovementPlayer.h"

#include "framework/core/PoolManager.h"
#include "game/player/PlayerFixture.h"
#include "game/ui/FlowPopups.h"

namespace vorn {
namespace {

using test::PlayerTest;

Vector3 Flat(Vector3 v) { return Vector3(v.x, 0, v.z); }

TEST_F(PlayerTest, SpawnsIdleOnTheGroundFacingTheCamera) {
    EXPECT_EQ(State(), PlayerState::Idle);
    EXPECT_NEAR(Pos().y, 0, 0.1f);
    EXPECT_TRUE(Player()->isGround);
    EXPECT_NEAR(Player()->main->eulerAngles().y, 180, 1e-3);
}

struct SpeedCase {
    bool energy, speedUp;
    float metresPerSecond;
};
class PlayerSpeedTest : public PlayerTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(PlayerSpeedTest, FullStickRunsAtTheGroundSpeed) {
    const SpeedCase c = GetParam();
    Player()->SetEnergy(c.energy);
    if (c.speedUp) Player()->SpeedUp(30);
    HoldStick(Vector2(1, 0));
    Frames(10);
    const Vector3 from = Pos();
    Seconds(1);
    EXPECT_NEAR(Vector3::Distance(Flat(Pos()), Flat(from)), c.metresPerSecond, 0.02f * c.metresPerSecond);
    EXPECT_EQ(State(), PlayerState::Run);
    // The camera looks along +z at the spawn, so right on the stick is +x.
    EXPECT_GT(Pos().x - from.x, 0.98f * c.metresPerSecond);
    EXPECT_EQ(Player()->speedUp->activeSelf(), c.speedUp);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlayerSpeedTest,
                         ::testing::Values(SpeedCase{false, false, 5}, SpeedCase{true, false, 15},
                                           SpeedCase{false, true, 7.5f}, SpeedCase{true, true, 22.5f}));

TEST_F(PlayerTest, TheStickDeflectionPicksIdleWalkOrRunAndReleasingStopsAtOnce) {
    const std::pair<float, PlayerState> table[] = {
        {0.3f, PlayerState::Walk}, {0.45f, PlayerState::Walk}, {0.6f, PlayerState::Run}, {1.0f, PlayerState::Run}};
    for (const auto& [m, want] : table) {
        HoldStick(Vector2(m, 0));
        Frames(3);
        EXPECT_EQ(State(), want) << "deflection " << m;
    }
    const float yaw = Player()->main->eulerAngles().y;
    ReleaseStick();
    const Vector3 stopped = Pos();
    Frames(10);
    EXPECT_EQ(State(), PlayerState::Idle);
    EXPECT_LT(Vector3::Distance(Pos(), stopped), 1e-3f);
    EXPECT_NEAR(Player()->main->eulerAngles().y, yaw, 1e-3);
}

TEST_F(PlayerTest, TheBodyTurnsTowardsTheStickWithTheSmoothedYaw) {
    HoldStick(Vector2(1, 0));  // right of the camera: world +x, yaw 90
    Seconds(1);
    EXPECT_NEAR(Player()->main->eulerAngles().y, 90, 0.5f);
}

// Held straight, the body stops being written once its turn has settled; what turns it again
// still does: the body turned by other code (it turns back from there, smoothly), the camera
// turned by the track-pad (the body follows the new camera yaw).
TEST_F(PlayerTest, ASettledTurnIsLeftAloneUntilTheBodyOrTheCameraTurns) {
    Transform* body = Player()->main.get();
    HoldStick(Vector2(1, 0));
    Seconds(1);
    const Quaternion settled = body->localRotation();
    Frames(5);
    EXPECT_TRUE(MovementPlayer::SameBits(body->localRotation(), settled));

    body->SetRotation(Quaternion::Euler(0, 0, 0));
    float v = Player()->turnSmoothAngle;
    const float want = MovementPlayer::SmoothYaw(body->eulerAngles().y, 90, v, Player()->turnSmoothTime, 1.0f / 60);
    Frames(1);
    EXPECT_NEAR(body->eulerAngles().y, want, 0.05f);
    EXPECT_LT(body->eulerAngles().y, 60);  // smoothed, not put back at once
    Seconds(1);
    EXPECT_NEAR(body->eulerAngles().y, 90, 0.5f);

    const float cameraYaw = vorn::Camera::main()->transform()->eulerAngles().y;
    DragPad(Vector2(300, 0));
    const float turned = vorn::Camera::main()->transform()->eulerAngles().y;
    ASSERT_GT(std::abs(Mathf::DeltaAngle(cameraYaw, turned)), 5);
    Seconds(1);
    EXPECT_NEAR(Mathf::DeltaAngle(body->eulerAngles().y, vorn::Camera::main()->transform()->eulerAngles().y + 90), 0, 0.5f);
}

struct JumpCase {
    bool energy;
    float apex;
};
class PlayerJumpTest : public PlayerTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(PlayerJumpTest, AJumpPeaksAtTheJumpHeight) {
    Player()->SetEnergy(GetParam().energy);
    const float y0 = Pos().y;
    // Each frame adds gravity before it moves, so the discrete apex falls short of v0^2 / 2g by
    // about v0 dt / 2: 0.11 m for the plain jump, 0.17 m in energy mode.
    Player()->Jump();
    float top = y0;
    for (int i = 0; i < 180; ++i) {
        Frames(1);
        top = std::max(top, Pos().y);
    }
    EXPECT_NEAR(top - y0, GetParam().apex, 0.05f * GetParam().apex);
    EXPECT_NEAR(Pos().y, y0, 0.1f);  // back on the ground (resting on the controller's skin)
}

INSTANTIATE_TEST_SUITE_P(Apexes, PlayerJumpTest, ::testing::Values(JumpCase{false, 2.5f}, JumpCase{true, 10}));

TEST_F(PlayerTest, JumpingInTheAirDoesNothingAndAPausedJumpWaitsForPlay) {
    Player()->Jump();
    Frames(5);
    const float v = Player()->velocity.y;
    Player()->Jump();
    EXPECT_EQ(Player()->velocity.y, v);
    Frames(120);
    Game()->GameState = GameState::Pause;
    Player()->Jump();
    EXPECT_NEAR(Player()->velocity.y, std::sqrt(175.0f), 1e-3);
    const float y = Pos().y;
    Frames(10);
    EXPECT_EQ(Pos().y, y);
    Game()->GameState = GameState::Playing;
    Frames(10);
    EXPECT_GT(Pos().y, y + 0.5f);
}

TEST_F(PlayerTest, ACeilingEndsTheRiseAtOneMetrePerSecond) {
    Player()->SetPosPlayer(Flat(GameObject::Find("Ceiling")->transform()->position()));
    Frames(3);
    Player()->SetEnergy(true);  // a 20 m/s jump into a ceiling 3.1 m up
    Player()->Jump();
    float top = 0;
    bool clamped = false;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        top = std::max(top, Pos().y);
        if (Player()->velocity.y <= 1 && Player()->velocity.y > 0.4f) clamped = true;
    }
    EXPECT_TRUE(clamped);
    EXPECT_LT(top, 1.3f);
}

struct DropCase {
    float height;
    bool dust;
};
class PlayerDropTest : public PlayerTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(PlayerDropTest, OnlyAFallOfMoreThanPointFourSecondsRaisesDust) {
    auto activeSmokes = [] {
        auto& active = PoolManager::Instance()->activeObjects["SmokeLanding"];
        int n = 0;
        for (const auto& o : active) n += o && o->activeSelf();
        return n;
    };
    const int before = activeSmokes();
    Player()->SetPosPlayer(Vector3(5, GetParam().height, 0));
    bool landing = false, smoke = false;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        landing = landing || State() == PlayerState::Landing;
        smoke = smoke || activeSmokes() > before;
    }
    EXPECT_EQ(landing, GetParam().dust);
    EXPECT_EQ(smoke, GetParam().dust);
}

// Fall times with g = 35 from a probe that touches 0.2 m above the ground: 1 m about 0.21 s,
// 6 m about 0.6 s.
INSTANTIATE_TEST_SUITE_P(Drops, PlayerDropTest, ::testing::Values(DropCase{1, false}, DropCase{6, true}));

TEST_F(PlayerTest, TheLadderClimbsAtTwoAndAHalfHangsWhenReleasedAndLetsGoAtTheFoot) {
    HoldStick(Vector2(0, 1));
    ASSERT_TRUE(RunUntil([] { return Player()->isOnLadder; }, 300)) << "never reached the ladder";
    EXPECT_EQ(State(), PlayerState::Ladder);
    Frames(5);
    const float y0 = Pos().y;
    Seconds(1);
    EXPECT_NEAR(Pos().y - y0, 2.5f, 0.1f);
    // Energy mode and double speed do not change the climb.
    Player()->SetEnergy(true);
    Player()->SpeedUp(10);
    const float y1 = Pos().y;
    Seconds(0.5);
    EXPECT_NEAR(Pos().y - y1, 1.25f, 0.06f);
    ReleaseStick();
    const float hang = Pos().y;
    Seconds(1);
    EXPECT_NEAR(Pos().y, hang, 1e-3f);
    EXPECT_TRUE(Player()->isOnLadder);
    EXPECT_EQ(State(), PlayerState::Ladder);
    // Climb back down to the foot and pull back: the climb ends.
    HoldStick(Vector2(0, -1));
    ASSERT_TRUE(RunUntil([] { return !Player()->isOnLadder; }, 300));
    EXPECT_NEAR(Pos().y, 0, 0.15f);
}

TEST_F(PlayerTest, AJetpackHoldsTheHeightForExactlyItsTimeThenThePlayerFalls) {
    Player()->SetPosPlayer(Vector3(0, 4, -5));
    Frames(1);
    Player()->Jetpack(10);
    EXPECT_TRUE(Player()->IsJetpack());
    EXPECT_EQ(State(), PlayerState::Jetpack);
    EXPECT_TRUE(Player()->jetpack->activeSelf());
    const float y = Pos().y;
    Seconds(9.9);
    EXPECT_NEAR(Pos().y, y, 1e-3f);
    EXPECT_TRUE(Player()->IsJetpack());
    Seconds(0.2);
    EXPECT_FALSE(Player()->IsJetpack());
    EXPECT_FALSE(Player()->jetpack->activeSelf());
    Seconds(0.3);
    EXPECT_LT(Pos().y, y - 0.5f);
}

TEST_F(PlayerTest, AJetpackStartedOnTheLadderEndsTheClimb) {
    HoldStick(Vector2(0, 1));
    ASSERT_TRUE(RunUntil([] { return Player()->isOnLadder; }, 300));
    Player()->Jetpack(5);
    EXPECT_FALSE(Player()->isOnLadder);
    Frames(5);
    EXPECT_FALSE(Player()->isOnLadder);
    EXPECT_EQ(State(), PlayerState::Jetpack);
}

TEST_F(PlayerTest, AFanLiftsAtOneMetrePerSecondShowingJetpackAndLeavingItFalls) {
    const float y0 = Pos().y;
    for (int i = 0; i < 60; ++i) {
        Player()->FanPush(Vector3::zero, true);
        Frames(1);
    }
    EXPECT_NEAR(Pos().y - y0, 1.0f, 0.05f);
    EXPECT_EQ(State(), PlayerState::Jetpack);
    Player()->FanPush(Vector3::zero, false);
    Frames(30);
    EXPECT_LT(Pos().y, y0 + 1.0f);
    // A paused game ignores the fan.
    Game()->GameState = GameState::Pause;
    Player()->FanPush(Vector3(1, 0, 0), true);
    EXPECT_FALSE(Player()->isFanFly);
}

TEST_F(PlayerTest, ABounceThrowsUpAtSixteenPointTwoAlsoInEnergyMode) {
    for (bool energy : {false, true}) {
        Player()->SetEnergy(energy);
        Player()->Bounce(3);
        EXPECT_NEAR(Player()->velocity.y, 16.2f, 0.01f) << energy;
        Seconds(3);
    }
}

TEST_F(PlayerTest, ButtonPushingTurnsToTheTargetThenFiresOneSecondAfterItsAnimationStarts) {
    Transform* button = GameObject::Find("Button")->transform();
    Player()->SetPosPlayer(button->position() + Vector3(0, -1, -2));  // the button is ahead (+z)
    Frames(3);
    // The body faces away from it (yaw 180) after the spawn.
    int pushingFrame = -1, firedFrame = -1;
    Player()->PlayerButtonPushing(button, [&] { firedFrame = pushingFrame >= 0 ? frame_ : -2; });
    EXPECT_TRUE(Player()->isButtonPushing);
    for (frame_ = 0; frame_ < 200 && firedFrame == -1; ++frame_) {
        Frames(1);
        if (pushingFrame < 0 && State() == PlayerState::ButtonPushing) {
            pushingFrame = frame_;
            const Vector3 to = (button->position() - Player()->main->position()).normalized();
            EXPECT_LT(Vector3::Angle(Flat(Player()->main->forward()), Flat(to)), 5.5f);
        }
    }
    ASSERT_GE(pushingFrame, 0);
    ASSERT_GE(firedFrame, 0);
    EXPECT_NEAR((firedFrame - pushingFrame) * kDt, 1.0, 2.5 * kDt);
    // A second request while one runs is ignored; the move ends 0.5 s later back in Idle.
    bool second = false;
    Player()->PlayerButtonPushing(button, [&] { second = true; });
    Seconds(1);
    EXPECT_FALSE(second);
    EXPECT_FALSE(Player()->isButtonPushing);
    EXPECT_EQ(State(), PlayerState::Idle);
}

TEST_F(PlayerTest, DeathDuringAPushStaysDeadWithOnePopupAndOneLoseEvent) {
    bool fired = false;
    Player()->PlayerButtonPushing(GameObject::Find("Button")->transform(), [&] { fired = true; });
    Frames(5);
    const size_t events = sdk::AnalyticsSdk::Events().size();
    Player()->Die(false);
    Player()->Die(false);
    Seconds(2);
    EXPECT_TRUE(Player()->IsPlayerDie());
    EXPECT_EQ(State(), PlayerState::Die);
    EXPECT_FALSE(fired);
    int lose = 0, popup = 0;
    for (size_t i = events; i < sdk::AnalyticsSdk::Events().size(); ++i) {
        const std::string& n = sdk::AnalyticsSdk::Events()[i].name;
        lose += n.rfind("lose_checkpoint", 0) == 0;
        popup += n.rfind("popup_lose", 0) == 0;
    }
    EXPECT_EQ(lose, 1);
    EXPECT_EQ(popup, 1);
    EXPECT_TRUE(UIManager::Panel<LosePanel>()->gameObject()->activeSelf());
    EXPECT_FALSE(Hud()->gameObject()->activeSelf());
    // Nothing revives the body.
    Player()->Jetpack(5);
    Player()->SpeedUp(5);
    Player()->SetSit(true);
    Player()->SetSit(false);
    EXPECT_FALSE(Player()->IsJetpack());
    EXPECT_FALSE(Player()->isSpeedUp);
    EXPECT_EQ(State(), PlayerState::Die);
}

TEST_F(PlayerTest, DeathWithTheReviveOfferStoresThePlaceAndOpensItAfterOneAndAHalfSeconds) {
    Player()->SetPosPlayer(Vector3(3, 6, 4));
    Frames(1);
    Player()->Die(true);
    EXPECT_TRUE(Hud()->panelNotClick->activeSelf() || !Hud()->gameObject()->activeSelf());
    Seconds(1.4);
    RevivePanel* revive = UIManager::Panel<RevivePanel>();
    EXPECT_TRUE(!revive || !revive->gameObject()->activeSelf());
    const float fallen = Pos().y;
    EXPECT_LT(fallen, 6);  // the body keeps falling
    Seconds(0.2);
    revive = UIManager::Panel<RevivePanel>();
    ASSERT_NE(revive, nullptr);
    EXPECT_TRUE(revive->gameObject()->activeSelf());
}

TEST(MovementPlayerSmoothYawTest, ZeroFrameTimeGivesNoTurnAndZeroVelocityNeverNaN) {
    float v = 37;
    EXPECT_EQ(MovementPlayer::SmoothYaw(10, 100, v, 0.1f, 0), 10);
    EXPECT_EQ(v, 0);
    v = 0;
    const float y = MovementPlayer::SmoothYaw(10, 10, v, 0.1f, 0);
    EXPECT_EQ(y, 10);
    EXPECT_FALSE(std::isnan(v));
    v = 0;
    const float z = MovementPlayer::SmoothYaw(10, 100, v, 0, 1.0f / 60);  // smoothing time floored at 1e-4
    EXPECT_FALSE(std::isnan(z));
    EXPECT_NEAR(z, 100, 0.01f);
}

TEST(MovementPlayerSmoothYawTest, TurnsTheShortWayRound) {
    float v = 0;
    float yaw = 350;
    for (int i = 0; i < 120; ++i) yaw = MovementPlayer::SmoothYaw(yaw, 10, v, 0.1f, 1.0f / 60);
    EXPECT_NEAR(yaw, 370, 1e-2);  // 350 -> 10 through 0, not back through 180
}

}  // namespace
}  // namespace vorn
