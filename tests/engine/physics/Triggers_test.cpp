// Trigger and collision messages: which pairs report, enter/stay/exit counts, and what
// activation, deactivation and layer rules do to them.
#include <functional>
#include <map>
#include <string>

#include "PhysicsFixture.h"

namespace vorn::test {
namespace {

class TriggerTest : public PhysicsTest {};

// The kinds differ in what drives them. The two static kinds get no Body call and are moved
// through their transform alone, which is why the cases expect silence from them.
enum class Mover { Controller, KinematicBody, KinematicTriggerBody, StaticCollider, StaticTrigger };

// One kind of pair and what it must report. The expectations hold for both objects, as each
// carries a recorder.
struct TriggerCase {
    const char* name;
    Mover mover;
    bool zoneIsTrigger;
    int enters;  // on each side
    bool stays, exits;
};

// The mover crosses a 2 m zone at the origin along x, one step per tick.
TEST_F(TriggerTest, EnterStayExitPerPairKind) {
    // A pair reports when one side is a trigger and one side is a controller or has a body, and it
    // does not matter whether the trigger is the side with the body. The last three cases have no
    // body at all and expect nothing.
    const std::vector<TriggerCase> cases = {
        {"controller vs static trigger", Mover::Controller, true, 1, true, true},
        {"kinematic body vs static trigger", Mover::KinematicBody, true, 1, true, true},
        {"kinematic body's trigger vs static collider", Mover::KinematicTriggerBody, false, 1, true, true},
        {"static collider vs static trigger", Mover::StaticCollider, true, 0, false, false},
        {"static trigger vs static trigger", Mover::StaticTrigger, true, 0, false, false},
        {"static trigger vs static collider, trigger moving", Mover::StaticTrigger, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its scene under its own Runtime, declared before the pointers into that
        // scene, and sets the fixed step again.
        Runtime rt;
        Time::SetFixedDeltaTime(kStep);
        GameObject* zone = Box("Zone", {0, 1, 0}, {2, 2, 2}, c.zoneIsTrigger);
        auto* zoneRec = zone->AddComponent<Recorder>();
        GameObject* mover = nullptr;
        CharacterController* cc = nullptr;
        switch (c.mover) {
            case Mover::Controller:
                cc = Controller({-3, 0.1f, 0}, "Mover");
                mover = cc->gameObject();
                break;
            case Mover::KinematicBody:
                mover = Box("Mover", {-3, 1, 0}, {0.5f, 0.5f, 0.5f});
                Body(mover, true);
                break;
            case Mover::KinematicTriggerBody:
                mover = Box("Mover", {-3, 1, 0}, {0.5f, 0.5f, 0.5f}, true);
                Body(mover, true);
                break;
            case Mover::StaticCollider:
                mover = Box("Mover", {-3, 1, 0}, {0.5f, 0.5f, 0.5f});
                break;
            case Mover::StaticTrigger:
                mover = Box("Mover", {-3, 1, 0}, {0.5f, 0.5f, 0.5f}, true);
                break;
        }
        auto* moverRec = mover->AddComponent<Recorder>();
        // 60 ticks of 0.1 m take the mover from x = -3 to x = 3, right through a zone that ends at
        // -1 and 1, so both Enter and Exit fall within the run.
        const int ticks = 60;
        for (int i = 0; i < ticks; ++i) {
            // Only the controller is moved by Move; the other kinds are shifted through their
            // transform.
            if (cc)
                cc->Move({0.1f, 0, 0});
            else
                mover->transform()->Translate({0.1f, 0, 0}, Space::World);
            Steps(1);
        }
        EXPECT_EQ(zoneRec->Count("enter:Mover"), c.enters);
        EXPECT_EQ(moverRec->Count("enter:Zone"), c.enters);
        EXPECT_EQ(zoneRec->Count("exit:Mover"), c.exits ? 1 : 0);
        EXPECT_EQ(moverRec->Count("exit:Zone"), c.exits ? 1 : 0);
        if (c.stays) {
            // Inside for roughly (2 + mover size) / 0.1 steps; one Stay per step after Enter.
            EXPECT_GT(zoneRec->Count("stay:Mover"), 15);
            EXPECT_EQ(zoneRec->Count("stay:Mover"), moverRec->Count("stay:Zone"));
        } else {
            // The whole log must be empty, which also catches messages the counts above do not ask
            // for.
            EXPECT_TRUE(zoneRec->order.empty());
            EXPECT_TRUE(moverRec->order.empty());
        }
        // The c in front marks collision messages, as in the floor test below. A pair with a
        // trigger must not raise one.
        EXPECT_TRUE(zoneRec->Count("center:Mover") == 0);
    }
}

TEST_F(TriggerTest, StayRunsOncePerPhysicsStepNotPerFrame) {
    GameObject* zone = Box("Zone", {0, 1, 0}, {2, 2, 2}, true);
    auto* rec = zone->AddComponent<Recorder>();
    GameObject* mover = Box("Mover", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    Body(mover, true);
    // Steps are measured as a difference, so those taken before this point do not count.
    const long before = PhysicsWorld::Current().stepCount();
    Frames(30, 1.0 / 30);  // 1 s: 66 steps of 0.015
    const long steps = PhysicsWorld::Current().stepCount() - before;
    // One step fewer than the 66 is allowed for, as the sum of 30 frame times may round to just
    // under a step boundary.
    EXPECT_GE(steps, 65);
    EXPECT_EQ(rec->Count("enter:Mover"), 1);
    // The first step brings Enter in place of Stay, hence one less than the number of steps.
    EXPECT_EQ(rec->Count("stay:Mover"), steps - 1);
}

TEST_F(TriggerTest, MessagesGoToTheBodyObject) {
    GameObject* zone = Box("Zone", {0, 1, 0}, {2, 2, 2}, true);
    GameObject* root = GameObject::Create("Root");
    root->transform()->SetPosition({0, 1, 0});
    Body(root, true);
    auto* rootRec = root->AddComponent<Recorder>();
    GameObject* child = Box("Hand", {0, 1, 0}, {0.2f, 0.2f, 0.2f});
    // The collider now sits under an object with a body and has none of its own, so the pair
    // counts as Root's.
    child->transform()->SetParent(root->transform());
    auto* childRec = child->AddComponent<Recorder>();
    auto* zoneRec = zone->AddComponent<Recorder>();
    Steps(2);
    // The body's object hears of the zone, and the recorder on the collider's own object stays
    // empty.
    EXPECT_EQ(rootRec->Count("enter:Zone"), 1);
    EXPECT_TRUE(childRec->order.empty());
    EXPECT_EQ(zoneRec->Count("enter:Hand"), 1);  // `other` is the collider itself
}

// Who a message reaches follows component changes between steps: scripts added to and
// removed from either side of a pair whose other side has none.
TEST_F(TriggerTest, MessagesFollowTheScriptsOfTheirTarget) {
    GameObject* zone = Box("Zone", {0, 1, 0}, {2, 2, 2}, true);
    GameObject* mover = Box("Mover", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    Body(mover, true);
    Steps(2);  // neither side has a script yet: the pair's messages go nowhere
    auto* first = zone->AddComponent<Recorder>();
    Steps(1);
    // The pair began before this script existed, so its Enter is already spent and the script
    // starts with a Stay.
    EXPECT_EQ(first->Count("stay:Mover"), 1);
    auto* second = zone->AddComponent<Recorder>();
    Steps(1);
    EXPECT_EQ(first->Count("stay:Mover"), 2);
    // The second script counts only from the step after it was added, while the first goes on
    // counting.
    EXPECT_EQ(second->Count("stay:Mover"), 1);
    Object::DestroyImmediate(first);
    Steps(1);
    // Removing one script must not cost the other its messages.
    EXPECT_EQ(second->Count("stay:Mover"), 2);
    Object::DestroyImmediate(second);
    // Now the receiver is on the mover and the zone has none, so the choice of target must follow
    // the change to the other side.
    auto* moverRec = mover->AddComponent<Recorder>();
    Steps(1);
    EXPECT_EQ(moverRec->Count("stay:Zone"), 1);
    Object::DestroyImmediate(moverRec);
    auto* again = zone->AddComponent<Recorder>();
    Steps(2);
    EXPECT_EQ(again->Count("stay:Mover"), 2);
    // Two entries in all, both Stay: a change of scripts does not make the pair enter again.
    EXPECT_EQ(again->order.size(), 2u);
}

TEST_F(TriggerTest, EveryScriptOfATargetGetsEachMessageHoweverMany) {
    for (int n : {1, 6, 7, 9}) {
        SCOPED_TRACE(n);
        Runtime rt;
        Time::SetFixedDeltaTime(kStep);
        GameObject* zone = Box("Zone", {0, 1, 0}, {2, 2, 2}, true);
        GameObject* mover = Box("Mover", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
        Body(mover, true);
        std::vector<Recorder*> recs;
        for (int k = 0; k < n; ++k) recs.push_back(zone->AddComponent<Recorder>());
        Steps(3);
        // Three steps of overlap give one Enter and two Stays, and every recorder must hold
        // exactly that, in that order, whatever n is.
        for (int k = 0; k < n; ++k) EXPECT_EQ(recs[k]->order, (std::vector<std::string>{"enter:Mover", "stay:Mover", "stay:Mover"}));
    }
}

TEST_F(TriggerTest, ActivationRules) {
    GameObject* zone = Box("Zone", {0, 1, 0}, {2, 2, 2}, true);
    auto* zoneRec = zone->AddComponent<Recorder>();
    CharacterController* cc = Controller({0, 0.1f, 0}, "Mover");
    Steps(3);
    ASSERT_EQ(zoneRec->Count("enter:Mover"), 1);

    // Deactivating inside: no Exit, then nothing while away.
    cc->gameObject()->SetActive(false);
    Steps(3);
    EXPECT_EQ(zoneRec->Count("exit:Mover"), 0);
    // Kept for later: the count must not grow while the mover is away, nor on the step that brings
    // the new Enter.
    const int stays = zoneRec->Count("stay:Mover");
    // Activated again while overlapping: Enter on the next step.
    cc->gameObject()->SetActive(true);
    // Activation alone sends nothing. The count rises to 2 only after the next step.
    EXPECT_EQ(zoneRec->Count("enter:Mover"), 1);
    Steps(1);
    EXPECT_EQ(zoneRec->Count("enter:Mover"), 2);
    // The step that reports Enter does not report Stay as well.
    EXPECT_EQ(zoneRec->Count("stay:Mover"), stays);

    // Disabling the trigger collider itself: no Exit; enabling: Enter.
    zone->GetComponent<BoxCollider>()->SetEnabled(false);
    Steps(2);
    EXPECT_EQ(zoneRec->Count("exit:Mover"), 0);
    zone->GetComponent<BoxCollider>()->SetEnabled(true);
    Steps(1);
    // The third Enter: the first contact, the reactivated mover, and now the trigger switched on
    // again.
    EXPECT_EQ(zoneRec->Count("enter:Mover"), 3);

    // Created while overlapping: Enter on the next step.
    GameObject* late = Box("Late", {0, 1, 0}, {1, 1, 1}, true);
    auto* lateRec = late->AddComponent<Recorder>();
    // Creating an overlapping trigger sends nothing by itself; the pair is found in the next step.
    EXPECT_EQ(lateRec->Count("enter:Mover"), 0);
    Steps(1);
    EXPECT_EQ(lateRec->Count("enter:Mover"), 1);

    // Destroyed inside: no Exit.
    Object::DestroyImmediate(late);
    Steps(1);
    EXPECT_EQ(zoneRec->Count("exit:Late"), 0);
}

// Deactivates its own object on Enter; must then get nothing else in that step.
class SelfDisabler : public Script {
public:
    // Counts Enter and Stay together, so a message of either kind after the first shows up as a
    // second call.
    int calls = 0;
    void OnTriggerEnter(Collider*) override {
        ++calls;
        gameObject()->SetActive(false);
    }
    void OnTriggerStay(Collider*) override { ++calls; }
};

TEST_F(TriggerTest, ObjectDeactivatedInACallbackGetsNoMoreMessagesThatStep) {
    GameObject* a = Box("A", {0, 1, 0}, {2, 2, 2}, true);
    // With a second trigger in the same place, the mover has two pairs in its first step. The
    // first Enter switches it off, and the other must not be delivered.
    Box("B", {0, 1, 0}, {2, 2, 2}, true);
    GameObject* mover = Box("Mover", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    Body(mover, true);
    auto* d = mover->AddComponent<SelfDisabler>();
    auto* aRec = a->AddComponent<Recorder>();
    Steps(1);
    EXPECT_EQ(d->calls, 1);  // Enter from A or B, then silence
    // Which pair comes first is left open, so A may hear of the mover once or not at all.
    EXPECT_LE(aRec->Count("enter:Mover"), 1);
    // The mover stays inactive, so later steps must not reach it either.
    Steps(2);
    EXPECT_EQ(d->calls, 1);
}

TEST_F(TriggerTest, IgnoredLayersRaiseNothing) {
    // The rule is set before the objects exist, so it holds from their first step. The zone is put
    // on layer 9 and the mover is left on its default.
    Physics::IgnoreLayerCollision(9, 0);
    GameObject* zone = Box("Zone", {0, 1, 0}, {2, 2, 2}, true, 9);
    auto* rec = zone->AddComponent<Recorder>();
    CharacterController* cc = Controller({0, 0.1f, 0}, "Mover");
    (void)cc;
    Steps(3);
    EXPECT_TRUE(rec->order.empty());
    Physics::IgnoreLayerCollision(9, 0, false);
    // Asked with the layers the other way round, as the rule has no direction.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 9));
    Steps(1);
    // The two overlapped all along, so lifting the rule makes the pair enter on the next step
    // without any movement.
    EXPECT_EQ(rec->Count("enter:Mover"), 1);
}

TEST_F(TriggerTest, BodyOnAFloorGetsCollisionEnterAndStayOnBothSides) {
    GameObject* floor = Floor();
    auto* floorRec = floor->AddComponent<Recorder>();
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({0, 1, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    Body(ball, false);
    auto* ballRec = ball->AddComponent<Recorder>();
    Steps(60);
    // A resting contact must stay one contact: if it broke and formed again, a second Enter would
    // be counted.
    EXPECT_EQ(ballRec->Count("center:Floor"), 1);
    EXPECT_EQ(floorRec->Count("center:Ball"), 1);
    EXPECT_GT(ballRec->Count("cstay:Floor"), 10);
    // Centre height equals the radius, so the ball rests on a floor whose top is at 0.
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
    // Lifted away by code (a pool): exit once.
    ball->transform()->SetPosition({0, 10, 0});
    Steps(2);
    // The jump by code still has to end the contact on both sides, exactly once.
    EXPECT_EQ(ballRec->Count("cexit:Floor"), 1);
    EXPECT_EQ(floorRec->Count("cexit:Ball"), 1);
}

TEST_F(TriggerTest, BallRollsDownARampIntoACatchBox) {
    GameObject* ramp = GameObject::Create("Ramp");
    ramp->transform()->SetPosition({0, 2, 0});
    // At 20 degrees the lower end of the 10 m ramp is near x = 4.7, y = 0.3, so the ball leaves it
    // and must travel on to the catch box, which starts at x = 7.5.
    ramp->transform()->SetRotation(Quaternion::Euler(0, 0, -20));  // falls towards +x
    ramp->AddComponent<BoxCollider>()->SetSize({10, 0.5f, 3});
    Floor(-2);
    GameObject* catchBox = Box("Catch", {9, -1, 0}, {3, 2, 4}, true);
    auto* rec = catchBox->AddComponent<Recorder>();
    GameObject* ball = GameObject::Create("Ball");
    // The ramp's surface is at about y = 3.54 here and the ball would rest at about 3.86, so it
    // starts roughly 0.34 m clear and drops on.
    ball->transform()->SetPosition({-3.5f, 4.2f, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(0.3f);
    Body(ball, false, 2);
    // Stops at the first Enter, or gives up after 400 steps, in which case the check below fails.
    for (int i = 0; i < 400 && rec->Count("enter:Ball") == 0; ++i) Steps(1);
    EXPECT_EQ(rec->Count("enter:Ball"), 1);
}

// A kinematic body of three parts (a box in front, a sphere behind, a small sphere high up)
// crosses a round zone: each part enters and leaves on its own step, the high one never, and
// the body's object hears of each part. Rotated and scaled bodies keep their parts' places.
TEST_F(TriggerTest, EachPartOfAMovingBodyEntersAndLeavesOnItsOwnStep) {
    struct Case {
        const char* name;
        float yaw, scale;
        // As built, the front face is 1.05 ahead of the root and meets the zone's edge at x = -1
        // when -4.03 + 0.1 * step + 1.05 passes -1, after 19.8 steps, so Enter is at 20. The rear
        // face, 0.55 ahead, passes x = 1 after 44.8, so Exit is at 45.
        int frontIn, frontOut, backIn, backOut;  // steps, counted from 1
    };
    const Case cases[] = {
        {"as built", 0, 1, 20, 45, 36, 62},
        {"turned round", 180, 1, 36, 61, 19, 45},
        {"twice the size", 0, 2, 10, 40, 42, 74},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        Time::SetFixedDeltaTime(kStep);
        GameObject* zone = GameObject::Create("Zone");
        zone->transform()->SetPosition({0, 1, 0});
        auto* ball = zone->AddComponent<SphereCollider>();
        ball->SetRadius(1);
        ball->SetIsTrigger(true);
        auto* zoneRec = zone->AddComponent<Recorder>();
        GameObject* root = GameObject::Create("Monster");
        // The extra 0.03 keeps every crossing between two steps, so no part ever lands exactly on
        // the touching distance, where rounding would decide.
        root->transform()->SetPosition({-4.03f, 1, 0});
        root->transform()->SetRotation(Quaternion::Euler(0, c.yaw, 0));
        root->transform()->SetLocalScale(Vector3::one * c.scale);
        Body(root, true);
        auto* rootRec = root->AddComponent<Recorder>();
        auto part = [&](const char* name, const Vector3& at) {
            GameObject* go = GameObject::Create(name);
            go->transform()->SetParent(root->transform(), false);
            // Set after parenting, so the root's turn and scale act on the offset: at scale 2 the
            // front part sits 1.6 ahead and the high one 3 up.
            go->transform()->SetLocalPosition(at);
            return go;
        };
        part("Front", {0.8f, 0, 0})->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        part("Back", {-0.85f, 0, 0})->AddComponent<SphereCollider>()->SetRadius(0.3f);
        // 1.5 above the zone's centre against radii of 1 + 0.2, so it passes overhead; at scale 2
        // it is 3 against 1.4.
        part("High", {0, 1.5f, 0})->AddComponent<SphereCollider>()->SetRadius(0.2f);
        std::map<std::string, int> first;
        for (int step = 1; step <= 80; ++step) {
            root->transform()->Translate({0.1f, 0, 0}, Space::World);
            Steps(1);
            // The whole log is read again after each step, but emplace leaves an existing key
            // alone, so every message keeps the step in which it first appeared.
            for (const std::string& k : zoneRec->order) first.emplace(k, step);
        }
        // A message that never came reads as step 0 and fails the check.
        EXPECT_EQ(first["enter:Front"], c.frontIn);
        EXPECT_EQ(first["exit:Front"], c.frontOut);
        EXPECT_EQ(first["enter:Back"], c.backIn);
        EXPECT_EQ(first["exit:Back"], c.backOut);
        EXPECT_EQ(zoneRec->Count("enter:High"), 0);
        // Neither the Enter step nor the Exit step brings a Stay: in at 20 and out at 45 leaves
        // 24.
        EXPECT_EQ(zoneRec->Count("stay:Front"), c.frontOut - c.frontIn - 1);
        EXPECT_EQ(zoneRec->Count("stay:Back"), c.backOut - c.backIn - 1);
        // One each for the front and back parts, as the zone is entered by each part separately
        // and not once by the body.
        EXPECT_EQ(rootRec->Count("enter:Zone"), 2);
        EXPECT_EQ(rootRec->Count("exit:Zone"), 2);
    }
}

}  // namespace
}  // namespace vorn::test
