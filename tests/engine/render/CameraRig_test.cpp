// The camera rig: follow with an offset in the target's frame, look-at, priorities and ties,
// ease-in-out blends, cuts, deactivation, destroyed targets and late-frame ordering.
#include "engine/render/CameraRig.h"

#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Compares each axis on its own, so a failure names the axis that is off.
void ExpectRigNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Moves its object in LateUpdate, as game code that places a camera target late would.
class LateMover : public Script {
public:
    void LateUpdate() override { transform()->Translate(Vector3(1, 0, 0), Space::World); }
};

// Provides a tagged main camera with a brain and a helper for virtual cameras. The tests create or
// change those, advance some frames and read the real camera's pose.
class CameraRigTest : public test::EngineTest {
protected:
    CameraRigTest() {
        GameObject* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        cam = go->AddComponent<Camera>();
        brain = go->AddComponent<CameraBrain>();
    }
    // Cameras made with equal priority rank by activation, so the order of calls to this helper
    // decides which one becomes live.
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
    // The target's yaw of 90 degrees turns its local +z to world +x, so the offset (0, 2, -5)
    // becomes (-5, 2, 0). Added to (1, 0, 1), that gives (-4, 2, 1).
    v->followOffset = {0, 2, -5};
    Frames(1);
    // Behind a target facing +x is -x.
    ExpectRigNear(camPos(), {-4, 2, 1});
    EXPECT_LT(Quaternion::Angle(cam->transform()->rotation(), target->transform()->rotation()), 0.01f);
    EXPECT_EQ(brain->activeVirtualCamera(), v);
}

TEST_F(CameraRigTest, LookAtAimsAtTheTarget) {
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({10, 0, 0});
    VirtualCamera* v = MakeVcam("Aim", {0, 0, 0});
    v->SetLookAt(target->transform());
    Frames(1);
    ExpectRigNear(cam->transform()->forward(), Vector3::right);
}

TEST_F(CameraRigTest, HighestPriorityIsLiveAndTiesGoToTheLatestActivated) {
    VirtualCamera* a = MakeVcam("A", {0, 0, 0}, 10);
    VirtualCamera* b = MakeVcam("B", {10, 0, 0}, 20);
    VirtualCamera* c = MakeVcam("C", {20, 0, 0}, 10);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    b->gameObject()->SetActive(false);
    Frames(1);
    // The new camera counts as active from the frame of the switch, while the picture is still
    // blending towards it.
    EXPECT_EQ(brain->activeVirtualCamera(), c);  // A and C tie; C was activated later
    // Switching A off and on makes it the most recently activated, so it now wins the tie with C.
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), a);
}

TEST_F(CameraRigTest, BlendEasesInAndOutOverTheDefaultTime) {
    MakeVcam("A", {0, 0, 0});
    Frames(1);
    ExpectRigNear(camPos(), {0, 0, 0});
    // B has the same priority as A and takes over because it was activated later.
    VirtualCamera* b = MakeVcam("B", {12, 0, 0});
    Frames(1);  // the switch frame still shows the old pose
    EXPECT_TRUE(brain->isBlending());
    ExpectRigNear(camPos(), {0, 0, 0});
    // A frame is 1/60 s, so 30 of them are 0.5 s of the 2 s blend. Smoothstep gives 3 * 0.0625 - 2
    // * 0.015625 = 0.15625, which puts x at 1.875.
    Frames(30);  // a quarter: smoothstep(0.25) = 0.15625
    EXPECT_NEAR(camPos().x, 12 * 0.15625f, 0.02f);
    Frames(30);  // half way
    EXPECT_NEAR(camPos().x, 6, 0.02f);
    Frames(60);
    ExpectRigNear(camPos(), {12, 0, 0});
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(brain->activeVirtualCamera(), b);
}

TEST_F(CameraRigTest, ZeroBlendTimeCuts) {
    MakeVcam("A", {0, 0, 0});
    Frames(1);
    brain->SetDefaultBlendTime(0);
    MakeVcam("B", {5, 5, 5});
    Frames(1);
    ExpectRigNear(camPos(), {5, 5, 5});
    EXPECT_FALSE(brain->isBlending());
}

