// What a camera draws and in which order: one draw per material slot on its sub-mesh, opaque
// draws front to back, then transparent ones back to front; layers and the frustum cull.
#include <gtest/gtest.h>

#include "engine/render/DrawList.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/StaticBatch.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class DrawListTest : public test::EngineTest {
protected:
    void SetUp() override {
        GameObject* go = GameObject::Create("Cam");
        camera = go->AddComponent<Camera>();  // at the origin, looking along +z
    }
    Renderer* Cube(const char* name, float z, Material* m = nullptr) {
        GameObject* go = CreatePrimitive(PrimitiveType::Cube);
        go->SetName(name);
        go->transform()->SetPosition({0, 0, z});
        if (m) go->GetComponent<Renderer>()->SetMaterial(m);
        return go->GetComponent<Renderer>();
    }
    std::string Order() {
        list.Build(RenderWorld::Get().renderers, *camera);
        std::string s;
        for (const DrawItem& d : list.items()) s += (s.empty() ? "" : " ") + d.renderer->gameObject()->name();
        return s;
    }
    Camera* camera = nullptr;
    DrawList list;
};

TEST_F(DrawListTest, OpaqueFirstThenTransparentBackToFront) {
    Material alpha, faded, additive;
    alpha.blendMode = BlendMode::Alpha;
    faded.SetColor(Color(1, 1, 1, 0.5f));  // an opaque material with alpha below 1 blends too
    additive.blendMode = BlendMode::Additive;
    Cube("A", 5);
    Cube("T10", 10, &alpha);
    Cube("T20", 20, &faded);
    Cube("B", 15);
    Cube("T12", 12, &additive);
    auto* fx = GameObject::Create("Fx")->AddComponent<ParticleSystem>();
    fx->transform()->SetPosition({0, 0, 8});
    Cube("C", 15);  // as far as B: renderer order
    EXPECT_EQ(Order(), "A B C T20 T12 T10 Fx");
    EXPECT_EQ(list.opaqueCount(), 3u);
    EXPECT_EQ(list.items().back().material, fx->defaultMaterial());

    // From behind them both orders turn round; equal distances still keep renderer order.
    camera->transform()->SetPositionAndRotation({0, 0, 30}, Quaternion::Euler(0, 180, 0));
    EXPECT_EQ(Order(), "B C A Fx T10 T12 T20");
}

TEST_F(DrawListTest, EveryMaterialSlotDrawsItsSubMesh) {
    Mesh twoParts;
    twoParts.vertices = {{0, 0, 5}, {0, 1, 5}, {1, 1, 5}, {1, 0, 5}};
    twoParts.triangles = {0, 1, 2, 0, 2, 3};
    twoParts.subMeshes = {{0, 3}, {3, 3}};
    Material a, b, c;
    struct Case {
        Mesh* mesh;
        std::vector<Material*> materials;
        std::vector<int> subMeshes;  // of the draws, in order
    };
    const Case cases[] = {
        {nullptr, {&a, &b, &c}, {0, 0, 0}},     // one mesh, three materials: drawn three times
        {&twoParts, {&a, &b, &c}, {0, 1, 1}},   // the extra slot draws the last sub-mesh again
        {&twoParts, {&a}, {0}},                 // a sub-mesh without a slot is not drawn
        {&twoParts, {}, {0}},                   // no slot: one plain draw
    };
    for (const Case& k : cases) {
        Renderer* r = Cube("R", 5);
        if (k.mesh) r->GetComponent<MeshFilter>()->SetMesh(k.mesh);
        r->SetSharedMaterials(k.materials);
        list.Build(RenderWorld::Get().renderers, *camera);
        ASSERT_EQ(list.items().size(), k.subMeshes.size());
        for (size_t i = 0; i < k.subMeshes.size(); ++i) {
            EXPECT_EQ(list.items()[i].subMesh, k.subMeshes[i]);
            EXPECT_EQ(list.items()[i].material, i < k.materials.size() ? k.materials[i] : nullptr);
        }
        Object::DestroyImmediate(r->gameObject());
    }
    EXPECT_EQ(twoParts.GetSubMesh(1).indexStart, 3);
    EXPECT_EQ(twoParts.GetSubMesh(7).indexStart, 3);  // clamped to the last
    twoParts.subMeshes = {{3, 99}};
    EXPECT_EQ(twoParts.GetSubMesh(0).indexCount, 3);  // clamped to the triangle list
}

TEST_F(DrawListTest, LayersAndTheFrustumCull) {
    Cube("Seen", 5);
    Cube("Behind", -5);
    Renderer* hidden = Cube("OtherLayer", 6);
    hidden->gameObject()->SetLayer(5);
    camera->cullingMask = ~(1 << 5);
    auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    line->SetPositions({{-1, 0, 7}, {1, 0, 7}});
    EXPECT_EQ(Order(), "Seen Line");
}

TEST_F(DrawListTest, StaticBatchesSortAndCullLikeRenderers) {
    Material ground;
    for (float z : {5.0f, 6.0f, -20.0f, -21.0f}) Cube("Piece", z, &ground);
    Renderer* other = Cube("OtherLayer", 40, &ground);
    other->gameObject()->SetLayer(5);
    camera->cullingMask = ~(1 << 5);
    StaticBatches batches;
    for (int i = 0; i <= StaticBatches::kSettleFrames; ++i) batches.Update(RenderWorld::Get().renderers);
    ASSERT_EQ(batches.batches().size(), 3u) << "ahead, behind, and the other layer's";
    std::vector<Renderer*> loose = batches.loose();
    loose.push_back(Cube("Moving", 8));
    loose.push_back(Cube("Near", 2));
    list.Build(loose, *camera, &batches.batches());
    ASSERT_EQ(list.items().size(), 3u);
    EXPECT_EQ(list.items()[0].renderer->gameObject()->name(), "Near");
    const DrawItem& first = list.items()[1];
    ASSERT_NE(first.batch, nullptr);
    EXPECT_EQ(first.renderer, nullptr);
    EXPECT_NEAR(first.batch->bounds.center.z, 5.5f, 1e-4f) << "only the batch ahead of the camera";
    EXPECT_EQ(first.material, first.batch->material);
    EXPECT_EQ(list.items()[2].renderer->gameObject()->name(), "Moving");
}

}  // namespace
}  // namespace vorn
