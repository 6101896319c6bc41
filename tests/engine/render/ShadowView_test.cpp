// The shadow map's box: it holds the whole view up to the shadow distance and the casters above
// it, leaves the far view out, steps by whole texels while the camera only moves, and its size
// follows the window or a setting.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/Camera.h"
#include "engine/render/ShadowView.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// The tests fit a shadow box to a camera with FitShadowView, then push world points through its
// viewProj and see whether they land between -1 and 1 on each axis. The fixture makes a fresh
// camera for each test, which places it before fitting, because the box depends on the camera's
// pose and lens at that moment. Later tests cover when a fitted box may be used again:
// ShadowViewHolds judges the box against the view, and FarSliceCadence also weighs the light, map
// size, casters and camera it was drawn for. The map size table at the end needs no engine and
// uses a plain TEST.
class ShadowViewTest : public test::EngineTest {
protected:
    void SetUp() override { camera = GameObject::Create("Cam")->AddComponent<Camera>(); }
    Vector3 Clip(const ShadowView& v, const Vector3& p) { return v.viewProj.MultiplyPoint(p); }
    static bool Inside(const Vector3& c) {
        // The small margin is for rounding, since points on the very edge of the view may land on
        // the edge of the box.
        return std::fabs(c.x) <= 1.0001f && std::fabs(c.y) <= 1.0001f && std::fabs(c.z) <= 1.0001f;
    }
    Camera* camera = nullptr;
};

TEST_F(ShadowViewTest, HoldsTheViewUpToTheDistanceAndTheCastersAboveIt) {
    struct Case {
        // light is the direction the light travels, so y is negative for a sun above, and going
        // against it leads up to the casters.
        Vector3 position, euler, light;
        float fov;
        bool ortho;
    };
    // In the third case the light runs straight down along the camera's forward, so neither the
    // world's up nor the view direction can serve to orient the box across the light.
    const Case cases[] = {
        {{0, 4, -6}, {15, 0, 0}, {0.3f, -1, 0.4f}, 60, false},     // the follow camera behind the player
        {{10, 2, 30}, {5, 130, 0}, {-0.5f, -0.7f, 0.2f}, 70, false},  // turned, low sun
        {{0, 30, 0}, {90, 0, 0}, {0, -1, 0}, 40, false},           // straight down under a noon sun
        {{-5, 8, 3}, {30, -60, 0}, {0.3f, -1, 0.4f}, 60, true},     // orthographic
    };
    const float distance = 30;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "camera at " << k.position << " turned " << k.euler);
        camera->transform()->SetPositionAndRotation(k.position, Quaternion::Euler(k.euler));
        camera->fieldOfView = k.fov;
        camera->orthographic = k.ortho;
        camera->orthographicSize = 6;
        const Vector3 light = k.light.normalized();
        const ShadowView v = FitShadowView(*camera, light, 0, distance, 1024);
        EXPECT_FLOAT_EQ(v.distance, distance);
        // Points across the view between the near plane and the distance, and casters 40 m
        // above each towards the light.
        Transform* t = camera->transform();
        for (float d : {camera->nearClipPlane, 3.0f, 12.0f, distance})
            for (float sx : {-1.0f, 0.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f}) {
                    // Half the height of the view at depth d. In perspective it grows with depth:
                    // at 12 m and 60 degrees it is 12 * tan(30) = 6.9 m. In orthographic it is the
                    // fixed 6.
                    const float hh = k.ortho ? camera->orthographicSize : d * std::tan(k.fov * 0.5f * Mathf::Deg2Rad);
                    const Vector3 p = t->position() + t->forward() * d + t->right() * (sx * hh * camera->aspect()) +
                                      t->up() * (sy * hh);
                    EXPECT_TRUE(Inside(Clip(v, p))) << "view point " << p << " at depth " << d;
                    // Moving along the light leaves a point at the same place on the map, so this
                    // checks the depth range alone.
                    EXPECT_TRUE(Inside(Clip(v, p - light * 40.0f))) << "caster above " << p;
                }
        // Far beyond the distance, straight ahead, the map does not reach.
        EXPECT_FALSE(Inside(Clip(v, t->position() + t->forward() * distance * 4))) << "far view";
    }
}