TEST_F(CameraRigTest, DeactivatingTheLiveCameraBlendsBack) {
    MakeVcam("A", {0, 0, 0});
    Frames(1);
    brain->SetDefaultBlendTime(1);
    VirtualCamera* b = MakeVcam("B", {10, 0, 0});
    // One frame for the switch, which still shows the old pose, plus 60 frames for the one-second
    // blend.
    Frames(61);
    ExpectRigNear(camPos(), {10, 0, 0});
    b->gameObject()->SetActive(false);
    // The switch frame plus half a second, where the ease curve is at exactly one half, so x is 5.
    Frames(31);
    EXPECT_NEAR(camPos().x, 5, 0.05f);
    Frames(30);
    ExpectRigNear(camPos(), {0, 0, 0});
}

TEST_F(CameraRigTest, NewBlendMidBlendStartsFromTheBlendedPose) {
    MakeVcam("A", {0, 0, 0});
    Frames(1);
    brain->SetDefaultBlendTime(1);
    MakeVcam("B", {10, 0, 0});
    // Half way to B, the camera is near x = 5. The next blend must start there and not at A's or
    // B's own pose.
    Frames(31);
    const Vector3 mid = camPos();
    MakeVcam("C", {0, 10, 0});
    Frames(1);
    ExpectRigNear(camPos(), mid);  // no jump
    Frames(60);
    ExpectRigNear(camPos(), {0, 10, 0});
}

TEST_F(CameraRigTest, DestroyedTargetLeavesTheCameraAtItsLastPose) {
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({3, 1, 0});
    VirtualCamera* v = MakeVcam("Follow", {});
    v->SetFollow(target->transform());
    v->followOffset = {0, 0, -4};
    // The target is not turned, so the offset adds directly: (3, 1, 0) plus (0, 0, -4).
    Frames(2);
    ExpectRigNear(camPos(), {3, 1, -4});
    Object::Destroy(target);
    Frames(3);
    // The reference has to read as null once the target is gone, and the camera must neither jump
    // to the origin nor lose its offset.
    EXPECT_EQ(v->follow(), nullptr);
    ExpectRigNear(camPos(), {3, 1, -4});
}

TEST_F(CameraRigTest, BrainRunsAfterLateUpdateSoTheCameraNeverTrails) {
    GameObject* target = GameObject::Create("Target");
    target->AddComponent<LateMover>();
    VirtualCamera* v = MakeVcam("Follow", {});
    v->SetFollow(target->transform());
    for (int i = 1; i <= 3; ++i) {
        Frames(1);
        // The target moves one unit in each LateUpdate. A brain that ran before it would show x =
        // 0 after the first frame, while the target already stands at 1.
        EXPECT_FLOAT_EQ(camPos().x, target->transform()->position().x) << "frame " << i;
    }
}

// With nothing to follow, the brain must not write to the camera, so a pose set by hand survives.
TEST_F(CameraRigTest, WithoutVirtualCamerasTheCameraStaysPut) {
    cam->transform()->SetPosition({1, 2, 3});
    Frames(2);
    ExpectRigNear(camPos(), {1, 2, 3});
    EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
}

// ---- follow body -------------------------------------------------------------------------------

// Places its object on a path given by the clock (not integrated), so every frame rate
// samples the same motion: 5 m/s along x, turning at `turnRate` degrees per second.
class PathMover : public Script {
public:
    float turnRate = 0;
    void Update() override {
        const float t = Time::time();
        // The base yaw of 90 faces the target along its motion. At 1 s it stands at (5, 1, 0), and
        // a turn rate of 60 has brought the yaw to 150.
        transform()->SetPositionAndRotation({5 * t, 1, 0}, Quaternion::Euler(0, 90 + turnRate * t, 0));
    }
};

// Plain pointers into the runtime that was current when the rig was built, so they must not be
// used after that runtime is gone.
struct FollowRig {
    Transform* target;
    FollowBody* body;
    Camera* cam;
};
// Builds a complete scene: main camera with brain, moving target, and a virtual camera with a
// follow body. The objects go into the current runtime, so a test that uses its own must construct
// that first.
FollowRig MakeFollowRig(float turnRate, Vector3 damping, float rotationDamping) {
    GameObject* camGo = GameObject::Create("Main Camera");
    auto* cam = camGo->AddComponent<Camera>();
    camGo->AddComponent<CameraBrain>();
    GameObject* target = GameObject::Create("Target");
    target->AddComponent<PathMover>()->turnRate = turnRate;
    GameObject* v = GameObject::Create("CamFollow");
    auto* body = v->AddComponent<FollowBody>();
    body->damping = damping;
    body->rotationDamping = rotationDamping;
    body->shoulderOffset = {0.5f, 0, 0};
    body->verticalArmLength = 1.6f;
    // Collision is off so that damping alone decides where the camera ends up.
    body->cameraCollision = false;
    v->AddComponent<VirtualCamera>()->SetFollow(target->transform());
    return {target->transform(), body, cam};
}

