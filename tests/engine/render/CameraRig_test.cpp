// The camera rig: follow with an offset in the target's frame, look-at, priorities and ties,
// ease-in-out blends, cuts, deactivation, destroyed targets and late-frame ordering.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Moves its object in LateUpdate, as game code that places a camera target late would.
class LateMover : public Script {
public:
    void LateUpdate() override { transform()->Translate(Vector3(1, 0, 0), Space::World); }
};

class CameraRigTest : public test::EngineTest {
protected:
    CameraRigTest() {
        GameObject* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        cam = go->AddComponent<Camera>();
        brain = go->AddComponent<CameraBrain>();
    }
    VirtualCamera* MakeVcam(const std::string& name, Vector3 pos, int priority = 10) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* v = go->AddComponent<VirtualCamera>();
        v->priority = priority;
        return v;
    }
    Vector3 camPos() const { return cam->transform()->position(); }
    Camera* cam;
    CameraBrain* brain;
};

TEST_F(CameraRigTest, DefaultsMatchTheReferenceRig) {
    EXPECT_FLOAT_EQ(brain->defaultBlendTime, 2.0f);
    EXPECT_EQ(brain->defaultBlendStyle, BlendStyle::EaseInOut);
    EXPECT_EQ(MakeVcam("V", {})->priority, 10);
}

TEST_F(CameraRigTest, FollowTakesTheTargetPoseWithTheOffsetInItsFrame) {
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPositionAndRotation({1, 0, 1}, Quaternion::Euler(0, 90, 0));
    VirtualCamera* v = MakeVcam("Follow", {});
    v->SetFollow(target->transform());
    v->followOffset = {0, 2, -5};
    Frames(1);
    // Behind a target facing +x is -x.
    ExpectNear(camPos(), {-4, 2, 1});
    EXPECT_LT(Quaternion::Angle(cam->transform()->rotation(), target->transform()->rotation()), 0.01f);
    EXPECT_EQ(brain->activeVirtualCamera(), v);
}

TEST_F(CameraRigTest, LookAtAimsAtTheTarget) {
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({10, 0, 0});
    VirtualCamera* v = MakeVcam("Aim", {0, 0, 0});
    v->SetLookAt(target->transform());
    Frames(1);
    ExpectNear(cam->transform()->forward(), Vector3::right);
}

TEST_F(CameraRigTest, HighestPriorityIsLiveAndTiesGoToTheLatestActivated) {
    VirtualCamera* a = MakeVcam("A", {0, 0, 0}, 10);
    VirtualCamera* b = MakeVcam("B", {10, 0, 0}, 20);
    VirtualCamera* c = MakeVcam("C", {20, 0, 0}, 10);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    b->gameObject()->SetActive(false);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), c);  // A and C tie; C was activated later
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), a);
}

TEST_F(CameraRigTest, BlendEasesInAndOutOverTheDefaultTime) {
    MakeVcam("A", {0, 0, 0});
    Frames(1);
    ExpectNear(camPos(), {0, 0, 0});
    VirtualCamera* b = MakeVcam("B", {12, 0, 0});
    Frames(1);  // the switch frame still shows the old pose
    EXPECT_TRUE(brain->isBlending());
    ExpectNear(camPos(), {0, 0, 0});
    Frames(30);  // a quarter: smoothstep(0.25) = 0.15625
    EXPECT_NEAR(camPos().x, 12 * 0.15625f, 0.02f);
    Frames(30);  // half way
    EXPECT_NEAR(camPos().x, 6, 0.02f);
    Frames(60);
    ExpectNear(camPos(), {12, 0, 0});
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(brain->activeVirtualCamera(), b);
}

TEST_F(CameraRigTest, ZeroBlendTimeCuts) {
    MakeVcam("A", {0, 0, 0});
    Frames(1);
    brain->SetDefaultBlendTime(0);
    MakeVcam("B", {5, 5, 5});
    Frames(1);
    ExpectNear(camPos(), {5, 5, 5});
    EXPECT_FALSE(brain->isBlending());
}

TEST_F(CameraRigTest, DeactivatingTheLiveCameraBlendsBack) {
    MakeVcam("A", {0, 0, 0});
    Frames(1);
    brain->SetDefaultBlendTime(1);
    VirtualCamera* b = MakeVcam("B", {10, 0, 0});
    Frames(61);
    ExpectNear(camPos(), {10, 0, 0});
    b->gameObject()->SetActive(false);
    Frames(31);
    EXPECT_NEAR(camPos().x, 5, 0.05f);
    Frames(30);
    ExpectNear(camPos(), {0, 0, 0});
}

TEST_F(CameraRigTest, NewBlendMidBlendStartsFromTheBlendedPose) {
    MakeVcam("A", {0, 0, 0});
    Frames(1);
    brain->SetDefaultBlendTime(1);
    MakeVcam("B", {10, 0, 0});
    Frames(31);
    const Vector3 mid = camPos();
    MakeVcam("C", {0, 10, 0});
    Frames(1);
    ExpectNear(camPos(), mid);  // no jump
    Frames(60);
    ExpectNear(camPos(), {0, 10, 0});
}

TEST_F(CameraRigTest, DestroyedTargetLeavesTheCameraAtItsLastPose) {
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({3, 1, 0});
    VirtualCamera* v = MakeVcam("Follow", {});
    v->SetFollow(target->transform());
    v->followOffset = {0, 0, -4};
    Frames(2);
    ExpectNear(camPos(), {3, 1, -4});
    Object::Destroy(target);
    Frames(3);
    EXPECT_EQ(v->follow(), nullptr);
    ExpectNear(camPos(), {3, 1, -4});
}

TEST_F(CameraRigTest, BrainRunsAfterLateUpdateSoTheCameraNeverTrails) {
    GameObject* target = GameObject::Create("Target");
    target->AddComponent<LateMover>();
    VirtualCamera* v = MakeVcam("Follow", {});
    v->SetFollow(target->transform());
    for (int i = 1; i <= 3; ++i) {
        Frames(1);
        EXPECT_FLOAT_EQ(camPos().x, target->transform()->position().x) << "frame " << i;
    }
}

TEST_F(CameraRigTest, WithoutVirtualCamerasTheCameraStaysPut) {
    cam->transform()->SetPosition({1, 2, 3});
    Frames(2);
    ExpectNear(camPos(), {1, 2, 3});
    EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
}

}  // namespace
}  // namespace vorn
