// Rolling balls: the spawn interval, the catch rule (one ball per volume at a time, 2 s later),
// a reused ball starting at rest, and a stale catch that must not take a ball handed out again.
#include "game/enemies/FireBallControl.h"

#include <gtest/gtest.h>

#include "tests/game/enemies/EnemyCourse.h"

namespace vorn {
namespace {

// Every ball in these tests comes from one pool filled with the template built in SetUp, so a
// returned ball can come back as the same object.
class FireBallTest : public test::CourseTest {
protected:
    void SetUp() override {
        GameObject* ball = Template("FireBall");
        ball->SetTag("FireBall");
        ball->AddComponent<SphereCollider>();
        // Without gravity a spawned ball keeps its height, which lets the first test compare y
        // with the spawn point's 3.
        ball->AddComponent<Rigidbody>()->SetUseGravity(false);
        ball->AddComponent<BallRolling>();
        pools = Pools({{"FireBall", ball}});
    }
    FireBallControl* Spawner(float interval) {
        GameObject* go = GameObject::Create("Spawner");
        // The object stays inactive while its fields are filled, so the spawner is activated with
        // its interval and spawn point already set.
        go->SetActive(false);
        auto* s = go->AddComponent<FireBallControl>();
        s->timeSpawnBetween = interval;
        s->posSpawnFireball = Point("Spawn", {0, 3, 0})->transform();
        go->SetActive(true);
        return s;
    }
    BallRolling* Ball(const Vector3& at) {
        return pools->GetFromPool("FireBall", at, Quaternion::identity)->GetComponent<BallRolling>();
    }
    PoolManager* pools = nullptr;
};

TEST_F(FireBallTest, TheFirstBallComesAfterOneIntervalThenOneEveryInterval) {
    FireBallControl* s = Spawner(3);
    const struct {
        // Times are counted from the start, 0.1 s either side of the spawns due at 3 and 6 s; the
        // loop advances only by the difference to the last mark.
        double at;
        size_t balls;
    } marks[] = {{2.9, 0}, {3.1, 1}, {5.9, 1}, {6.1, 2}, {9.1, 3}};
    double now = 0;
    for (const auto& m : marks) {
        Seconds(m.at - now);
        now = m.at;
        EXPECT_EQ(s->listFireBall.size(), m.balls) << m.at;
    }
    EXPECT_NEAR(s->listFireBall.front()->transform()->position().y, 3, 1e-3f);  // weightless here
    s->gameObject()->SetActive(false);
    s->gameObject()->SetActive(true);
    // 4 s is longer than the 3 s interval, so a spawner that had started again would have added a
    // fourth ball.
    Seconds(4);
    EXPECT_EQ(s->listFireBall.size(), 3u) << "deactivating ends the spawning for good";
}

TEST_F(FireBallTest, AVolumeCatchesOneBallAtATimeTwoSecondsAfterItEntered) {
    auto* box = GameObject::Create("Catch")->AddComponent<BoxHinderBall>();
    BallRolling* first = Ball({0, 0, 0});
    BallRolling* second = Ball({5, 0, 0});
    // The callback is called directly, so the result doesn't depend on where the volume and the
    // balls are.
    box->OnTriggerEnter(first->GetComponent<Collider>());
    Seconds(1);
    box->OnTriggerEnter(second->GetComponent<Collider>());
    // The first ball is now at 1.9 s, just short of its catch; the next step takes it to 2.1 s.
    Seconds(0.9);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    Seconds(0.2);
    EXPECT_FALSE(first->gameObject()->activeSelf());
    EXPECT_FALSE(box->canCollider);
    // The second ball entered at 1 s and would have gone at 3 s; the clock now stands at 5.1 s.
    Seconds(3);
    EXPECT_TRUE(second->gameObject()->activeSelf()) << "it came while the volume was busy";
}

TEST_F(FireBallTest, AReusedBallStartsAtRest) {
    BallRolling* ball = Ball({0, 0, 0});
    ball->rb->SetVelocity({3, 0, 4});
    ball->rb->SetAngularVelocity({0, 5, 0});
    Frames(2);
    pools->ReturnToPool("FireBall", ball->gameObject());
    BallRolling* again = Ball({0, 2, 0});
    // The same pointer proves the reuse; a new ball would be at rest anyway.
    ASSERT_EQ(again, ball);
    EXPECT_EQ(again->rb->velocity(), Vector3::zero);
    EXPECT_EQ(again->rb->angularVelocity(), Vector3::zero);
}

TEST_F(FireBallTest, ACatchDoesNotTakeABallHandedOutAgainMeanwhile) {
    auto* box = GameObject::Create("Catch")->AddComponent<BoxHinderBall>();
    BallRolling* ball = Ball({0, 0, 0});
    box->OnTriggerEnter(ball->GetComponent<Collider>());
    Seconds(0.5);
    pools->ReturnToPool("FireBall", ball->gameObject());  // another volume took it
    ASSERT_EQ(Ball({0, 3, 0}), ball);
    // This is 2.5 s after the entry, so the pending catch has come due while the ball is in use
    // again.
    Seconds(2);
    EXPECT_TRUE(ball->gameObject()->activeSelf());
}

}  // namespace
}  // namespace vorn
