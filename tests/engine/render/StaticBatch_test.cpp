// Static level geometry merged per look: who joins, who stays on its own, colours per vertex, and
// that a batch is rebuilt (and only then) when a member is hidden, destroyed, moved or recoloured.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/render/Renderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/StaticBatch.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class Spinner : public Script {
public:
    static void Reflect(Reflector& r) { Script::Reflect(r); }
};

}  // namespace
VORN_COMPONENT(Spinner)
namespace {

class StaticBatchTest : public test::EngineTest {
protected:
    Renderer* Cube(const Vector3& at, Material* m, Transform* parent = nullptr) {
        GameObject* go = CreatePrimitive(PrimitiveType::Cube, parent);
        go->transform()->SetPosition(at);
        go->GetComponent<Renderer>()->SetMaterial(m);
        return go->GetComponent<Renderer>();
    }
    void Settle() {
        for (int i = 0; i <= StaticBatches::kSettleFrames; ++i) batches.Update(RenderWorld::Get().renderers);
    }
    size_t Triangles() const {
        size_t n = 0;
        for (const StaticBatch* b : batches.batches()) n += b->mesh->triangles.size() / 3;
        return n;
    }
    Material ground, wall;
    StaticBatches batches;
};

TEST_F(StaticBatchTest, StillLevelMeshesMergePerLookInWorldSpace) {
    Material glass, glowing;
    glass.blendMode = BlendMode::Alpha;
    glowing.SetColor("_EmissionColor", Color(0.5f, 0, 0, 1));
    Cube({0, 0, 0}, &ground);
    Cube({4, 0, 0}, &ground)->transform()->SetLocalScale({2, 1, 1});
    Cube({0, 0, 4}, &glowing);
    Renderer* seeThrough = Cube({0, 0, 8}, &glass);
    GameObject* mover = GameObject::Create("Mover");
    mover->AddComponent<Spinner>();
    Renderer* scripted = Cube({0, 0, 12}, &ground, mover->transform());

    batches.Update(RenderWorld::Get().renderers);
    EXPECT_TRUE(batches.batches().empty()) << "nothing joins before it has stood still";
    EXPECT_EQ(batches.loose().size(), 5u);

    Settle();
    ASSERT_EQ(batches.batches().size(), 2u);
    EXPECT_EQ(Triangles(), 3u * 12);
    EXPECT_EQ((std::vector<Renderer*>(batches.loose())), (std::vector<Renderer*>{seeThrough, scripted}));
    for (const StaticBatch* b : batches.batches()) {
        EXPECT_EQ(b->colors.size(), b->mesh->vertices.size());
        EXPECT_EQ(b->material->color(), Color::white) << "colours are per vertex";
        if (b->members.size() != 2) continue;
        // The scaled cube reaches from x=3 to x=5: the merged mesh is in world space.
        EXPECT_NEAR(b->bounds.min().x, -0.5f, 1e-5f);
        EXPECT_NEAR(b->bounds.max().x, 5.0f, 1e-5f);
        const Vector3 n = b->mesh->normals[0];
        EXPECT_NEAR(n.magnitude(), 1.0f, 1e-5f);
    }
}

TEST_F(StaticBatchTest, DifferentColoursShareABatchThroughVertexColours) {
    Cube({0, 0, 0}, &ground);
    Renderer* red = Cube({2, 0, 0}, &ground);
    red->material()->SetColor(Color::red);  // its own instance, as content colours make
    wall.SetColor(Color::blue);
    Cube({4, 0, 0}, &wall);
    Settle();
    ASSERT_EQ(batches.batches().size(), 1u);
    const StaticBatch& b = *batches.batches()[0];
    ASSERT_EQ(b.colors.size(), 3u * 24);
    EXPECT_EQ(b.colors[0], Color::white);
    EXPECT_EQ(b.colors[24], Color::red);
    EXPECT_EQ(b.colors[48], Color::blue);
}

TEST_F(StaticBatchTest, FarApartPiecesGetBatchesOfTheirOwnArea) {
    Cube({0, 0, 0}, &ground);
    Cube({1, 0, 1}, &ground);
    Cube({batches.cellSize * 3, 0, 0}, &ground);
    Settle();
    EXPECT_EQ(batches.batches().size(), 2u);
}

TEST_F(StaticBatchTest, HiddenDestroyedMovedOrRecolouredMembersLeaveTheirBatch) {
    Renderer* a = Cube({0, 0, 0}, &ground);
    Renderer* b = Cube({2, 0, 0}, &ground);
    Renderer* c = Cube({4, 0, 0}, &ground);
    Renderer* d = Cube({6, 0, 0}, &ground);
    Renderer* e = Cube({8, 0, 0}, &ground);
    Settle();
    ASSERT_EQ(batches.batches().size(), 1u);
    EXPECT_EQ(Triangles(), 5u * 12);
    int rebuilds = batches.rebuilds();

    // Nothing changed: nothing to rebuild.
    batches.Update(RenderWorld::Get().renderers);
    EXPECT_EQ(batches.rebuilds(), rebuilds);

    struct Case {
        const char* what;
        std::function<void()> act;
        Renderer* loose;  // null: gone from the world
    };
    const Case cases[] = {
        {"hidden", [&] { a->gameObject()->SetActive(false); }, nullptr},
        {"renderer off", [&] { b->SetEnabled(false); }, nullptr},
        {"destroyed", [&] { Object::DestroyImmediate(c->gameObject()); }, nullptr},
        {"moved", [&] { d->transform()->Translate({0, 1, 0}); }, d},
        {"recoloured", [&] { e->material()->SetColor(Color::green); }, e},
    };
    size_t members = 5;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.act();
        batches.Update(RenderWorld::Get().renderers);
        --members;
        if (members > 0) ++rebuilds;  // an emptied batch is dropped, not rebuilt
        EXPECT_EQ(batches.rebuilds(), rebuilds);
        EXPECT_EQ(Triangles(), members * 12);
        if (k.loose) {
            EXPECT_FALSE(batches.IsBatched(k.loose));
            EXPECT_NE(std::find(batches.loose().begin(), batches.loose().end(), k.loose), batches.loose().end());
        }
    }
    ASSERT_TRUE(batches.batches().empty());
    EXPECT_EQ(batches.TakeReleasedMeshes().size(), 1u) << "the emptied batch hands back its mesh";

