// Camera projections and rays, frustum tests, Camera::main, renderers' materials and bounds,
// primitive meshes and content loading of the render components.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Exercises cameras, meshes and renderers through live engine objects and compares the numbers
// they report. CameraTest and RendererTest run on the engine fixture, while the PrimitiveMesh
// tests need no scene and use plain TEST. Camera tests get a tagged camera from MakeCamera,
// project points or build rays, and compare vectors here, component by component within eps.
// Renderer tests follow a material from the shared asset to the per-renderer instance and on to
// DrawMaterial, then check bounds. The last test goes through JSON content and a scene load
// instead of building objects in code.
void ExpectCameraNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public test::EngineTest {
protected:
    // The tag lets Camera::main() find this camera, so a test that needs an untagged one has to
    // build it by hand. Angles are in degrees, and the defaults of the other camera settings stay
    // in force.
    Camera* MakeCamera(Vector3 pos, Vector3 euler, bool ortho = false) {
        GameObject* go = GameObject::Create("Cam");
        go->SetTag("MainCamera");
        go->transform()->SetPositionAndRotation(pos, Quaternion::Euler(euler));
        auto* cam = go->AddComponent<Camera>();
        cam->orthographic = ortho;
        return cam;
    }
};

TEST_F(CameraTest, PointAheadProjectsToTheScreenCentreAtItsDistance) {
    // The field of view is left at its default, and the top edge expectation below depends on that
    // being 60 degrees: half of it is 30, and tan(30 deg) * 10 is about 5.77, so the edge is at y
    // = 6.77.
    Camera* cam = MakeCamera({0, 1, -10}, {0, 0, 0});
    // The z of a projected point is its distance along the view axis in world units, not a 0 to 1
    // depth: from z = -10 to z = 0 is 10.
    ExpectCameraNear(cam->WorldToScreenPoint({0, 1, 0}), {Screen::width() / 2.0f, Screen::height() / 2.0f, 10});
    ExpectCameraNear(cam->WorldToViewportPoint({0, 1, 0}), {0.5f, 0.5f, 10});
    // The top edge of the view at distance 10 is tan(30 deg) * 10 above the axis.
    ExpectCameraNear(cam->WorldToViewportPoint({0, 1 + std::tan(30 * Mathf::Deg2Rad) * 10, 0}), {0.5f, 1, 10});
}

TEST_F(CameraTest, ScreenAndWorldRoundTrip) {
    struct Case {
        Vector3 pos, euler;
        bool ortho;
    };
    const Case cams[] = {{{0, 0, 0}, {0, 0, 0}, false}, {{3, 5, -2}, {30, 45, 0}, false}, {{-1, 2, 7}, {10, 200, 5}, true}};
    // These are in camera space with positive z, so each point stays in front of whichever camera
    // is being tried.
    const Vector3 points[] = {{0.5f, 0.2f, 4}, {-3, 1, 12}, {2, -2, 30}};
    for (const Case& c : cams) {
        Camera* cam = MakeCamera(c.pos, c.euler, c.ortho);
        for (const Vector3& local : points) {
            // The camera object is unscaled, so local z survives as the view distance and can be
            // compared with s.z below.
            const Vector3 world = cam->transform()->TransformPoint(local);
            const Vector3 s = cam->WorldToScreenPoint(world);
            ExpectCameraNear(cam->ScreenToWorldPoint(s), world, 2e-3f);
            EXPECT_NEAR(s.z, local.z, 1e-3f);
            // The ray through the screen point passes through the world point.
            const Ray ray = cam->ScreenPointToRay(s);
            const Vector3 toPoint = world - ray.origin;
            // For a unit direction the cross product's length is |toPoint| times the sine of the
            // angle between them. Scaling the tolerance by |toPoint| therefore bounds the angle,
            // equally for near and far points.
            EXPECT_NEAR(Vector3::Cross(ray.direction, toPoint).magnitude(), 0, 2e-3f * toPoint.magnitude());
            // The cross product is also zero for a point straight behind the origin; the dot
            // product rules that out.
            EXPECT_GT(Vector3::Dot(ray.direction, toPoint), 0);
        }
        // Destroyed at once, so that the next case does not run beside a leftover camera with the
        // same tag.
        Object::DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, ViewportRayStartsOnTheNearPlane) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 90, 0});
    const Ray centre = cam->ViewportPointToRay({0.5f, 0.5f, 0});
    ExpectCameraNear(centre.direction, Vector3::right);
    // The camera sits at the world origin, so the ray's origin is just the near distance along the
    // view direction.
    ExpectCameraNear(centre.origin, Vector3::right * cam->nearClipPlane);
    const Ray corner = cam->ViewportPointToRay({1, 1, 0});
    EXPECT_GT(corner.direction.y, 0);
    EXPECT_LT(corner.direction.z, 0);  // right of a camera looking along +x is -z
}

