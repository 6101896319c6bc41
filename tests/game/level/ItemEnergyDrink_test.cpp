#include "game/level/ItemEnergyDrink.h"

#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

class EnergyDrinkTest : public test::LevelTest {
protected:
    EnergyDrinkTest() {
        player = MakePlayer();
        CountPushes();
        Frames(1);
    }
    ItemEnergyDrink* MakeDrink(bool isExit) {
        GameObject* go = Node(isExit ? "Exit" : "Drink", Vector3(0, 0, 2));
        go->AddComponent<BoxCollider>()->SetIsTrigger(true);
        if (!isExit) {
            Node("Can", Vector3(0, 0.5f, 0), go->transform());
            Node("Fizz", Vector3::zero, go->transform())->SetActive(false);
        }
        go->SetActive(false);
        auto* d = go->AddComponent<ItemEnergyDrink>();
        d->isExit = isExit;
        if (!isExit) {
            d->soda = go->transform()->GetChild(0);
            d->vfxExplosion = go->transform()->GetChild(1);
        }
        go->SetActive(true);
        return d;
    }
    bool Energy() const { return LevelSeams::GetEnergy(player); }
    MovementPlayer* player = nullptr;
};

TEST_F(EnergyDrinkTest, TheDrinkGivesTheEnergyModeUntilAnExitVolume) {
    ItemEnergyDrink* drink = MakeDrink(false);
    ItemEnergyDrink* exit = MakeDrink(true);
    drink->Interact();
    EXPECT_EQ(pushes, 1);
    EXPECT_TRUE(drink->isCollider);
    Seconds(0.45);
    EXPECT_FALSE(Energy());
    Seconds(0.1);
    EXPECT_TRUE(Energy());
    EXPECT_FALSE(drink->soda->gameObject()->activeSelf());
    EXPECT_TRUE(drink->vfxExplosion->gameObject()->activeSelf());
    EXPECT_NEAR(Vector3::Distance(drink->vfxExplosion->position(), Vector3(0, 1, 0)), 0, 0.01f);
    drink->Interact();  // under way: nothing
    EXPECT_EQ(pushes, 1);
    Seconds(1.05);
    EXPECT_FALSE(drink->isCollider);
    EXPECT_FALSE(drink->vfxExplosion->gameObject()->activeSelf());
    drink->Interact();  // the mode is on already
    EXPECT_EQ(pushes, 1);
    exit->Interact();
    EXPECT_FALSE(Energy());
    EXPECT_FALSE(exit->colliderBox->enabled());
}

TEST_F(EnergyDrinkTest, APushThePlayerDoesNotTakeLeavesTheDrinkReady) {
    ItemEnergyDrink* drink = MakeDrink(false);
    LevelSeams::PlayerButtonPushing = [](MovementPlayer*, Transform*, std::function<void()>) { return false; };
    drink->Interact();
    EXPECT_FALSE(drink->isCollider);
    CountPushes();
    drink->Interact();
    EXPECT_EQ(pushes, 1);
}

}  // namespace
}  // namespace vorn
