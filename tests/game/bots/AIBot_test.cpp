// Runner bots on the small course: speeds, standing at a reached target, the checkpoint rules,
// link crossings (0.8 s jump, 2.4 s climb, reversed, without a path shape) after which the agent
// goes on from the far side, death and the delayed return, fresh skins and timings per request,
// and the link path shapes.
#include "game/bots/AIBot.h"

#include <gtest/gtest.h>

#include <set>

#include "game/bots/ControllerBot.h"
#include "game/bots/StateMachineBot.h"
#include "game/flow/ManagerGame.h"
#include "tests/game/enemies/EnemyCourse.h"

namespace vorn {
namespace {

// Holds the parameters and states that the bot's animation code refers to, without transitions.
// The tests therefore read the parameters and not the current animator state.
constexpr const char* kBotController = R"({"asset": "AnimatorController", "data": {
  "parameters": [{"name": "Idle", "defaultBool": true}, {"name": "Run"}, {"name": "Ladder"},
                 {"name": "Jump", "type": "Trigger"}, {"name": "Die", "type": "Trigger"},
                 {"name": "Foot", "type": "Float"}, {"name": "MultiplierLadder", "type": "Float"}],
  "states": [{"name": "Idle"}, {"name": "Run"}, {"name": "Jump"}, {"name": "Ladder"}, {"name": "Die"}]}})";

// Builds the course, a bot template and the pools for the bot and its smoke. Bot() then takes a
// runner from the pool and sends it on a route, which stays in routeObjects for comparison.
class AIBotTest : public test::CourseTest {
protected:
    void SetUp() override {
        // Has to be written before the template loads it by path further down.
        content().Write("resources/Anim/TestBot.json", kBotController);
        BuildCourse();
        GameObject* bot = Template("Bot");
        auto* agent = bot->AddComponent<NavMeshAgent>();
        agent->SetRadius(0.3f);
        agent->SetStoppingDistance(0.3f);
        // High enough to make start-up negligible: 5 m/s is reached in 5 / 200 = 0.025 s, under
        // two frames. Together with the fast turning and the missing avoidance this keeps the
        // timings close to distance over speed.
        agent->SetAcceleration(200);
        agent->SetAngularSpeed(2000);
        agent->SetObstacleAvoidanceType(ObstacleAvoidanceType::NoObstacleAvoidance);
        auto* capsule = bot->AddComponent<CapsuleCollider>();
        // Trigger and kinematic, so the agent moves the bot and collisions do not push it.
        capsule->SetIsTrigger(true);
        bot->AddComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject* skin = GameObject::Create("Skin", bot->transform());
        GameObject* rig = GameObject::Create("Rig", skin->transform());
        auto* animator = rig->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(Resources::Load<AnimatorController>("Anim/TestBot"));
        rig->AddComponent<AnimatorBot>()->animator = animator;
        auto* controller = bot->AddComponent<ControllerBot>();
        controller->parentSkin = skin->transform();
        bot->AddComponent<AIBot>()->botStateStart = BotAIState::Idle;
        // The smoke has its own pool, so the tests can tell from its active objects whether a bot
        // vanished with an effect.
        pools = Pools({{"AIBot", bot}, {"SmokeBot", Template("Smoke")}});
    }
    // A bot from the pool at `at`, bound to the mesh, running the route from `cp`, with no
    // break-off into a wander.
    AIBot* Bot(const Vector3& at, const std::vector<Vector3>& route, int cp = 0) {
        GameObject* go = pools->GetFromPool("AIBot", at, Quaternion::identity);
        AIBot* bot = go->GetComponent<AIBot>();
        // Each call replaces the route, so routeObjects belongs to the bot requested last.
        routeObjects.clear();
        for (size_t i = 0; i < route.size(); ++i)
            routeObjects.emplace_back(Point(("T" + std::to_string(i)).c_str(), route[i])->transform());
        bot->SetMoveToTarget(routeObjects, cp);
        // Set after the request, so that no value the request gives it can bring the break-off
        // into the test.
        bot->timeRandomMoveRandomOrIdle = 1e6f;
        Frames(1);  // the agent binds at the end of the request's frame
        return bot;
    }
    template <class S>
    static bool In(const AIBot* b) {
        // The cast of a null state gives null, so a bot without a state counts as not being in S.
        return dynamic_cast<S*>(b->CurrentState()) != nullptr;
    }
    Animator* AnimatorOf(AIBot* bot) { return bot->Controller->botAnimator->animator.get(); }
    // Seconds from the start of the bot's next crossing to its landing.
    double CrossingTime(AIBot* bot) {
        // -1 marks an event that has not happened. It is also the result when the start or the
        // landing is not seen before Until() gives up.
        double started = -1, landed = -1;
        bot->OnStartJump.AddListener([&] { started = Time::timeAsDouble(); });
        bot->OnLand.AddListener([&] { landed = Time::timeAsDouble(); });
        Until([&] { return landed >= 0; }, 900);
        return started >= 0 && landed >= 0 ? landed - started : -1;
    }

