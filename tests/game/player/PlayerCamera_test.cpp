// The camera turn, the crosshair and the shield timer.
#include "game/player/PlayerCamera.h"

#include "engine/render/Camera.h"
#include "game/player/ControllerMainCam.h"
#include "game/player/PlayerFixture.h"
#include "game/player/RaycastHitObstacles.h"

namespace vorn {
namespace {

using test::PlayerTest;

TEST_F(PlayerTest, ASpawnStartsAtPitchTwentyAndAHundredPixelsUpInOneFrameLowersItByTwentyFive) {
    // The expected angles hold at sensitivity 1, where a pixel of drag turns the camera a quarter
    // of a degree: 100 pixels give 25 degrees, so pitch goes from 20 to -5, and the later 60
    // pixels give 15 degrees of yaw.
    DataManager::SettingsUtility()->Profile.Sensivity = 1;
    EXPECT_NEAR(Camera()->tempCamTarget.x, 20, 1e-4);
    EXPECT_NEAR(Camera()->tempCamTarget.y, 0, 1e-4);
    DragPad(Vector2(0, 100));
    EXPECT_NEAR(Camera()->tempCamTarget.x, -5, 1e-3);
    // Euler angles read back in the 0 to 360 range, so a pitch of -5 shows as 355 on the transform
    // while tempCamTarget keeps the signed value.
    EXPECT_NEAR(Camera()->camTarget->eulerAngles().x, 355, 1e-2);
    EXPECT_FALSE(Hud()->tutDragToRotate->activeSelf());
    // Right turns right; the pitch stays within [-80, 70] however far the drag goes.
    DragPad(Vector2(60, 0));
    EXPECT_NEAR(Camera()->tempCamTarget.y, 15, 1e-3);
    // One drag of 400 pixels asks for 100 degrees, more than enough to reach the limit from -5.
    // The further drags show that the excess isn't stored up, and the way back down then ends
    // exactly on 70.
    for (int i = 0; i < 5; ++i) DragPad(Vector2(0, 400));
    EXPECT_EQ(Camera()->tempCamTarget.x, -80);
    for (int i = 0; i < 8; ++i) DragPad(Vector2(0, -400));
    EXPECT_EQ(Camera()->tempCamTarget.x, 70);
}

// With the pad still, the look holds in the world whatever turns the target or its parents.
TEST_F(PlayerTest, AnIdlePadKeepsTheLookWhenTheTargetOrItsParentTurns) {
    DragPad(Vector2(60, 0));
    Frames(2);
    Transform* target = Camera()->camTarget.get();
    const Quaternion look = Quaternion::Euler(Camera()->tempCamTarget.x, Camera()->tempCamTarget.y, 0);
    // A dot product of two unit quaternions close to 1 means the same rotation, which avoids
    // comparing Euler angles that can wrap.
    EXPECT_GT(Quaternion::Dot(target->rotation(), look), 1 - 1e-6f);
    target->SetRotation(Quaternion::Euler(0, 90, 0));
    Frames(1);
    EXPECT_GT(Quaternion::Dot(target->rotation(), look), 1 - 1e-6f);
    Player()->transform()->SetRotation(Quaternion::Euler(0, 40, 0));
    Frames(1);
    EXPECT_GT(Quaternion::Dot(target->rotation(), look), 1 - 1e-6f);
    Player()->transform()->SetRotation(Quaternion::identity);
}

TEST_F(PlayerTest, TheFollowCameraTakesTheNewCamTargetWithAHalfSecondBlend) {
    auto* mainCam = ControllerMainCam::Instance();
    ASSERT_NE(mainCam, nullptr);
    EXPECT_EQ(mainCam->virtualCameraFollowPlayer->follow(), Camera()->camTarget.get());
    EXPECT_FLOAT_EQ(mainCam->cameraBrain->defaultBlendTime, 0.5f);
}

struct AimCase {
    float distance;
    bool red;
};
class PlayerAimTest : public PlayerTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(PlayerAimTest, TheCrosshairTurnsRedOnItemsWithinTenMetres) {
    Frames(2);
    Transform* cam = vorn::Camera::main()->transform();
    GameObject* item = GameObject::Create("Crate");
    item->SetTag("Items");
    // The box is 0.5 m deep, so its centre goes 0.25 m past the wanted distance. The near face,
    // which a ray along the view meets first, then lies at 9 m or 11 m.
    item->transform()->SetPosition(cam->position() + cam->forward() * (GetParam().distance + 0.25f));
    item->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    item->transform()->SetRotation(cam->rotation());
    Frames(2);
    auto* aim = Player()->GetComponentInChildren<RaycastHitObstacles>();
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->imgBullsEye->color == Color(1, 0, 0, 1), GetParam().red);
    EXPECT_EQ(aim->selectionItem.get() == item->transform(), GetParam().red);
}

INSTANTIATE_TEST_SUITE_P(Distances, PlayerAimTest, ::testing::Values(AimCase{9, true}, AimCase{11, false}));

TEST_F(PlayerTest, TheShieldTimerRunsInRealTimeAndDiesWithItsPlayer) {
    Controller()->Shield(1);
    EXPECT_TRUE(Controller()->IsShield());
    Seconds(1.1);
    EXPECT_FALSE(Controller()->IsShield());
    // A respawn never meets the old timer.
    Controller()->Shield(1);
    // The respawn happens while the first shield still has most of its second to run. The new
    // player's shield is switched on without a timer, so if the old countdown survived and reached
    // this player, the shield would be off after the 1.5 s wait.
    Spawn(GameObject::Find("Spawn")->transform());
    Controller()->ActiveShield(true);
    Seconds(1.5);
    EXPECT_TRUE(Controller()->IsShield());
}

}  // namespace
}  // namespace vorn