TEST_F(ShadowViewTest, CastersAreCulledToTheLightsBox) {
    // The follow camera behind the player at the origin, the sun high and from behind.
    camera->transform()->SetPositionAndRotation({0, 4, -6}, Quaternion::Euler(15, 0, 0));
    const Vector3 light = Vector3(0.2f, -1, 0.3f).normalized();
    const ShadowView v = FitShadowView(*camera, light, 0, 30, 1024);
    // The box is treated like a camera's frustum, so the same plane test that culls for a view can
    // cull casters for the light.
    const auto planes = GeometryUtility::CalculateFrustumPlanes(v.viewProj);
    struct Case {
        const char* what;
        Vector3 centre, size;
        bool drawn;
    };
    // A box counts as drawn if any part reaches in. The floor's centre, at z = 100, is far
    // outside, but it runs from z = -100 to 300 and so passes beneath the view.
    const Case cases[] = {
        {"the player", {0, 1, 0}, {0.6f, 2, 0.6f}, true},
        {"the floor under everything", {0, -0.5f, 100}, {20, 1, 400}, true},
        {"a tower beside the view", {-25, 10, 15}, {4, 20, 4}, true},
        {"a platform high above, towards the sun", Vector3(0, 1, 10) - light * 45, {3, 1, 3}, true},
        {"a wall far ahead", {0, 3, 90}, {20, 6, 1}, false},
        {"a piece far to the side", {120, 0, 10}, {4, 4, 4}, false},
        {"deep under the floor, beyond every receiver", Vector3(0, 1, 10) + light * 80, {2, 2, 2}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, Bounds(k.centre, k.size)), k.drawn) << k.what;
}

TEST_F(ShadowViewTest, ANearSliceIsSmallerThanTheWholeView) {
    camera->transform()->SetPositionAndRotation({0, 4, -6}, Quaternion::Euler(15, 0, 0));
    const Vector3 light = Vector3(0.3f, -1, 0.4f).normalized();
    const ShadowView nearSlice = FitShadowView(*camera, light, 0, 12, 1024);
    const ShadowView farSlice = FitShadowView(*camera, light, 12, 50, 1024);
    // The near slice must be at least three times finer, which is what makes splitting the
    // distance worthwhile.
    EXPECT_LT(nearSlice.texel * 3, farSlice.texel);
    Transform* t = camera->transform();
    EXPECT_TRUE(Inside(Clip(nearSlice, t->position() + t->forward() * 6)));
    EXPECT_TRUE(Inside(Clip(farSlice, t->position() + t->forward() * 30)));
    // 30 m ahead lies beyond the near slice's 12 m and within the far one's 12 to 50.
    EXPECT_FALSE(Inside(Clip(nearSlice, t->position() + t->forward() * 30)));
}

TEST_F(ShadowViewTest, MovingTheCameraShiftsTheMapByWholeTexels) {
    const Vector3 light = Vector3(0.3f, -1, 0.4f).normalized();
    const int size = 1024;
    // The rotation stays the same throughout; whole-texel steps are expected only while the camera
    // moves without turning.
    camera->transform()->SetPositionAndRotation({0, 4, -6}, Quaternion::Euler(15, 20, 0));
    const ShadowView a = FitShadowView(*camera, light, 0, 30, size);
    const Vector3 probe(3, 0, 7);
    for (const Vector3 step : {Vector3(0.013f, 0, 0), Vector3(0.4f, 0.1f, 1.7f), Vector3(-6.3f, 0, 11.1f)}) {
        SCOPED_TRACE(testing::Message() << "moved by " << step);
        camera->transform()->SetPosition(Vector3(0, 4, -6) + step);
        const ShadowView b = FitShadowView(*camera, light, 0, 30, size);
        // The scale must not change either: with another texel size the two grids could not line
        // up, whatever the shift.
        EXPECT_FLOAT_EQ(a.texel, b.texel);
        const Vector3 pa = Clip(a, probe), pb = Clip(b, probe);
        // Clip space is 2 wide and spans the whole map, so a difference times 1024 / 2 is in
        // texels: 1/512 is one texel. A fraction here would make shadow edges shimmer as the
        // camera moves.
        const float tx = (pb.x - pa.x) * size / 2, ty = (pb.y - pa.y) * size / 2;
        EXPECT_NEAR(tx, std::round(tx), 0.02f);
        EXPECT_NEAR(ty, std::round(ty), 0.02f);
    }
}