    PoolManager* pools = nullptr;
    std::vector<Ref<Transform>> routeObjects;
};

TEST_F(AIBotTest, RunsAtFiveMetresASecondAndWandersAtHalf) {
    // 24 m at 5 m/s take 4.8 s, so the bot is still under way when it is measured after one
    // second.
    AIBot* bot = Bot({0, 0, -12}, {{0, 0, 12}});
    Seconds(1);
    EXPECT_FLOAT_EQ(bot->botAgent->speed(), 5);
    EXPECT_NEAR(bot->botAgent->velocity().magnitude(), 5, 0.1f);
    EXPECT_TRUE(In<BotRunState>(bot));
    EXPECT_TRUE(AnimatorOf(bot)->GetBool("Run"));
    bot->SetMoveRandom();
    Seconds(0.5);
    EXPECT_FLOAT_EQ(bot->botAgent->speed(), 2.5f);
}

TEST_F(AIBotTest, ABotAtItsTargetStandsThereUntilTheNextCheckpoint) {
    // The first target is 3 m away, about 0.6 s of running. The second point is there to show that
    // arriving alone does not send the bot on.
    AIBot* bot = Bot({0, 0, -3}, {{0, 0, 0}, {0, 0, 10}});
    Seconds(2);
    EXPECT_TRUE(In<BotIdleState>(bot));
    // The goal stays MoveToTarget while the state machine is idle: standing is how the bot waits
    // for its next target, not a change of plan.
    EXPECT_EQ(bot->BotAIState, BotAIState::MoveToTarget);
    EXPECT_FALSE(bot->botAgent->hasPath());
    const Vector3 at = bot->transform()->position();
    Seconds(3);
    EXPECT_LT(Vector3::Distance(bot->transform()->position(), at), 0.05f);
    const float foot = AnimatorOf(bot)->GetFloat("Foot");
    // Foot picks the idle pose, and a fraction would be a mix of two poses.
    EXPECT_EQ(foot, std::floor(foot)) << "a whole idle pose";
}

TEST_F(AIBotTest, CheckpointBoxesAdvanceOrReturnTheBot) {
    // Eight checkpoints with the player at number 4, which the rows below are measured against.
    Map(8, 4);
    // botAt is the checkpoint the bot was requested for and entered the box it touches. Entering 5
    // from 4 leads to target 6, while entering 3 from 5 changes nothing. The target is -1 where
    // the bot is returned, as it is not looked at then.
    struct Case {
        int botAt, entered;
        bool returned;
        int target;
    } cases[] = {
        {5, 6, true, -1},  // two ahead of the player: back to the pool
        {4, 5, false, 6},  // on towards target 6
        {5, 3, false, 5},  // an older box: the target stays
        {7, 7, true, -1},  // the last checkpoint
    };
    for (const Case& c : cases) {
        std::vector<Vector3> route;
        for (int i = 0; i < 8; ++i) route.push_back({-10.0f + 2.5f * i, 0, 0});
        AIBot* bot = Bot({0, 0, -5}, route, c.botAt);
        // Smoke from earlier rows can still be active, so the row compares the growth and not the
        // total.
        const size_t smokes = pools->activeObjects["SmokeBot"].size();
        bot->IncreaseTargetMove(c.entered);
        EXPECT_EQ(!bot->gameObject()->activeSelf(), c.returned) << c.entered;
        EXPECT_EQ(pools->activeObjects["SmokeBot"].size(), smokes + (c.returned ? 1 : 0)) << c.entered;
        if (!c.returned) {
            EXPECT_EQ(bot->targetRandom.get(), routeObjects[c.target].get()) << c.entered;
            // A bot that stayed in play is handed back here, so that every row starts with a fresh
            // request.
            pools->ReturnToPool("AIBot", bot->gameObject());
        }
    }
}