TEST_F(CameraTest, FrustumTestKeepsBoxesInViewOrTouchingIt) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    // The far plane cases rest on this value: the box at 99.8 spans 99.3 to 100.3 and crosses it,
    // while the one at 150 is wholly past it.
    cam->farClipPlane = 100;
    const auto planes = GeometryUtility::CalculateFrustumPlanes(cam);
    struct Case {
        Vector3 centre, size;
        bool visible;
    };
    // Half the view height at distance 10 is about 5.77, and half the width is that times the
    // aspect. The wide box spans x from 7 to 17, so its centre can be outside while part of it is
    // in view.
    const Case cases[] = {
        {{0, 0, 10}, {1, 1, 1}, true},     // straight ahead
        {{0, 0, -10}, {1, 1, 1}, false},   // behind
        {{50, 0, 10}, {1, 1, 1}, false},   // far to the right
        {{0, 0, 150}, {1, 1, 1}, false},   // beyond the far plane
        {{0, 0, 0.1f}, {1, 1, 1}, true},   // around the near plane
        {{12, 0, 10}, {10, 1, 1}, true},   // straddles the right edge
        {{0, 0, 99.8f}, {1, 1, 1}, true},  // straddles the far plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, Bounds(c.centre, c.size)), c.visible) << c.centre;
    // Planes face inwards: the point ahead is on the positive side of all six.
    for (const Plane& p : planes) EXPECT_GT(p.GetDistanceToPoint({0, 0, 10}), 0);
}

TEST_F(CameraTest, MainIsTheLiveTaggedCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* other = GameObject::Create("Other");
    // Has no MainCamera tag, so main() must pass over it rather than fall back to the one camera
    // there is.
    other->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* cam = MakeCamera({}, {});
    EXPECT_EQ(Camera::main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    cam->SetEnabled(true);
    EXPECT_EQ(Camera::main(), cam);
    // The untagged camera is counted here too; the tag matters to main() alone.
    EXPECT_EQ(Camera::allCamerasCount(), 2);
}

TEST_F(CameraTest, TargetTextureSetsThePixelSize) {
    Camera* cam = MakeCamera({}, {});
    RenderTexture rt(256, 128);
    cam->SetTargetTexture(&rt);
    EXPECT_EQ(cam->pixelWidth(), 256);
    EXPECT_EQ(cam->pixelHeight(), 128);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    // Clearing the target returns the camera to the screen size, and also drops its pointer to rt,
    // a local that ends with this test body.
    cam->SetTargetTexture(nullptr);
    EXPECT_EQ(cam->pixelWidth(), Screen::width());
}

TEST(PrimitiveMesh, SizesMatchTheUnitShapes) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
    };
    // Sizes are full extents, not half. Plane is flat in y and Quad in z, so each has one zero
    // extent.
    const Case cases[] = {{PrimitiveType::Cube, {1, 1, 1}},     {PrimitiveType::Sphere, {1, 1, 1}},
                          {PrimitiveType::Capsule, {1, 2, 1}},  {PrimitiveType::Cylinder, {1, 2, 1}},
                          {PrimitiveType::Plane, {10, 0, 10}},  {PrimitiveType::Quad, {1, 1, 0}},
                          {PrimitiveType::Cone, {1, 1, 1}}};
    for (const Case& c : cases) {
        Mesh* m = Mesh::Primitive(c.type);
        // An assertion rather than an expectation, since m is dereferenced right after.
        ASSERT_NE(m, nullptr);
        ExpectCameraNear(m->bounds().size(), c.size, 1e-3f);
        EXPECT_EQ(m->triangles.size() % 3, 0u);
        EXPECT_EQ(m->normals.size(), m->vertices.size());
        EXPECT_TRUE(m->Validate()) << m->name();
    }
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::None), nullptr);
}