TEST_F(CameraRigTest, FollowBodyWithoutDampingHoldsTheArmRigidly) {
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(20, 90, 0));
    VirtualCamera* v = MakeVcam("Follow", {});
    auto* body = v->gameObject()->AddComponent<FollowBody>();
    body->damping = Vector3::zero;
    body->shoulderOffset = {0.5f, 0.2f, 0};
    body->verticalArmLength = 1.6f;
    body->cameraDistance = 4.5f;
    v->SetFollow(target->transform());
    Frames(3);
    const Quaternion q = target->transform()->rotation();
    // Shoulder height 0.2 plus arm length 1.6 gives 1.8 up, and the distance gives 4.5 back. The
    // whole arm is turned by the target's rotation, pitch included.
    ExpectRigNear(camPos(), Vector3(1, 2, 3) + q * Vector3(0.5f, 1.8f, -4.5f));
    EXPECT_LT(Quaternion::Angle(cam->transform()->rotation(), q), 0.01f);
    // Switched off, the virtual camera copies the target's pose exactly again.
    body->SetEnabled(false);
    Frames(1);
    // Exact equality is meant here: the pose is copied, without arithmetic that could round it.
    EXPECT_EQ(camPos(), target->transform()->position());
    EXPECT_EQ(cam->transform()->rotation(), q);
}

// The same motion at 30 and 120 frames per second ends within 1 cm after 1 s.
TEST_F(CameraRigTest, FollowDampingDoesNotDependOnTheFrameRate) {
    struct Case {
        const char* label;
        float turnRate;
        Vector3 damping;
        float rotationDamping;
    };
    const Case cases[] = {{"straight", 0, {0.15f, 0.15f, 0.15f}, 0},
                          {"per axis", 0, {0.5f, 0.05f, 0.2f}, 0},
                          {"turning", 60, {0.15f, 0.15f, 0.15f}, 0},
                          {"turning, damped turn", 60, {0.2f, 0.2f, 0.2f}, 0.3f}};
    for (const Case& c : cases) {
        Vector3 end[2], rigid;
        Quaternion endRot[2];
        const int rates[2] = {30, 120};
        for (int i = 0; i < 2; ++i) {
            // A new runtime for each rate restarts the clock at zero. Both runs cover one second,
            // as 30 steps of 1/30 s or 120 steps of 1/120 s.
            Runtime local(RuntimeOptions{content().path(), {}});
            FollowRig rig = MakeFollowRig(c.turnRate, c.damping, c.rotationDamping);
            local.RunFrames(rates[i], 1.0 / rates[i]);
            end[i] = rig.cam->transform()->position();
            endRot[i] = rig.cam->transform()->rotation();
            const Quaternion q = rig.target->rotation();
            // Where the camera would stand without damping. The comparison further down needs it,
            // because two runs that both ignored damping would also agree with each other.
            rigid = rig.target->position() + q * Vector3(0.5f, 1.6f, -rig.body->cameraDistance);
        }
        EXPECT_LT(Vector3::Distance(end[0], end[1]), 0.01f) << c.label << ": " << end[0] << " vs " << end[1];
        EXPECT_LT(Quaternion::Angle(endRot[0], endRot[1]), 0.1f) << c.label;
        EXPECT_GT(Vector3::Distance(end[1], rigid), 0.1f) << c.label << ": the camera lags";
    }
}

TEST_F(CameraRigTest, FollowDampingClosesTheGapInItsTime) {
    GameObject* target = GameObject::Create("Target");
    VirtualCamera* v = MakeVcam("Follow", {});
    auto* body = v->gameObject()->AddComponent<FollowBody>();
    body->damping = {0.5f, 0.5f, 0.5f};
    body->cameraDistance = 0;
    v->SetFollow(target->transform());
    // Lets the camera settle on the target before the jump, so that the gap to close is exactly
    // 10.
    Frames(2);
    target->transform()->SetPosition({10, 0, 0});
    // After the damping time, 1 % of the gap is left: 10 * 0.01 = 0.1, so x is 9.9.
    Frames(30);  // 0.5 s: 99 % of the way
    EXPECT_NEAR(camPos().x, 9.9f, 0.02f);
}