TEST_F(AIBotTest, AJumpTakesPointEightSecondsAndTheBotGoesOnFromTheFarSide) {
    GapLink();
    AIBot* bot = Bot({0, kDeckY, 24}, {{0, kDeckY, 34}});
    const double t = CrossingTime(bot);
    // The tolerance of two and a half frames, about 0.04 s, covers start and landing being noticed
    // on frame steps.
    EXPECT_NEAR(t, 0.8, 2.5 / 60) << "a jump";
    EXPECT_TRUE(bot->botAgent->isActiveAndEnabled());
    EXPECT_TRUE(bot->botAgent->isOnNavMesh());
    EXPECT_GT(bot->transform()->position().z, 30.5f);
    // At most 3.5 m remain from z = 30.5 to 34, and 1.5 s at 5 m/s would cover 7.5 m. A bot thrown
    // back to the near side would fail the checks below.
    Seconds(1.5);
    EXPECT_FALSE(bot->onNavMeshLink);
    EXPECT_GT(bot->transform()->position().z, 32.5f) << "it goes on instead of snapping back";
    EXPECT_NEAR(bot->transform()->position().y, kDeckY, 0.1f);
    EXPECT_LT(Vector3::Distance(bot->transform()->position(), {0, kDeckY, 34}), 0.5f);
}

TEST_F(AIBotTest, TheSameLinkInALadderVolumeIsAClimbOfThreeTimesTheJump) {
    GapLink();
    LadderVolume();
    AIBot* bot = Bot({0, kDeckY, 24}, {{0, kDeckY, 34}});
    bool ladderShown = false;
    bot->OnStartJump.AddListener([&] {});
    double started = -1, landed = -1;
    bot->OnStartJump.AddListener([&] { started = Time::timeAsDouble(); });
    bot->OnLand.AddListener([&] { landed = Time::timeAsDouble(); });
    // Sampled during the crossing, since the ladder animation ends with it. The flag keeps the
    // last sample taken in the ladder state.
    Until([&] {
        if (bot->onNavMeshLink && In<BotLadderState>(bot))
            ladderShown = AnimatorOf(bot)->GetBool("Ladder") && AnimatorOf(bot)->GetFloat("MultiplierLadder") == 1;
        return landed >= 0;
    }, 900);
    // Three times the 0.8 s of the jump, with the same tolerance.
    EXPECT_NEAR(landed - started, 2.4, 2.5 / 60);
    EXPECT_TRUE(ladderShown);
}

TEST_F(AIBotTest, ABotNearerTheEndPointCrossesTheReversedPath) {
    GapLink();
    // Starts beyond the gap and runs towards smaller z, so the link is entered at its end point.
    AIBot* bot = Bot({0, kDeckY, 33}, {{0, kDeckY, 23}});
    float highestZ = 0, highest = -1;
    double landed = -1;
    bot->OnLand.AddListener([&] { landed = 1; });
    Until([&] {
        // Remembers the highest point seen on the link and where it was. A bot sliding straight
        // across would stay near deck height and miss the arc.
        if (bot->onNavMeshLink && bot->transform()->position().y > highest) {
            highest = bot->transform()->position().y;
            highestZ = bot->transform()->position().z;
        }
        return landed > 0;
    }, 900);
    EXPECT_GT(highest, kDeckY + 0.6f) << "along the arc";
    EXPECT_NEAR(highestZ, 29.5f, 1.0f);
    Seconds(2);
    EXPECT_LT(Vector3::Distance(bot->transform()->position(), {0, kDeckY, 23}), 0.5f);
}

