/*
 * Checks push mechanisms: buttons and levers that move, turn, show or swap scene objects, and a
 * door that opens once its three lights are lit by their buttons. MechanismTest supplies the
 * player and the push counter, and LightDoorTest builds the door on top of it. A test starts an
 * effect by Interact or by trigger entry, steps time forward and reads the result from the scene
 * objects. Pushes go through the player, who can refuse them, so the count of pushes is checked
 * apart from the effects.
 */
#include "game/level/ItemButtonPushing.h"

#include "game/level/DoorLightController.h"
#include "game/level/ItemButtonDoorLight.h"
#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

class MechanismTest : public test::LevelTest {
protected:
    MechanismTest() {
        player = MakePlayer();
        CountPushes();
        Frames(1);
    }
    // Fills in the targets of all the effects whichever one is asked for, so a test picks an
    // effect by its enum value alone. The bridge starts hidden and the wall shown, which lets a
    // swap be seen on both.
    ItemButtonPushing* MakeButton(TypeButton type, TypeActiveButton effect) {
        GameObject* go = Node("Button", Vector3(0, 0, 2));
        // Stays inactive until the fields below are set, so that whatever the component does on
        // activation finds a complete button.
        go->SetActive(false);
        go->AddComponent<BoxCollider>()->SetIsTrigger(true);
        auto* b = go->AddComponent<ItemButtonPushing>();
        b->typeButton = type;
        b->typeActiveButton = effect;
        GameObject* cap = Node("Cap", Vector3(0, 1, 0), go->transform());
        cap->AddComponent<MeshFilter>()->primitive = PrimitiveType::Cylinder;
        b->meshButton = cap->AddComponent<MeshRenderer>();
        b->lever = Node("Handle", Vector3::zero, go->transform())->transform();
        b->distanceMoveLever = Vector3(0, -0.3f, 0);
        b->arrowTut = Node("Arrow", Vector3(0, 2, 0), go->transform());
        b->objectMove = Node("Gate", Vector3(5, 0, 0))->transform();
        b->targetMove = Node("GateOpen", Vector3(5, 4, 0))->transform();
        b->rotateObject = Vector3(0, 90, 0);
        b->objectActive = Node("Bridge");
        b->objectActive->SetActive(false);
        b->objectTwoDoor = Node("Wall");
        go->SetActive(true);
        return b;
    }
    MovementPlayer* player = nullptr;
};

