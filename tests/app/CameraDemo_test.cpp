// The camera demo scene, headless: the runner laps the course, the follow camera is pulled in
// front of the cream wall while the runner passes it and eases back out after.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

TEST(CameraDemoTest, FollowCameraStopsInFrontOfTheWallAndEasesBackOut) {
    Runtime rt;
    ASSERT_TRUE(rt.Boot("CameraDemo"));
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.015f);
    auto* body = GameObject::Find("CamFollow")->GetComponent<FollowBody>();
    ASSERT_NE(body, nullptr);
    Transform* cam = Camera::main()->transform();
    Transform* target = GameObject::Find("Run/Runner/CamTarget")->transform();
    rt.RunFrames(60, 1.0 / 60);
    EXPECT_FALSE(body->isCollided());
    EXPECT_NEAR(body->currentDistance(), body->cameraDistance, 1e-3f);

    rt.RunFrames(174, 1.0 / 60);  // 3.9 s: the runner is halfway along the wall
    ASSERT_TRUE(body->isCollided());
    EXPECT_LT(body->currentDistance(), 3.5f);
    // In front of the wall: the camera's sphere is clear of it, and the wall is right behind.
    const Vector3 at = cam->position();
    EXPECT_FALSE(Physics::CheckSphere(at, body->cameraRadius * 0.95f, body->collisionLayers,
                                      QueryTriggerInteraction::Ignore));
    bool wallJustBeyond = false;
    for (Collider* c : Physics::OverlapSphere(at, body->cameraRadius + 0.05f, body->collisionLayers,
                                              QueryTriggerInteraction::Ignore))
        wallJustBeyond |= c->gameObject()->name().rfind("Wall", 0) == 0;
    EXPECT_TRUE(wallJustBeyond);
    EXPECT_LT(Vector3::Distance(at, target->position()), 4.0f);

    rt.RunFrames(150, 1.0 / 60);  // 6.4 s: past the wall
    EXPECT_FALSE(body->isCollided());
    EXPECT_NEAR(body->currentDistance(), body->cameraDistance, 0.02f);
    rt.Shutdown();
}

}  // namespace
}  // namespace vorn