TEST_F(ShadowViewTest, AFittedBoxHoldsItsSliceUntilTheViewMovesOutOfIt) {
    const Vector3 light = Vector3(0.3f, -1, 0.4f).normalized();
    Transform* t = camera->transform();
    t->SetPositionAndRotation({0, 4, -6}, Quaternion::Euler(15, 20, 0));
    const ShadowView far = FitShadowView(*camera, light, 12, 40, 1024);
    EXPECT_TRUE(ShadowViewHolds(far, *camera, 12, 40));
    // The same box is asked about a slice reaching 80 m, which it was not fitted for.
    EXPECT_FALSE(ShadowViewHolds(far, *camera, 12, 80)) << "a longer slice";
    t->SetPosition({0, 4, 20});
    EXPECT_FALSE(ShadowViewHolds(far, *camera, 12, 40)) << "ran 26 m on";
    // Back at the starting position, so the 90 degree turn from 20 to 110 is the only difference.
    t->SetPositionAndRotation({0, 4, -6}, Quaternion::Euler(15, 110, 0));
    EXPECT_FALSE(ShadowViewHolds(far, *camera, 12, 40)) << "turned to the side";
}

TEST_F(ShadowViewTest, TheFarSliceIsKeptOneFrameWhileNothingButTimeChanged) {
    const Vector3 light = Vector3(0.3f, -1, 0.4f).normalized();
    Camera* other = GameObject::Create("Other")->AddComponent<Camera>();
    struct Case {
        const char* what;
        // Acts on the cadence it is given or, through a capture, on the camera, between the
        // drawing and the question.
        std::function<void(FarSliceCadence&)> change;
        bool kept;
        // The defaults repeat the values the slice is drawn with below, so a case names only what
        // it changes.
        Vector3 light = Vector3(0.3f, -1, 0.4f).normalized();
        int mapSize = 1024, casters = 1;
        Camera* camera = nullptr;  // null: the one it was drawn for
    };
    // Kept() records that a frame has reused the slice, and the next must draw again: at most one
    // frame is skipped in a row.
    Case cases[] = {
        {"the next frame", [](FarSliceCadence&) {}, true},
        {"the frame after a kept one", [](FarSliceCadence& c) { c.Kept(); }, false},
        {"after a cut far along the course", [&](FarSliceCadence&) { camera->transform()->SetPosition({0, 4, 60}); }, false},
        {"after turning round", [&](FarSliceCadence&) { camera->transform()->SetRotation(Quaternion::Euler(15, 180, 0)); },
         false},
        {"a wider view", [&](FarSliceCadence&) { camera->fieldOfView = 100; }, false},
        {"forgotten", [](FarSliceCadence& c) { c.Forget(); }, false},
        {"the sun moved", [](FarSliceCadence&) {}, false, Vector3(-0.3f, -1, 0.4f).normalized()},
        {"another map size", [](FarSliceCadence&) {}, false, light, 2048},
        {"other casters (batching off)", [](FarSliceCadence&) {}, false, light, 1024, 2},
        {"another camera", [](FarSliceCadence&) {}, false, light, 1024, 1, other},
    };
    for (Case& k : cases) {
        // Cases move, turn and widen the shared camera, so its pose and lens are put back before
        // each one.
        camera->transform()->SetPositionAndRotation({0, 4, -6}, Quaternion::Euler(15, 20, 0));
        camera->fieldOfView = 60;
        // The same pose as the first camera, so only its being another camera can refuse the
        // slice.
        other->transform()->SetPositionAndRotation({0, 4, -6}, Quaternion::Euler(15, 20, 0));
        FarSliceCadence cadence;
        EXPECT_FALSE(cadence.Keep(*camera, light, 12, 40, 1024, 1)) << "nothing drawn yet";
        // Hands over the box with the light, map size and caster count it was drawn with, which
        // the later question is compared against.
        cadence.Drawn(FitShadowView(*camera, light, 12, 40, 1024), *camera, light, 1024, 1);
        k.change(cadence);
        EXPECT_EQ(cadence.Keep(k.camera ? *k.camera : *camera, k.light, 12, 40, k.mapSize, k.casters), k.kept) << k.what;
    }
}

TEST(ShadowMapSizeTest, FollowsTheWindowUnlessSet) {
    struct Case {
        int w, h, setting, size;
    };
    // A setting of 0 takes the size from the window. Others go up to a power of two and stay
    // within 256 and 4096: 1500 becomes 2048, 100 becomes 256, 99999 becomes 4096.
    const Case cases[] = {
        {1280, 720, 0, 1024}, {1920, 1080, 0, 1024}, {2560, 1440, 0, 2048}, {3840, 2160, 0, 2048},
        {320, 200, 0, 512},   {1280, 720, 2048, 2048}, {1280, 720, 1500, 2048}, {1280, 720, 100, 256},
        {1280, 720, 99999, 4096},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ShadowMapSize(k.w, k.h, k.setting), k.size) << k.w << "x" << k.h << " setting " << k.setting;
}

}  // namespace
}  // namespace vorn