// A ButtonCircle runs its effect at once, a Lever after its 0.5 s handle movement; effects
// take 2 s.
TEST_F(MechanismTest, ButtonsAndLeversRunTheirEffect) {
    const struct {
        TypeButton type;
        double effectStarts;
    } cases[] = {{TypeButton::ButtonCircle, 0}, {TypeButton::Lever, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ItemButtonPushing* b = MakeButton(c.type, TypeActiveButton::MoveObject);
        b->OnTriggerEnter(PlayerCollider());
        EXPECT_FALSE(b->arrowTut->activeSelf());
        EXPECT_FALSE(b->boxCollider->enabled());
        if (c.type == TypeButton::ButtonCircle) EXPECT_EQ(b->meshButton->material()->color(), level::kGreen);
        // One second into a 2 s effect: 1.0 s after the push for the circle, 1.5 s for the lever.
        // The gate rises from 0 to 4, so it stands at 2. The next 1.1 s run past the end by 0.1 s.
        Seconds(c.effectStarts + 1.0);
        EXPECT_NEAR(b->objectMove->position().y, 2, 0.1f);  // halfway, linear
        Seconds(1.1);
        EXPECT_EQ(b->objectMove->position(), Vector3(5, 4, 0));
        if (c.type == TypeButton::Lever) EXPECT_EQ(b->lever->localPosition(), Vector3(0, -0.3f, 0));
    }
    EXPECT_EQ(pushes, 2);
}

TEST_F(MechanismTest, EachEffectKind) {
    ItemButtonPushing* turn = MakeButton(TypeButton::ButtonCircle, TypeActiveButton::RotateObject);
    turn->Interact();
    Seconds(2.1);
    EXPECT_NEAR(turn->objectMove->localEulerAngles().y, 90, 0.1f);
    ItemButtonPushing* show = MakeButton(TypeButton::ButtonCircle, TypeActiveButton::ActiveObject);
    show->Interact();
    // No time passes between the push and the check: showing and swapping objects happen within
    // the call, unlike the 2 s turn above.
    EXPECT_TRUE(show->objectActive->activeSelf());
    ItemButtonPushing* swap = MakeButton(TypeButton::ButtonCircle, TypeActiveButton::RotateTwoDoor);
    swap->Interact();
    EXPECT_TRUE(swap->objectActive->activeSelf());
    EXPECT_FALSE(swap->objectTwoDoor->activeSelf());
}

TEST_F(MechanismTest, AButtonIsUsedUpOnlyByAPushThePlayerTakes) {
    ItemButtonPushing* b = MakeButton(TypeButton::ButtonCircle, TypeActiveButton::ActiveObject);
    // A dead player refuses the push. The collider is the mark of a used button, so it has to stay
    // enabled here.
    player->Die(false);
    b->Interact();
    EXPECT_TRUE(b->boxCollider->enabled()) << "a refused push leaves the button for later";
    EXPECT_FALSE(b->objectActive->activeSelf());
}

class LightDoorTest : public MechanismTest {
protected:
    // Button i gets index i and so lights lamp i. The door object is inactive while its lists are
    // filled and is switched on last, so it starts with all three lights and buttons in place.
    LightDoorTest() {
        GameObject* go = Node("LightDoor");
        go->SetActive(false);
        door = go->AddComponent<DoorLightController>();
        door->door = Node("Door", Vector3::zero, go->transform())->transform();
        door->openRotateOffset = Vector3(0, 100, 0);
        for (int i = 0; i < 3; ++i) {
            GameObject* light = Node("Light", Vector3(i, 3, 0), go->transform());
            light->AddComponent<MeshFilter>()->primitive = PrimitiveType::Sphere;
            door->arrMeshLight.emplace_back(light->AddComponent<MeshRenderer>());
            GameObject* bgo = Node("LightButton", Vector3(i, 0, -3));
            auto* b = bgo->AddComponent<ItemButtonDoorLight>();
            b->buttonIndex = i;
            bgo->AddComponent<MeshFilter>()->primitive = PrimitiveType::Cylinder;
            b->meshButton = bgo->AddComponent<MeshRenderer>();
            door->buttonDoorLight.emplace_back(b);
        }
        go->SetActive(true);
        Frames(1);
    }
    Color Light(int i) const { return door->arrMeshLight[i]->material()->color(); }
    ItemButtonDoorLight* Button(int i) const { return door->buttonDoorLight[i].get(); }
    DoorLightController* door = nullptr;
};

TEST_F(LightDoorTest, TheDoorOpensAtTheThirdDistinctButtonAndNotBefore) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Light(i), level::kRed);
    Button(2)->Interact();
    Button(2)->Interact();  // twice counts once
    Button(0)->Interact();
    // Three presses, two distinct lights: the count follows lights, not presses.
    EXPECT_EQ(door->pressedCount, 2);
    EXPECT_FALSE(door->isOpened);
    EXPECT_EQ(Light(0), level::kGreen);
    EXPECT_EQ(Light(1), level::kRed);
    EXPECT_EQ(Button(0)->meshButton->material()->color(), level::kGreen);
    // The last missing light opens the door within the call; the swing to 100 degrees is over by
    // 1.6 s.
    Button(1)->Interact();
    EXPECT_TRUE(door->isOpened);
    Seconds(1.6);
    EXPECT_NEAR(door->door->localEulerAngles().y, 100, 0.1f);
    // Four presses were made, but the repeated one on button 2 never became a push.
    EXPECT_EQ(pushes, 3);
}

// Buttons 0 and 1 both point at light 0, so together they count 1. Button 2 brings the count to 2
// of 3, and with no button left for light 1 the door stays shut.
TEST_F(LightDoorTest, TwoButtonsOnOneLightCountThatLightOnce) {
    Button(1)->buttonIndex = 0;
    Button(0)->Interact();
    Button(1)->Interact();
    EXPECT_EQ(door->pressedCount, 1);
    Button(2)->Interact();
    EXPECT_FALSE(door->isOpened);
}

TEST_F(LightDoorTest, AnIndexWithoutALightIsIgnoredWithALogLine) {
    // Has to exist before the press in order to catch the warning.
    LogCapture cap;
    // The lights have indices 0 to 2, so 7 is out of range; the press must leave the count alone.
    Button(0)->buttonIndex = 7;
    Button(0)->Interact();
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "button index 7 has no light"));
    EXPECT_EQ(door->pressedCount, 0);
}

}  // namespace
}  // namespace vorn
