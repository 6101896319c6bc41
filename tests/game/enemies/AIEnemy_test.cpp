// Monsters on a small course: patrol speeds and the shuffle bag, arrival and the 3 s wait, the
// chase on a complete path only, the attack distance, the shield, one defeat reason per kill,
// a dead monster that cannot kill and vanishes off screen, and the missing "Attack" state.
#include "game/enemies/AIEnemy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/enemies/ControllerEnemy.h"
#include "game/enemies/StateMachineEnemy.h"
#include "tests/game/enemies/EnemyCourse.h"

namespace vorn {
namespace {

// Puts one monster on the course and follows its decisions through the EnemyAIState value, the
// class of its current state and its agent's speed and path. Enemy assembles the monster from its
// parts and enables it last, because enabling already draws the first patrol point. Some tests
// then let frames run, while others set the state and call MonsterChase once, so that a distance
// is judged before anything moves. The controller below gives the animator its states: Attack and
// Die can start from any state, and Attack falls back to Idle when its 1.2 s clip ends.
constexpr const char* kController = R"({"asset": "AnimatorController", "data": {
  "parameters": [{"name": "Idle", "defaultBool": true}, {"name": "Walk"}, {"name": "Run"},
                 {"name": "Attack", "type": "Trigger"}, {"name": "Die", "type": "Trigger"},
                 {"name": "Sleep", "type": "Trigger"}],
  "defaultState": "Idle",
  "states": [{"name": "Idle"}, {"name": "Walk"}, {"name": "Run"},
             {"name": "Attack", "length": 1.2, "loop": false}, {"name": "Die", "length": 1, "loop": false}],
  "transitions": [{"from": "AnyState", "to": "Attack", "conditions": [{"parameter": "Attack"}]},
                  {"from": "AnyState", "to": "Die", "conditions": [{"parameter": "Die"}]},
                  {"from": "Attack", "to": "Idle", "hasExitTime": true, "exitTime": 1}]}})";

class AIEnemyTest : public test::CourseTest {
protected:
    void SetUp() override {
        // Written before any monster is built, since Enemy loads it by the path "Anim/TestEnemy".
        content().Write("resources/Anim/TestEnemy.json", kController);
        BuildCourse();
    }

    // A monster at `at`, built inactive and enabled once its fields are set.
    AIEnemy* Enemy(const Vector3& at, std::vector<Vector3> points = {}, EnemyAIState start = EnemyAIState::MoveToTarget,
                   const char* controller = "Anim/TestEnemy") {
        // The suffix and the trailing space are deliberate input: the last test expects nameEnemy
        // to come out as plain "Monster".
        GameObject* go = GameObject::Create("Monster(Clone) ");
        go->SetActive(false);
        go->transform()->SetPosition(at);
        auto* agent = go->AddComponent<NavMeshAgent>();
        // At 100 m/s² the agent reaches the chase speed of 8 in under a tenth of a second, so
        // speeding up hardly affects the timings.
        agent->SetAcceleration(100);
        agent->SetAngularSpeed(1000);
        go->AddComponent<CapsuleCollider>();
        GameObject* rig = GameObject::Create("Rig", go->transform());
        auto* animator = rig->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(Resources::Load<AnimatorController>(controller));
        auto* wrapper = rig->AddComponent<AnimatorEnemy>();
        wrapper->animator = animator;
        GameObject* cam = GameObject::Create("CameraAttack", go->transform());
        cam->SetActive(false);
        auto* body = go->AddComponent<ControllerEnemy>();
        body->enemyAnimator = wrapper;
        body->cameraAttack = cam;
        auto* ai = go->AddComponent<AIEnemy>();
        // The speed tests derive from this 4: patrol runs at 2 and the chase at 8.
        ai->speedEnemy = 4;
        ai->enemyStateStart = start;
        // Each point gets a yaw of 90, the heading the arrival test expects the waiting monster to
        // turn to.
        for (size_t i = 0; i < points.size(); ++i)
            ai->ListTargetMoveRandom.emplace_back(Point(("P" + std::to_string(i)).c_str(), points[i], 90)->transform());
        go->SetActive(true);
        return ai;
    }
    template <class S>
    static bool In(const AIEnemy* ai) {
        // The cast gives null for a different state and also when there is no current state, so
        // both count as false.
        return dynamic_cast<S*>(ai->CurrentState()) != nullptr;
    }
};

TEST_F(AIEnemyTest, PatrolsAtHalfItsSpeedAndChasesAtTwice) {
    AIEnemy* ai = Enemy({0, 0, -10}, {{10, 0, -10}, {-10, 0, -10}});
    Player({0, 0, 10});
    Frames(2);
    EXPECT_EQ(ai->EnemyAIState, EnemyAIState::MoveToTarget);
    EXPECT_FLOAT_EQ(ai->enemyAgent->speed(), 2);
    EXPECT_TRUE(In<EnemyWalkState>(ai));
    ai->SetChasePlayer(true);
    Frames(3);
    EXPECT_EQ(ai->EnemyAIState, EnemyAIState::Chase);
    EXPECT_FLOAT_EQ(ai->enemyAgent->speed(), 8);
    EXPECT_TRUE(In<EnemyRunState>(ai));
}