TEST_F(AIBotTest, ALinkWithoutAPathShapeIsCrossedByTheAgent) {
    // The false leaves out the path shape. The 10 m take about 2 s at running speed, so 5 s leave
    // room for the agent's own crossing.
    GapLink(false);
    AIBot* bot = Bot({0, kDeckY, 24}, {{0, kDeckY, 34}});
    Seconds(5);
    EXPECT_LT(Vector3::Distance(bot->transform()->position(), {0, kDeckY, 34}), 0.5f);
    EXPECT_FALSE(bot->onNavMeshLink);
}

TEST_F(AIBotTest, ADeadBotPlaysDieOnceAndVanishesTwoSecondsLater) {
    AIBot* bot = Bot({0, 0, 0}, {{0, 0, 10}});
    int dies = 0;
    auto* animator = AnimatorOf(bot);
    Frames(1);
    bot->SetBotDie();
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        if (In<BotDieState>(bot) && animator->GetBool("Run") == false) dies = 1;
    }
    // The second kill comes one second in and must not start the delay again: the bot is still
    // there at 1.95 s and gone at 2.05 s, counted from the first.
    bot->SetBotDie();  // killed again in between
    Seconds(0.95);
    EXPECT_TRUE(bot->gameObject()->activeSelf());
    Seconds(0.1);
    EXPECT_FALSE(bot->gameObject()->activeSelf());
    EXPECT_EQ(dies, 1);
    EXPECT_EQ(pools->activeObjects["SmokeBot"].size(), 1u);
}

TEST_F(AIBotTest, AReturnOrANewRequestCancelsAPendingReturn) {
    AIBot* bot = Bot({0, 0, 0}, {{0, 0, 10}});
    bot->SetBotDie();
    Seconds(1);
    // Brings the bot back one second before its delayed return is due.
    bot->ReturnBot();  // a return box
    AIBot* again = Bot({0, 0, 0}, {{0, 0, 10}});
    ASSERT_EQ(again, bot);
    // Runs to three seconds after the death, past the moment when the old return was due. As the
    // pool gave out the same object, a return left pending would switch off the new runner.
    Seconds(2);
    EXPECT_TRUE(bot->gameObject()->activeSelf());
    // The flags of the former life must be cleared by the new request.
    EXPECT_FALSE(bot->isDie);
    EXPECT_FALSE(bot->isOnLadder);
    EXPECT_FALSE(bot->isMoveDie);
}

TEST_F(AIBotTest, EachRequestGivesAFreshSkinAndFreshTimings) {
    for (int i = 0; i < 3; ++i) {
        content().Write("resources/BotSkins/S" + std::to_string(i) + ".json",
                        R"({"gameObject": {"name": "Skin)" + std::to_string(i) + R"(", "components": [{"type": "SkinBaseBot"}]}})");
        content().Write("resources/SkinCharacterData/Skin" + std::to_string(i) + ".json",
                        R"({"asset": "SkinCharacterData", "data": {"NameSkin": "S)" + std::to_string(i) +
                            R"(", "SkinBaseBot": {"resource": "BotSkins/S)" + std::to_string(i) + R"("}}})");
    }
    // Created after the skin files are written, so they can be found whenever the manager looks
    // for them.
    GameObject::Create("Manager")->AddComponent<ManagerGame>();
    std::set<std::string> skins;
    std::set<float> standStill;
    // If the three skins are equally likely, twenty draws miss one of them with a chance of about
    // 3 * (2/3)^20, or 0.0009.
    for (int i = 0; i < 20; ++i) {
        AIBot* bot = Bot({0, 0, 0}, {{0, 0, 10}});
        Frames(1);  // the old skin goes at the end of the frame
        Transform* parent = bot->Controller->parentSkin.get();
        // Two children would mean that the skin of the previous request was left on the reused
        // bot.
        ASSERT_EQ(parent->childCount(), 1) << i;
        skins.insert(parent->GetChild(0)->gameObject()->name());
        EXPECT_GE(bot->timeRandomStandStill, 2);
        EXPECT_LE(bot->timeRandomStandStill, 4);
        EXPECT_GE(bot->timeRandomMoveRandom, 5);
        EXPECT_LE(bot->timeRandomMoveRandom, 7);
        // The set drops equal values, so its size tells how many different timings were drawn. A
        // timing kept across requests would leave it at 1.
        standStill.insert(bot->timeRandomStandStill);
        pools->ReturnToPool("AIBot", bot->gameObject());
    }
    EXPECT_EQ(skins.size(), 3u);
    EXPECT_GT(standStill.size(), 15u);
}

