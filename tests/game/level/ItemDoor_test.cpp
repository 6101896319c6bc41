/*
 * Checks things that move once the player sets them off: sliding and revolving doors, a platform
 * raised by a chain lever, a gate opened by a steering wheel and a drop tower ride. Each test
 * builds its mechanism from plain nodes, calls Interact and then samples positions and angles
 * along the timeline. Samples sit close to the phase boundaries, so both the order and the length
 * of the phases are held. Further touches check whether a mechanism can be used again.
 */
#include "game/level/ItemDoor.h"

#include "game/level/ItemBoatSteeringWheel.h"
#include "game/level/ItemDropTower.h"
#include "game/level/ItemSwitchChain.h"
#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

class DoorTest : public test::LevelTest {
protected:
    DoorTest() {
        player = MakePlayer();
        CountPushes();
        Frames(1);
    }
    // Sets the travel for both kinds: distance is the rise of a sliding door, rotateDoor the turn
    // of a revolving one.
    ItemDoor* MakeDoor(TypeDoor type) {
        GameObject* go = Node("Door", Vector3(0, 0, 3));
        go->AddComponent<BoxCollider>();
        auto* d = go->AddComponent<ItemDoor>();
        d->typeDoor = type;
        d->distance = 3;
        d->rotateDoor = Vector3(0, -90, 0);
        d->iconHand = Node("Hand", Vector3(0, 1, -0.5f), go->transform());
        return d;
    }
    MovementPlayer* player = nullptr;
};

TEST_F(DoorTest, DoorsOpenOnceInTheirTime) {
    ItemDoor* sliding = MakeDoor(TypeDoor::Sliding);
    sliding->timeOpen = 2;
    ItemDoor* revolving = MakeDoor(TypeDoor::Revolving);  // timeOpen unset: 1.5 s
    sliding->Interact();
    revolving->Interact();
    EXPECT_FALSE(sliding->colliderDoor->enabled());
    EXPECT_FALSE(sliding->iconHand->activeSelf());
    Seconds(1.4);
    EXPECT_LT(sliding->transform()->localPosition().y, 3);
    // Euler angles read back as 0 to 360, so a turn towards -90 runs from 360 down to 270.
    // Anything above 180 shows that the door swings the right way.
    EXPECT_GT(revolving->transform()->localEulerAngles().y, 180);
    Seconds(0.2);
    EXPECT_NEAR(revolving->transform()->localEulerAngles().y, 270, 0.1f);
    Seconds(0.5);
    EXPECT_NEAR(sliding->transform()->localPosition().y, 3, 1e-4f);
    // The door has been opened already, so the count stays at one push for each door.
    sliding->Interact();
    EXPECT_EQ(pushes, 2);
}

// One pull: lever 0.5, up 5, wait 2, lever back 0.5, down 2; another pull only after 10 s.
TEST_F(DoorTest, TheChainLeverRaisesThePlatformForAWhile) {
    auto* chain = Node("Chain")->AddComponent<ItemSwitchChain>();
    chain->swtich = Node("Handle")->transform();
    chain->rotate = 60;
    chain->transMove = Node("Platform")->transform();
    chain->distanceMove = 4;
    chain->Interact();
    // Measured from the pull, the rise runs from 0.5 to 5.5 s, the wait to 7.5, the lever's return
    // to 8 and the descent to 10. So 3.0 and 9.0 are midpoints, both at height 2 of 4.
    const struct {
        double at;
        float height;
        bool open;
    } timeline[] = {{0.5, 0, true}, {3.0, 2, true}, {5.5, 4, true}, {7.4, 4, true}, {9.0, 2, true}, {10.1, 0, false}};
    double now = 0;
    for (const auto& p : timeline) {
        // Seconds takes a step, while the table holds times since the pull.
        Seconds(p.at - now);
        now = p.at;
        EXPECT_NEAR(chain->transMove->localPosition().y, p.height, 0.15f) << "at " << p.at;
        EXPECT_EQ(chain->isOpen, p.open) << "at " << p.at;
        if (p.at == 3.0) {
            // Were this pull accepted, the later rows would no longer match.
            chain->Interact();  // moving: nothing
            EXPECT_NEAR(chain->swtich->localEulerAngles().x, 60, 0.1f);
        }
    }
    EXPECT_NEAR(chain->swtich->localEulerAngles().x, 0, 0.1f);
    chain->Interact();
    EXPECT_TRUE(chain->isOpen);
}

TEST_F(DoorTest, TheSteeringWheelTurnsTwiceThenTheDoorSlides) {
    GameObject* go = Node("WheelItem");
    go->AddComponent<SphereCollider>()->SetIsTrigger(true);
    auto* w = go->AddComponent<ItemBoatSteeringWheel>();
    w->wheel = Node("Wheel", Vector3::zero, go->transform())->transform();
    w->door = Node("Gate", Vector3(0, 0, 6))->transform();
    w->targetMoveDoor = Node("GateOpen", Vector3(4, 0, 6))->transform();
    w->arrowTut = Node("Arrow");
    w->Interact();
    EXPECT_FALSE(w->colliderWheel->enabled());
    EXPECT_FALSE(w->arrowTut->activeSelf());
    // The gate must not stir while the wheel is turning; by 2.55 s it has reached its target.
    Seconds(0.95);
    EXPECT_EQ(w->door->position(), Vector3(0, 0, 6));
    Seconds(1.6);
    EXPECT_EQ(w->door->position(), Vector3(4, 0, 6));
}

TEST_F(DoorTest, TheDropTowerSeatsThePlayerAndRidesTenSecondsAfterHalfASecond) {
    GameObject* go = Node("Tower");
    go->AddComponent<BoxCollider>()->SetIsTrigger(true);
    auto* t = go->AddComponent<ItemDropTower>();
    t->dropTower = Node("Carriage", Vector3(0, 20, 0))->transform();
    // The seat hangs under the carriage, so a player parented to it rides down as well.
    t->targetSitDropTower = Node("Seat", Vector3(0, 0.5f, 0), t->dropTower.get())->transform();
    t->targetMoveDropTower = Node("Bottom", Vector3(0, 1, 0))->transform();
    t->boxDeadZone = Node("DeadZone");
    t->Interact();
    EXPECT_FALSE(t->boxDeadZone->activeSelf());
    EXPECT_EQ(player->transform()->parent(), t->targetSitDropTower.get());
    Seconds(0.45);
    EXPECT_EQ(t->dropTower->position().y, 20);
    // 5.55 s after the touch, just past the middle of a ride lasting from 0.5 to 10.5 s. Halfway
    // between 20 and 1 is 10.5.
    Seconds(5.1);  // in-out-bounce: at the middle of the ride, halfway down
    EXPECT_NEAR(t->dropTower->position().y, 10.5f, 1.5f);
    Seconds(4.9);  // 10.45 s: not there yet
    EXPECT_NE(t->dropTower->position(), Vector3(0, 1, 0));
    Seconds(0.1);
    EXPECT_EQ(t->dropTower->position(), Vector3(0, 1, 0));
    EXPECT_EQ(player->transform()->parent(), nullptr) << "the player stood up at the bottom";
    t->Interact();  // once
    EXPECT_EQ(player->transform()->parent(), nullptr);
}

}  // namespace
}  // namespace vorn