TEST_F(AIEnemyTest, EachCycleOfThePatrolVisitsEveryPointOnce) {
    AIEnemy* ai = Enemy({0, 0, 0}, {{5, 0, 0}, {-5, 0, 0}, {0, 0, 5}});
    std::vector<int> drawn{ai->numberMove};  // the enabling drew the first
    // 29 draws and the one made on enabling give 30, ten full cycles of three; the slices below
    // rely on that total being a multiple of three.
    for (int i = 0; i < 29; ++i) {
        ai->RandomPosEnemy();
        drawn.push_back(ai->numberMove);
    }
    for (size_t c = 0; c < drawn.size(); c += 3) {
        // Three draws fill the whole set only when none repeats, so comparing sets checks each
        // cycle whatever its order.
        const std::set<int> cycle(drawn.begin() + c, drawn.begin() + c + 3);
        EXPECT_EQ(cycle, (std::set<int>{0, 1, 2})) << "cycle " << c / 3;
    }
}

TEST_F(AIEnemyTest, ArrivesWaitsThreeSecondsTurningToThePointThenWalksOn) {
    AIEnemy* ai = Enemy({0, 0, 0}, {{0.3f, 0, 0}, {10, 0, 0}});
    // Replaces the random first draw. The index, the position and the remaining bag must agree:
    // the monster is bound for point 0, and only index 1 is left to draw next.
    ai->numberMove = 0;
    ai->posRandom = ai->ListTargetMoveRandom[0]->position();  // 0.3 m away: arrived
    ai->remainingIndices = {1};
    Seconds(2.9);
    EXPECT_TRUE(In<EnemyIdleState>(ai));
    EXPECT_EQ(ai->posRandom, ai->ListTargetMoveRandom[0]->position());
    EXPECT_NEAR(ai->transform()->eulerAngles().y, 90, 1) << "turned to the point's heading";
    // Brings the total from 2.9 to 3.1 s, so the change of point is pinned to the 3 s wait.
    Seconds(0.2);
    EXPECT_EQ(ai->posRandom, ai->ListTargetMoveRandom[1]->position());
    Frames(2);
    EXPECT_TRUE(In<EnemyWalkState>(ai));
    EXPECT_EQ(ai->timeWaitMove, 0);
    EXPECT_TRUE(ai->enemyAgent->hasPath());
}

TEST_F(AIEnemyTest, ChasesOnlyWhenACompletePathReachesThePlayer) {
    struct Case {
        Vector3 player;
        // The first player stands on the same floor as the monster; the second is on the island at
        // x 40 to 50, which no link joins to the floor.
        EnemyAIState expected;
    } cases[] = {{{0, 0, 12}, EnemyAIState::Chase}, {{45, 0, 0}, EnemyAIState::MoveToTarget}};
    for (const Case& c : cases) {
        AIEnemy* ai = Enemy({0, 0, -12}, {{5, 0, -12}});
        MovementPlayer* mp = Player(c.player);
        ai->SetChasePlayer(true);
        Frames(3);
        EXPECT_EQ(ai->EnemyAIState, c.expected) << c.player.x;
        // Both objects go at once, so the next case does not start with the previous monster or
        // player still in the scene.
        Object::DestroyImmediate(ai->gameObject());
        Object::DestroyImmediate(mp->gameObject());
    }
}

TEST_F(AIEnemyTest, AttacksWithinItsDistanceAndNotAtIt) {
    // The limit is exclusive: 2.4 m attacks, while exactly 2.5 m keeps chasing.
    for (const auto& [distance, attacks] : {std::pair{2.4f, true}, std::pair{2.5f, false}}) {
        AIEnemy* ai = Enemy({0, 0, 0});
        MovementPlayer* mp = Player({distance, 0, 0});
        ai->SetStateEnemy(EnemyAIState::Chase);
        // Called directly with no frame in between, so the monster has not moved and the distance
        // is the one given.
        ai->MonsterChase(ai->PosChasePlayer());
        EXPECT_EQ(ai->EnemyAIState == EnemyAIState::Attack, attacks) << distance;
        Object::DestroyImmediate(ai->gameObject());
        Object::DestroyImmediate(mp->gameObject());
    }
}

TEST_F(AIEnemyTest, TheShieldTurnsAChaseBackUnlessThePlayerIsWithinReach) {
    // At 6 m the shield sends the monster back to its patrol; at 2 m it attacks all the same,
    // because reach is decided ahead of the shield.
    for (const auto& [distance, expected] :
         {std::pair{6.0f, EnemyAIState::MoveToTarget}, std::pair{2.0f, EnemyAIState::Attack}}) {
        AIEnemy* ai = Enemy({0, 0, 0});
        MovementPlayer* mp = Player({distance, 0, 0});
        PlayerController()->ActiveShield(true);
        ai->SetStateEnemy(EnemyAIState::Chase);
        ai->MonsterChase(ai->PosChasePlayer());
        EXPECT_EQ(ai->EnemyAIState, expected) << distance;
        Object::DestroyImmediate(ai->gameObject());
        Object::DestroyImmediate(mp->gameObject());
    }
}

