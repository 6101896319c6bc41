/*
 * Checks rides in a car along waypoints and in a helicopter to a landing pad. Interact starts a
 * ride, which then runs on simulated time and is followed by reading the vehicle's position. A
 * teleport ride also pauses the game, seats the player and switches to the ride camera, then
 * undoes all that at the last waypoint. The tests step to just before and just after each expected
 * moment, so a change in a duration shows up as a failure.
 */
#include "game/level/ItemCar.h"

#include "game/flow/ControllerGame.h"
#include "game/level/ItemHelicopter.h"
#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

class VehicleTest : public test::LevelTest {
protected:
    VehicleTest() {
        GameObject::Create("ControllerGame")->AddComponent<ControllerGame>();
        player = MakePlayer();
        Frames(1);
    }
    // A car at the origin of `road` with waypoints at those distances along +z.
    ItemCar* MakeCar(TypeTeleport type, std::vector<float> distances) {
        GameObject* road = Node("Road");
        GameObject* go = Node("CarItem");
        auto* item = go->AddComponent<ItemCar>();
        item->typeTeleport = type;
        item->car = Node("Car", Vector3::zero, road->transform())->transform();
        // The waypoints and the car share the road as parent, so the given distances are measured
        // from the car's start.
        for (float d : distances) item->listTargetMove.emplace_back(Node("W", Vector3(0, 0, d), road->transform())->transform());
        // A child of the car, so the seat travels with it.
        item->targetTele = Node("Seat", Vector3(0, 1, 0), item->car.get())->transform();
        item->targetSpawnPlayer = Node("Out", Vector3(5, 0, 60))->transform();
        item->camCar = Node("CamCar");
        item->camCar->SetActive(false);
        return item;
    }
    float CarZ(const ItemCar* c) const { return c->car->position().z; }
    MovementPlayer* player = nullptr;
};

// Legs are timed from the start position at 15 m/s, so later legs run slower; a ride to the
// end of the mode takes 10 s a leg.
TEST_F(VehicleTest, CarLegsAreTimedFromTheStartPosition) {
    // For waypoints at 30 and 60 the first leg takes 30 / 15 = 2 s. The second takes 60 / 15 = 4 s
    // although it is just 30 long, so the car covers it at 7.5 m/s.
    const struct {
        TypeTeleport type;
        float firstLeg, secondLeg;
    } cases[] = {{TypeTeleport::Teleport, 2, 4}, {TypeTeleport::NewChapter, 2, 4}, {TypeTeleport::EndGame, 10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ItemCar* car = MakeCar(c.type, {30, 60});
        car->Interact();
        // With legs of 2 s and 4 s the checks fall at 1.9, 2.1, 5.9 and 6.1 s; with two legs of 10
        // s, at 9.9, 10.1, 19.9 and 20.1 s.
        Seconds(c.firstLeg - 0.1);
        EXPECT_LT(CarZ(car), 30);
        Seconds(0.2);
        EXPECT_GT(CarZ(car), 29.5f);
        Seconds(c.secondLeg - 0.2);
        EXPECT_LT(CarZ(car), 60);
        Seconds(0.2);
        EXPECT_NEAR(CarZ(car), 60, 0.01f);
        // Distances from the start, not leg lengths, which would be 30 and 30.
        EXPECT_EQ(car->distanceMoveCar, (std::vector<float>{30, 60}));
        car->gameObject()->SetActive(false);
    }
}

TEST_F(VehicleTest, ATeleportRideParksThePlayerPausedAndReleasesHimAtTheEnd) {
    ItemCar* car = MakeCar(TypeTeleport::Teleport, {30});
    car->Interact();
    Frames(2);
    EXPECT_EQ(ControllerGame::State(), GameState::Pause);
    EXPECT_TRUE(car->camCar->activeSelf());
    EXPECT_NEAR(player->transform()->position().y, 1, 0.01f);  // in the seat
    // The single leg takes 2 s; at its end the player is put at the Out point, off the road.
    Seconds(2.2);
    EXPECT_EQ(ControllerGame::State(), GameState::Playing);
    EXPECT_FALSE(car->camCar->activeSelf());
    EXPECT_EQ(player->transform()->position(), Vector3(5, 0, 60));
}

TEST_F(VehicleTest, ASecondTouchDoesNothing) {
    ItemCar* car = MakeCar(TypeTeleport::Teleport, {30});
    car->Interact();
    Seconds(1);
    const float z = CarZ(car);
    // A restart would throw the car back to 0 and end the ride at 3 s. Instead z does not drop,
    // and the car arrives on the first touch's schedule, at 2 s.
    car->Interact();
    Frames(1);
    EXPECT_GE(CarZ(car), z);
    Seconds(1.2);
    EXPECT_NEAR(CarZ(car), 30, 0.01f);
}

TEST_F(VehicleTest, DisablingTheCarItemStopsTheCar) {
    ItemCar* car = MakeCar(TypeTeleport::Teleport, {30});
    car->Interact();
    Seconds(1);
    // The car is a separate object under the road, so it stops because the item drives it. The
    // release belongs to the end of the ride, hence the game stays paused.
    car->SetEnabled(false);
    const float z = CarZ(car);
    Seconds(2);
    EXPECT_FLOAT_EQ(CarZ(car), z);
    EXPECT_EQ(ControllerGame::State(), GameState::Pause) << "the ride never ended";
}

TEST_F(VehicleTest, TheHelicopterLiftsOffAfterTwoSecondsAndFliesEight) {
    GameObject* sky = Node("Sky");
    auto* h = Node("HeliItem")->AddComponent<ItemHelicopter>();
    h->typeTeleport = TypeTeleport::EndGame;
    h->helicopter = Node("Heli", Vector3::zero, sky->transform())->transform();
    h->helicopterBlades = Node("Blades", Vector3(0, 2, 0), h->helicopter.get())->transform();
    h->targetMove = Node("Pad", Vector3(0, 20, 80), sky->transform())->transform();
    h->targetTele = Node("Seat", Vector3(0, 1, 0), h->helicopter.get())->transform();
    h->camHelicopter = Node("Cam");
    h->Interact();
    Seconds(1.9);
    // The blades already turn during the 2 s wait while the body has not moved. The flight then
    // runs from 2 s to 10 s, with its midpoint at 6 s.
    EXPECT_EQ(h->helicopter->position(), Vector3::zero);
    EXPECT_NE(h->helicopterBlades->localRotation(), Quaternion::identity);
    Seconds(4.1);  // halfway through the flight, easing in: well short of half the way
    EXPECT_GT(h->helicopter->position().z, 0);
    EXPECT_LT(h->helicopter->position().z, 40);
    Seconds(4.1);
    EXPECT_EQ(h->helicopter->position(), Vector3(0, 20, 80));
    const auto& gp = DataManager::GamePlayUtility()->Profile;
    // Stops the test here if the list is too short, since the next line indexes it by the map
    // number.
    ASSERT_GT(gp.ListModeCompleted.size(), static_cast<size_t>(gp.Map));
    EXPECT_TRUE(gp.ListModeCompleted[gp.Map]) << "EndGame marks the mode completed";
    h->Interact();
    EXPECT_TRUE(h->isStart);
}

}  // namespace
}  // namespace vorn