// Expected depths follow from the setup: the free camera stands at z = -4.5, and the blocked one
// keeps its radius of 0.25 in front of the wall face at -3, which gives -2.75.
class CameraCollisionTest : public CameraRigTest {
protected:
    // A target at the origin facing +z with its camera 4.5 m behind, a wall 3 m behind it.
    CameraCollisionTest() {
        target = GameObject::Create("Target");
        target->transform()->SetPosition({0, 1, 0});
        vcam = MakeVcam("Follow", {});
        body = vcam->gameObject()->AddComponent<FollowBody>();
        body->damping = Vector3::zero;
        body->cameraDistance = 4.5f;
        body->cameraRadius = 0.25f;
        body->easeOutTime = 0.5f;
        vcam->SetFollow(target->transform());
        wall = GameObject::Create("Wall");
        // The box is 1 deep and centred here, so the face towards the target lies half a unit
        // nearer.
        wall->transform()->SetPosition({0, 1, -3.5f});
        wall->AddComponent<BoxCollider>()->SetSize({10, 4, 1});  // front face at z = -3
    }
    GameObject* target;
    VirtualCamera* vcam;
    FollowBody* body;
    GameObject* wall;
};

TEST_F(CameraCollisionTest, WallPullsTheCameraInFrontOfItAndItEasesBackOut) {
    Frames(2);
    EXPECT_TRUE(body->isCollided());
    ExpectRigNear(camPos(), {0, 1, -3 + 0.25f}, 2e-3f);
    wall->SetActive(false);
    Frames(1);
    EXPECT_FALSE(body->isCollided());
    // The first frame after the wall goes has to leave -2.75 already, yet stay well short of the
    // full distance.
    const float first = camPos().z;
    EXPECT_LT(first, -2.75f);
    EXPECT_GT(first, -4.5f);  // eases, no jump
    Frames(14);               // a quarter of a second: part of the way
    EXPECT_LT(camPos().z, first);
    EXPECT_GT(camPos().z, -4.45f);
    // The way out is 1.75 long, and 1 % of it is 0.0175, which stays inside the tolerance of 0.02.
    Frames(16);  // 0.5 s in all: 99 % of the way out
    EXPECT_NEAR(camPos().z, -4.5f, 0.02f);
    // A wall coming back pulls in at once (pullInTime 0).
    wall->SetActive(true);
    Frames(1);
    ExpectRigNear(camPos(), {0, 1, -2.75f}, 2e-3f);
}

TEST_F(CameraCollisionTest, LayerMaskAndTriggersDecideWhatPullsIn) {
    wall->SetLayer(9);
    // Clears just the wall's layer bit and leaves every other layer blocking.
    body->collisionLayers = ~(1 << 9);
    Frames(2);
    ExpectRigNear(camPos(), {0, 1, -4.5f});
    body->collisionLayers = ~0;
    Frames(1);
    ExpectRigNear(camPos(), {0, 1, -2.75f}, 2e-3f);
    wall->GetComponent<BoxCollider>()->SetIsTrigger(true);
    // Forty frames are about 0.67 s, more than the ease-out time of 0.5 s, so the camera has
    // settled again.
    Frames(40);
    ExpectRigNear(camPos(), {0, 1, -4.5f}, 0.02f);
    // Collision goes off before the wall turns solid again; otherwise the next frame would pull
    // the camera in to -2.75.
    body->cameraCollision = false;
    wall->GetComponent<BoxCollider>()->SetIsTrigger(false);
    Frames(1);
    ExpectRigNear(camPos(), {0, 1, -4.5f}, 0.02f);
}

TEST_F(CameraCollisionTest, TheTargetsOwnColliderDoesNotPullIn) {
    // With the wall out of the way, the target's capsule is the one collider that could pull the
    // camera in.
    wall->SetActive(false);
    target->AddComponent<CapsuleCollider>();  // the camera arm starts inside it
    Frames(2);
    ExpectRigNear(camPos(), {0, 1, -4.5f});
}

// ---- custom blends -----------------------------------------------------------------------------