TEST_F(AIEnemyTest, AStandingEnemyNeverChases) {
    AIEnemy* ai = Enemy({0, 0, 0}, {{5, 0, 0}}, EnemyAIState::StandStill);
    Player({0, 0, 6});
    // The player is 6 m away on open floor, so a path exists; only the start state holds this
    // monster back.
    ai->SetChasePlayer(true);
    Seconds(1);
    EXPECT_EQ(ai->EnemyAIState, EnemyAIState::StandStill);
    EXPECT_FALSE(ai->enemyAgent->hasPath());
}

TEST_F(AIEnemyTest, AKillLogsOneDefeatReasonAndTheMonsterPatrolsAgain) {
    // Stored index 4 is reported as checkpoint 5, counted from one, which with numberEnemy 3 gives
    // "enemy_3_cp_5".
    Map(6, 4);
    AIEnemy* ai = Enemy({0, 0, 0}, {{8, 0, 8}});
    ai->numberEnemy = 3;
    MovementPlayer* mp = Player({0, 0, 5});
    ai->SetChasePlayer(true);
    // Stops at the frame of the death, so the close-up is checked before the attack ends and
    // switches it off.
    ASSERT_TRUE(Until([&] { return mp->IsPlayerDie(); }, 600));
    EXPECT_TRUE(ai->Controller->cameraAttack->activeSelf()) << "the close-up shows the kill";
    Seconds(3);
    EXPECT_EQ(DefeatReasons(), (std::vector<std::string>{"enemy_3_cp_5"}));
    EXPECT_FALSE(ai->canChase);
    EXPECT_FALSE(ai->canAttack);
    EXPECT_EQ(ai->EnemyAIState, EnemyAIState::MoveToTarget);
    EXPECT_FALSE(ai->Controller->cameraAttack->activeSelf());
}

TEST_F(AIEnemyTest, AMonsterKilledMidAttackDoesNotKill) {
    AIEnemy* ai = Enemy({0, 0, 0});
    MovementPlayer* mp = Player({1, 0, 0});
    ai->SetStateEnemy(EnemyAIState::Chase);
    // Waits for the attack to have begun but not yet landed; the monster has to die inside that
    // gap.
    ASSERT_TRUE(Until([&] { return ai->canAttack; }, 60));
    ai->Controller->MonsterDie();
    // Longer than the 1.2 s attack clip, so a kill still pending would have shown by now.
    Seconds(2);
    EXPECT_FALSE(mp->IsPlayerDie());
    EXPECT_FALSE(ai->Controller->cameraAttack->activeSelf());
    EXPECT_EQ(ai->EnemyAIState, EnemyAIState::Die);
    EXPECT_FALSE(ai->Controller->colliderMonster->enabled());
}

TEST_F(AIEnemyTest, ADeadMonsterStaysWhileSeenAndVanishesOffScreen) {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->AddComponent<Camera>();
    // From z -10 with no rotation the camera looks along +z at the cube at the origin; the half
    // turn further down puts the cube behind it.
    camGo->transform()->SetPosition({0, 2, -10});
    AIEnemy* ai = Enemy({0, 0, 0});
    GameObject* mesh = CreatePrimitive(PrimitiveType::Cube, ai->transform());
    // This renderer is what ties the monster to being on or off screen, so it must be set before
    // the monster dies.
    ai->Controller->skinnedMeshRenderer = mesh->GetComponent<Renderer>();
    ai->Controller->MonsterDie();
    Seconds(1);
    EXPECT_TRUE(ai->gameObject()->activeSelf());
    EXPECT_TRUE(In<EnemyDieState>(ai));
    camGo->transform()->SetEulerAngles({0, 180, 0});
    Frames(3);
    EXPECT_FALSE(ai->gameObject()->activeSelf());
    // Enabled again it starts over.
    ai->gameObject()->SetActive(true);
    // Being enabled again undoes the death: the state returns to the start state and the collider
    // that dying switched off is on again.
    EXPECT_EQ(ai->EnemyAIState, EnemyAIState::MoveToTarget);
    EXPECT_TRUE(ai->Controller->colliderMonster->enabled());
}

TEST_F(AIEnemyTest, AControllerWithoutAnAttackStateIsReportedByName) {
    content().Write("resources/Anim/NoAttack.json",
                    R"({"asset": "AnimatorController", "data": {"states": [{"name": "Idle"}]}})");
    std::vector<std::string> errors;
    // Added before the monster is built, because the error is logged while it is being set up.
    const int sink = Log::AddSink([&](LogLevel l, std::string_view t) {
        if (l == LogLevel::Error) errors.emplace_back(t);
    });
    AIEnemy* ai = Enemy({0, 0, 0}, {}, EnemyAIState::MoveToTarget, "Anim/NoAttack");
    // Removed before the first ASSERT, which can leave the test early; the sink refers to the
    // local vector and must not outlive it.
    Log::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("NoAttack"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"Attack\""), std::string::npos) << errors[0];
    EXPECT_EQ(ai->Controller->nameEnemy, "Monster");
}

}  // namespace
}  // namespace vorn