TEST(PrimitiveMesh, BadAuthoredIndicesAreDroppedWithAWarning) {
    LogCapture cap;
    Mesh m;
    m.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    // Three vertices allow indices 0 to 2. The first triangle is good, the second refers to vertex
    // 7, and the last 2 is left over without a full triangle. Validate returns false and also
    // repairs the list in place, keeping the first three.
    m.triangles = {0, 1, 2, 0, 1, 7, 2};
    EXPECT_FALSE(m.Validate());
    EXPECT_EQ(m.triangles, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(cap.Contains("bad indices"));
}

class RendererTest : public test::EngineTest {};

TEST_F(RendererTest, MaterialIsAPerRendererInstance) {
    Material shared;
    shared.SetName("Floor");
    shared.SetColor(Color::green);
    GameObject* a = CreatePrimitive(PrimitiveType::Cube);
    GameObject* b = CreatePrimitive(PrimitiveType::Cube);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    ra->SetMaterial(&shared);
    rb->SetMaterial(&shared);

    // The first call copies the shared material and puts the copy in this renderer's slot. Later
    // calls return that same copy, so edits reach neither the shared asset nor the other renderer.
    Material* inst = ra->material();
    EXPECT_NE(inst, &shared);
    EXPECT_EQ(inst->name(), "Floor (Instance)");
    EXPECT_EQ(ra->material(), inst);  // made once
    inst->SetColor("_EmissionColor", Color::red);
    // The overload without a name writes "_Color", as the lookup by name below shows.
    inst->SetColor(Color::blue);
    inst->SetMainTextureOffset({0.25f, 0});
    EXPECT_EQ(inst->GetColor("_EmissionColor"), Color::red);
    EXPECT_EQ(inst->GetColor("_Color"), Color::blue);
    EXPECT_EQ(inst->GetTextureOffset("_MainTex"), Vector2(0.25f, 0));
    EXPECT_EQ(shared.color(), Color::green);
    EXPECT_EQ(rb->sharedMaterial(), &shared);
    EXPECT_EQ(ra->DrawMaterial(0), inst);
}

TEST_F(RendererTest, CloneCopiesTheInstanceAndOutlivesTheOriginal) {
    GameObject* a = CreatePrimitive(PrimitiveType::Cube);
    // Asking for material() gives the original an instance of its own, which is what the clone
    // then has to copy and not share.
    a->GetComponent<Renderer>()->material()->SetColor(Color::red);
    GameObject* b = Instantiate(a);
    auto* rb = b->GetComponent<Renderer>();
    EXPECT_NE(rb->DrawMaterial(0), a->GetComponent<Renderer>()->DrawMaterial(0));
    Object::Destroy(a);
    // Destroy takes effect with the frame, so one must run before checking that the clone's
    // material does not depend on the original.
    Frames(1);
    ASSERT_NE(rb->DrawMaterial(0), nullptr);
    EXPECT_EQ(rb->DrawMaterial(0)->color(), Color::red);
    EXPECT_EQ(rb->material(), rb->DrawMaterial(0));  // already its own
}

TEST_F(RendererTest, MaterialsMakesAnInstancePerSlot) {
    Material m1, m2;
    GameObject* go = CreatePrimitive(PrimitiveType::Sphere);
    auto* r = go->GetComponent<MeshRenderer>();
    r->SetSharedMaterials({&m1, &m2});
    auto list = r->materials();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list[0], &m1);
    EXPECT_NE(list[1], &m2);
    // Equal lists mean equal pointers: the second call makes no further copies.
    EXPECT_EQ(r->materials(), list);
}

TEST_F(RendererTest, BoundsFollowTheTransform) {
    GameObject* go = CreatePrimitive(PrimitiveType::Cube);
    go->transform()->SetPosition({2, 3, 4});
    go->transform()->SetLocalScale({2, 4, 6});
    const Bounds b = go->GetComponent<Renderer>()->bounds();
    ExpectCameraNear(b.center, {2, 3, 4});
    ExpectCameraNear(b.size(), {2, 4, 6});
    // A quarter turn about y swaps the x and z extents, so 2, 4, 6 becomes 6, 4, 2.
    go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    ExpectCameraNear(go->GetComponent<Renderer>()->bounds().size(), {6, 4, 2});
}

TEST_F(RendererTest, SkinnedStandInReportsAuthoredBounds) {
    GameObject* go = GameObject::Create("Enemy");
    auto* s = go->AddComponent<SkinnedMeshRenderer>();
    s->primitive = PrimitiveType::Capsule;
    // With no authored size yet, the bounds are those of the primitive, a capsule 2 high.
    ExpectCameraNear(s->bounds().size(), {1, 2, 1});
    // The authored centre is local: (0, 1, 0) plus the position (5, 0, 0) gives (5, 1, 0).
    s->boundsCenter = {0, 1, 0};
    s->boundsSize = {2, 2, 2};
    go->transform()->SetPosition({5, 0, 0});
    ExpectCameraNear(s->bounds().center, {5, 1, 0});
    ExpectCameraNear(s->bounds().size(), {2, 2, 2});
}

TEST_F(RendererTest, ContentBuildsCamerasLightsAndColouredMeshes) {
    // Written before the scene is loaded, because Box refers to it by its path under resources,
    // without the extension.
    content().Write("resources/Materials/Red.json", R"({"asset": "Material", "data": {"color": [1, 0, 0, 1]}})");
    content().Write("scenes/R.json", R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -8],
         "components": [{"type": "Camera", "fieldOfView": 50}, {"type": "CameraBrain", "defaultBlendTime": 1}]},
        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "lightType": "Directional", "shadows": "Hard"}]},
        {"name": "Box", "components": [{"type": "MeshFilter", "primitive": "Cube"},
                                      {"type": "MeshRenderer", "materials": [{"resource": "Materials/Red"}]}]},
        {"name": "Ball", "components": [{"type": "MeshFilter", "primitive": "Sphere"},
                                       {"type": "MeshRenderer", "color": [0, 0, 1, 1]}]}]})");
    SceneManager::LoadSceneNow("R");
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 50);
    auto* box = GameObject::Find("Box")->GetComponent<MeshRenderer>();
    ASSERT_NE(box->sharedMaterial(), nullptr);
    EXPECT_EQ(box->sharedMaterial()->color(), Color::red);
    // Ball names a colour and no material, so the result is read from what the renderer would draw
    // with.
    EXPECT_EQ(GameObject::Find("Ball")->GetComponent<MeshRenderer>()->DrawMaterial(0)->color(), Color::blue);
    EXPECT_EQ(GameObject::Find("Sun")->GetComponent<Light>()->shadows, LightShadows::Hard);
}

}  // namespace
}  // namespace vorn