TEST(SplineLinkTest, CurvesAndPolylinesOverTheirParameter) {
    // At t = 0.5 the two inner points are (0, 1, 1) and (0, 1, 4), and halfway between them lies
    // (0, 1, 2.5).
    const Vector3 s{0, 0, 0}, m{0, 2, 2}, e{0, 0, 6};
    // Bezier: lerp(lerp(s, m, t), lerp(m, e, t), t).
    EXPECT_EQ(SplineLink::CalculatePosition(0.5f, s, e, m), Vector3(0, 1, 2.5f));
    // A parameter outside 0 to 1 is clamped to the nearer end and does not run on past the curve.
    EXPECT_EQ(SplineLink::CalculatePosition(-1, s, e, m), s);
    EXPECT_EQ(SplineLink::CalculatePosition(2, s, e, m), e);
    // Polyline at constant speed: legs of sqrt(8) and sqrt(20).
    const float a = std::sqrt(8.0f), b = std::sqrt(20.0f), split = a / (a + b);
    const struct {
        float t;
        Vector3 expected;
    } cases[] = {{0, s}, {split * 0.5f, Vector3::Lerp(s, m, 0.5f)}, {split, m},
                 {split + (1 - split) * 0.5f, Vector3::Lerp(m, e, 0.5f)}, {1, e}, {1.5f, e}};
    for (const auto& c : cases) {
        const Vector3 p = SplineLink::Polyline(c.t, s, m, e, e);
        EXPECT_LT(Vector3::Distance(p, c.expected), 1e-4f) << c.t;
    }
    // Zero-length legs do not divide by zero.
    EXPECT_EQ(SplineLink::Polyline(0.5f, s, s, s, s), s);
    // With an empty first leg the whole range falls to the second, so t = 0.5 is its midpoint, (0,
    // 0, 3).
    EXPECT_EQ(SplineLink::Polyline(0.5f, s, s, e, e), Vector3::Lerp(s, e, 0.5f));
}

TEST(SplineLinkTest, CustomEndsReplaceOneMarker) {
    test::TempDir dir;
    Runtime rt;
    GameObject* go = GameObject::Create("Link");
    auto* spline = go->AddComponent<SplineLink>();
    auto mark = [&](const char* n, Vector3 p) {
        GameObject* m = GameObject::Create(n, go->transform());
        m->transform()->SetPosition(p);
        return m->transform();
    };
    spline->start = mark("S", {0, 0, 0});
    spline->middle = mark("M", {0, 2, 2});
    spline->end = mark("E", {0, 0, 4});
    // A given point replaces the marker for this call, so the path starts or ends exactly there.
    EXPECT_EQ(spline->CalculatePositionCustomStart(0, {1, 0, 0}), Vector3(1, 0, 0));
    EXPECT_EQ(spline->CalculatePositionCustomEnd(1, {0, 0, 8}), Vector3(0, 0, 8));
    // The markers are unchanged by the calls above: (0, 1, 1) and (0, 1, 3) average to (0, 1, 2).
    EXPECT_EQ(spline->CalculatePosition(0.5f), Vector3(0, 1, 2));
    spline->isCurve = false;
    // Both legs are sqrt(8) long, so the split is 0.5 and the path is just at the middle marker.
    EXPECT_EQ(spline->CalculatePosition(0.5f), Vector3(0, 2, 2));
    // The polyline's split still comes from the end marker: the middle is reached at t = 0.5.
    EXPECT_EQ(spline->CalculatePositionCustomEnd(0.5f, {0, 0, 20}), Vector3(0, 2, 2));
    // Moves the markers themselves, in world space, unlike the custom ends above.
    spline->SetPoints({1, 1, 1}, {2, 2, 2}, {3, 3, 3});
    EXPECT_EQ(spline->middle->position(), Vector3(2, 2, 2));
    rt.Shutdown();
}

}  // namespace
}  // namespace vorn