TEST_F(CameraRigTest, CustomBlendsPerPairFallBackToTheDefault) {
    // Names for the outgoing and incoming cameras; these names are what the blend rules match on.
    struct Case {
        const char* from;
        const char* to;
        float expectedAtQuarter;  // x after a quarter of a second, going from 0 to 12
    };
    brain->defaultBlendTime = 1;
    // The rule from CamCar to any stands before the one from CamCar to CamFollow, so taking the
    // first match would pick the wrong one: x would be 6 after a quarter of a second and not
    // 1.875.
    brain->customBlends = {{"CamFollow", "CamCar", 0, BlendStyle::Cut},
                           {"*", "CamCar", 1, BlendStyle::Linear},
                           {"CamCar", "*", 0.5f, BlendStyle::Linear},
                           {"CamCar", "CamFollow", 1, BlendStyle::EaseInOut}};
    const Case cases[] = {
        {"CamFollow", "CamCar", 12},              // the exact pair: a cut
        {"CamBoss", "CamCar", 3},                 // any to the car: linear over 1 s
        {"CamCar", "CamBoss", 6},                 // the car to any: linear over 0.5 s
        {"CamCar", "CamFollow", 12 * 0.15625f},   // the exact pair beats "CamCar to any"
        {"CamBoss", "CamFollow", 12 * 0.15625f},  // no match: the default, ease-in-out over 1 s
    };
    for (const Case& c : cases) {
        // Priorities 50 and 60 make the second camera take over whatever the activation order.
        VirtualCamera* a = MakeVcam(c.from, {0, 0, 0}, 50);
        Frames(1);
        VirtualCamera* b = MakeVcam(c.to, {12, 0, 0}, 60);
        // The switch frame comes first; the 15 frames after it are the quarter second being
        // measured.
        Frames(1);
        Frames(15);
        EXPECT_NEAR(camPos().x, c.expectedAtQuarter, 0.05f) << c.from << " to " << c.to;
        // Both cameras go at once, so that the next pair does not blend from a camera of this one.
        Object::DestroyImmediate(a->gameObject());
        Object::DestroyImmediate(b->gameObject());
        Frames(1);  // nothing live: the brain lets go of the blend
    }
}

// Uses the plain engine fixture because the scene file brings its own main camera.
class CameraContentTest : public test::EngineTest {};

TEST_F(CameraContentTest, RigAndCullingMaskComeFromContent) {
    // The layer must have its name before the scene loads, since the masks refer to it by name.
    Layers::SetName(8, "Ground");
    content().Write("scenes/S.json", R"({"objects": [
        {"name": "Main Camera", "components": [
            {"type": "Camera", "cullingMask": ["Default", "Ground"]},
            {"type": "CameraBrain", "defaultBlendTime": 0.5,
             "customBlends": [{"from": "CamFollow", "to": "CamCar", "time": 0, "style": "Cut"}]}]},
        {"name": "Second", "components": [{"type": "Camera", "cullingMask": 5}]},
        {"name": "Target", "position": [0, 1, 0]},
        {"name": "CamFollow", "components": [
            {"type": "VirtualCamera", "follow": "Target"},
            {"type": "FollowBody", "cameraDistance": 3, "verticalArmLength": 1, "damping": [0, 0, 0],
             "collisionLayers": ["Default"], "cameraRadius": 0.3}]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("S"));
    auto* cam = GameObject::Find("Main Camera")->GetComponent<Camera>();
    // Layer names become bits: Default is bit 0 and Ground bit 8, together 257. The second camera
    // gives its mask as a number, which is taken as it is.
    EXPECT_EQ(static_cast<int>(cam->cullingMask), (1 << 0) | (1 << 8));
    EXPECT_EQ(static_cast<int>(GameObject::Find("Second")->GetComponent<Camera>()->cullingMask), 5);
    auto* brain = GameObject::Find("Main Camera")->GetComponent<CameraBrain>();
    ASSERT_EQ(brain->customBlends.size(), 1u);
    EXPECT_EQ(brain->customBlends[0].style, BlendStyle::Cut);
    auto* body = GameObject::Find("CamFollow")->GetComponent<FollowBody>();
    EXPECT_EQ(static_cast<int>(body->collisionLayers), 1);
    Frames(2);
    // The target stands at (0, 1, 0); an arm of 1 up and a distance of 3 back put the camera at
    // (0, 2, -3).
    ExpectRigNear(cam->transform()->position(), {0, 2, -3});

    // The first layer name is valid and the second is not, so the message must point to index 1 of
    // the mask and not just to the component.
    content().Write("scenes/Bad.json", R"({"objects": [{"name": "C", "components": [
        {"type": "Camera", "cullingMask": ["Default", "Nowhere"]}]}]})");
    LogCapture cap;
    EXPECT_FALSE(SceneManager::LoadSceneNow("Bad"));
    EXPECT_TRUE(cap.Contains("Bad.json"));
    EXPECT_TRUE(cap.Contains("/objects/0/components/0/cullingMask/1"));
    EXPECT_TRUE(cap.Contains("Nowhere"));
}

}  // namespace
}  // namespace vorn