    // Shown again it joins again, the recoloured one too once its colour holds, with its new
    // colour; the one that moved stays on its own.
    a->gameObject()->SetActive(true);
    Settle();
    EXPECT_TRUE(batches.IsBatched(a));
    EXPECT_FALSE(batches.IsBatched(d));
    EXPECT_TRUE(batches.IsBatched(e));
    ASSERT_EQ(batches.batches().size(), 1u);
    const std::vector<Color>& colors = batches.batches()[0]->colors;
    EXPECT_NE(std::find(colors.begin(), colors.end(), Color::green), colors.end());

    // A colour change on the shared material: its member leaves at once and comes back with
    // the new colour once it holds.
    rebuilds = batches.rebuilds();
    ground.SetColor(Color::red);
    batches.Update(RenderWorld::Get().renderers);
    EXPECT_FALSE(batches.IsBatched(a));
    Settle();
    EXPECT_TRUE(batches.IsBatched(a));
    EXPECT_EQ(batches.rebuilds(), rebuilds + 2);
    const std::vector<Color>& now = batches.batches()[0]->colors;
    EXPECT_NE(std::find(now.begin(), now.end(), Color::red), now.end());
}

TEST_F(StaticBatchTest, MeshEditsRebuildTheBatch) {
    Mesh tri;
    tri.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri.triangles = {0, 1, 2};
    GameObject* go = GameObject::Create("Tri");
    go->AddComponent<MeshFilter>()->SetMesh(&tri);
    go->AddComponent<MeshRenderer>()->SetMaterial(&ground);
    Settle();
    ASSERT_EQ(Triangles(), 1u);
    tri.vertices.push_back({1, 1, 0});
    tri.triangles.insert(tri.triangles.end(), {1, 3, 2});
    tri.Changed();
    Settle();
    EXPECT_EQ(Triangles(), 2u);
}

}  // namespace
}  // namespace vorn
