// The level shapes: sizes and centring, outward winding and normals, closed surfaces, content
// form and bad sizes, and the stairs' step boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/ContentBuilder.h"
#include "engine/render/Renderer.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// One row of the table below. The label also becomes the name of the test, so two labels must stay
// different after punctuation and spaces turn into underscores.
struct ShapeCase {
    const char* label;
    PrimitiveType type;
    ShapeParams params;
    Vector3 size;  // expected bounds, centred on the origin
};

// Sets the box-like fields and leaves the radii at the ShapeParams defaults, so a row built with
// it varies nothing else.
ShapeParams Sized(int steps, float w, float h, float d) {
    ShapeParams p;
    p.steps = steps;
    p.width = w;
    p.height = h;
    p.depth = d;
    return p;
}
ShapeParams Ring(float radius, float tube) {
    ShapeParams p;
    p.radius = radius;
    p.tubeRadius = tube;
    return p;
}
ShapeParams Rounded(float w, float h, float d, float r) {
    ShapeParams p = Sized(1, w, h, d);
    p.cornerRadius = r;
    return p;
}

// The torus radius runs to the middle of the tube, so the hoop is 2 * (1.2 + 0.2) = 2.8 across and
// 2 * 0.2 = 0.4 high. The last two rows are the ends of the corner range: no rounding at all, and
// a radius of half the side, which leaves no flat part between the corners.
const ShapeCase kCases[] = {
    {"unit wedge", PrimitiveType::Wedge, {}, {1, 1, 1}},
    {"long ramp", PrimitiveType::Wedge, Sized(1, 2, 1.5f, 6), {2, 1.5f, 6}},
    {"unit torus", PrimitiveType::Torus, {}, {1, 0.3f, 1}},
    {"hoop", PrimitiveType::Torus, Ring(1.2f, 0.2f), {2.8f, 0.4f, 2.8f}},
    {"unit stairs", PrimitiveType::Stairs, {}, {1, 1, 1}},
    {"six steps", PrimitiveType::Stairs, Sized(6, 2, 1.5f, 3), {2, 1.5f, 3}},
    {"one step", PrimitiveType::Stairs, Sized(1, 1, 0.2f, 0.4f), {1, 0.2f, 0.4f}},
    {"unit rounded box", PrimitiveType::RoundedBox, {}, {1, 1, 1}},
    {"slab", PrimitiveType::RoundedBox, Rounded(4, 0.5f, 4, 0.12f), {4, 0.5f, 4}},
    {"sharp", PrimitiveType::RoundedBox, Rounded(2, 1, 1, 0), {2, 1, 1}},
    {"pill", PrimitiveType::RoundedBox, Rounded(1, 1, 1, 0.5f), {1, 1, 1}},
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {
protected:
    // The shape and, where it has one, its coarse version: both must be the same shape.
    std::vector<const Mesh*> Meshes() const {
        const Mesh* m = Mesh::Primitive(GetParam().type, GetParam().params);
        // A null mesh goes into the list too, so the bounds test has something to fail on instead
        // of looping over nothing.
        std::vector<const Mesh*> out{m};
        // Starts at 1 because Coarse(0) is the mesh itself and would be checked twice. Flat shapes
        // have no coarse levels and add nothing here.
        for (int level = 1; m && level <= Mesh::kCoarseLevels; ++level)
            if (m->Coarse(level)) out.push_back(m->Coarse(level));
        return out;
    }
};

TEST_P(ShapeTest, BoundsAreTheAskedSizeAroundTheOrigin) {
    const ShapeCase& c = GetParam();
    for (const Mesh* m : Meshes()) {
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->bounds().size().x, c.size.x, 1e-4f);
    EXPECT_NEAR(m->bounds().size().y, c.size.y, 1e-4f);
    EXPECT_NEAR(m->bounds().size().z, c.size.z, 1e-4f);
    // The length of the centre vector covers all three axes in one check.
    EXPECT_LT(m->bounds().center.magnitude(), 1e-4f);
    // Normals and uv are looked up with the same index as the vertices, so the arrays must have
    // equal lengths.
    EXPECT_EQ(m->normals.size(), m->vertices.size());
    EXPECT_EQ(m->uv.size(), m->vertices.size());
    }
}

// Each triangle faces the way its normals point (front faces outward), and normals are unit.
TEST_P(ShapeTest, WindingAgreesWithTheNormals) {
    for (const Mesh* m : Meshes()) {
    ASSERT_FALSE(m->triangles.empty());
    for (const Vector3& n : m->normals) EXPECT_NEAR(n.magnitude(), 1, 1e-4f);
    for (size_t i = 0; i < m->triangles.size(); i += 3) {
        const int a = m->triangles[i], b = m->triangles[i + 1], c = m->triangles[i + 2];
        const Vector3 f = Vector3::Cross(m->vertices[b] - m->vertices[a], m->vertices[c] - m->vertices[a]);
        // The cross product is twice the triangle's area. It is checked before normalizing, since
        // a triangle with no area has no direction to compare.
        ASSERT_GT(f.magnitude(), 1e-9f) << "degenerate triangle " << i / 3;
        // The limit is 0.2 and not nearly 1 because smooth normals on round parts lean away from
        // the flat triangle. A cosine of 0.2 allows about 78 degrees, while a triangle wound
        // inward gives a negative value.
        for (int v : {a, b, c})
            ASSERT_GT(Vector3::Dot(f.normalized(), m->normals[v]), 0.2f) << "triangle " << i / 3;
    }
    }
}

// Closed and consistently wound: every edge, by position, is used once each way.
TEST_P(ShapeTest, SurfaceIsClosed) {
    for (const Mesh* m : Meshes()) {
    using P = std::tuple<long, long, long>;
    // Vertices are matched by place, not by index: a hard edge or a uv seam stores the same point
    // several times, and by index each of those would look like a gap. Rounding to 1e-4 absorbs
    // float noise, so x = 0.5 becomes 5000.
    auto key = [&](int i) {
        const Vector3& v = m->vertices[i];
        return P{std::lround(v.x * 1e4f), std::lround(v.y * 1e4f), std::lround(v.z * 1e4f)};
    };
    std::map<std::pair<P, P>, int> edges;
    // Each triangle a, b, c adds the directed edges a-b, b-c and c-a; the modulo leads the last
    // corner back to the first.
    for (size_t i = 0; i < m->triangles.size(); i += 3)
        for (int k = 0; k < 3; ++k) ++edges[{key(m->triangles[i + k]), key(m->triangles[i + (k + 1) % 3])}];
    int open = 0;
    // A neighbour wound the same way runs along the shared edge in reverse. A hole leaves an edge
    // with no reverse, and a flipped triangle repeats its neighbour's direction and brings the
    // count to 2.
    for (const auto& [e, count] : edges) {
        auto back = edges.find({e.second, e.first});
        if (count != 1 || back == edges.end() || back->second != 1) ++open;
    }
    EXPECT_EQ(open, 0);
    }
}

// GoogleTest names may hold only letters, digits and underscores, so "unit wedge" becomes
// "unit_wedge". The cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string s = info.param.label;
    for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
});

TEST(ShapeParams, SlopeFacesUpAndBack) {
    const Mesh* m = Mesh::Primitive(PrimitiveType::Wedge, Sized(1, 1, 1, 2));
    // The slope rises 1 over a depth of 2, so it runs along (0, 1, 2). The normal (0, 2, -1) is
    // square to that: 2 * 1 - 1 * 2 = 0.
    const Vector3 slope = Vector3(0, 2, -1).normalized();
    int found = 0;
    // Counts the vertices with this normal. Four means the slope is a quad with corners of its
    // own, not shared with the sides, which would bend the shading.
    for (const Vector3& n : m->normals) found += (n - slope).magnitude() < 1e-4f;
    EXPECT_EQ(found, 4);
}

// Each box stands on the floor of the shape and grows by one rise, so the boxes are columns, not
// thin treads. With 4 steps in a 1 high, 2 deep shape, box 2 spans y from -0.5 to 0.25 and z from
// 0 to 0.5.
TEST(ShapeParams, StairsBoxesClimbForwardToTheTop) {
    const auto boxes = ShapeParams::StairsBoxes(Sized(4, 2, 1, 2));
    ASSERT_EQ(boxes.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(boxes[i].min().y, -0.5f, 1e-5f);
        EXPECT_NEAR(boxes[i].max().y, -0.5f + 0.25f * (i + 1), 1e-5f);
        EXPECT_NEAR(boxes[i].min().z, -1 + 0.5f * i, 1e-5f);
        EXPECT_NEAR(boxes[i].size().z, 0.5f, 1e-5f);
        EXPECT_NEAR(boxes[i].size().x, 2, 1e-5f);
    }
}

TEST(ShapeParams, SameSizesShareOneMeshAndDefaultsAreTheUnitShape) {
    const ShapeParams six = Sized(6, 2, 1.5f, 3);
    // These compare pointers: equal sizes must give the very same mesh, not one that merely looks
    // alike.
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Stairs, six), Mesh::Primitive(PrimitiveType::Stairs, six));
    EXPECT_NE(Mesh::Primitive(PrimitiveType::Stairs, six), Mesh::Primitive(PrimitiveType::Stairs));
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Stairs, ShapeParams{}), Mesh::Primitive(PrimitiveType::Stairs));
    // Sizes mean nothing to the older primitives.
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Cube, six), Mesh::Primitive(PrimitiveType::Cube));
}

// Rounded primitives keep a coarse version with half the segments (a half to a quarter of the
// triangles) and a coarsest one with fewer still, for things drawn small; flat ones have none,
// and an edited primitive drops them.
TEST(ShapeParams, RoundedPrimitivesHaveACoarseVersion) {
    struct Case {
        PrimitiveType type;
        ShapeParams params;
        bool coarse;
    };
    const Case cases[] = {
        {PrimitiveType::Sphere, {}, true},      {PrimitiveType::Capsule, {}, true},
        {PrimitiveType::Cylinder, {}, true},    {PrimitiveType::Cone, {}, true},
        {PrimitiveType::Torus, Ring(1.2f, 0.2f), true}, {PrimitiveType::RoundedBox, Rounded(4, 0.5f, 4, 0.12f), true},
        {PrimitiveType::Cube, {}, false},       {PrimitiveType::Plane, {}, false},
        {PrimitiveType::Wedge, {}, false},      {PrimitiveType::Stairs, Sized(6, 2, 1.5f, 3), false},
    };
    for (const Case& c : cases) {
        const Mesh* m = Mesh::Primitive(c.type, c.params);
        if (m->version() != 1) continue;  // validated by another test: an edit, which drops it
        const Mesh* coarse = m->coarse();
        ASSERT_EQ(coarse != nullptr, c.coarse) << m->name();
        if (!coarse) continue;
        // The coarse mesh may have at most half the triangles, yet its bounds must match the full
        // one so that switching levels does not change the size.
        EXPECT_LE(coarse->triangles.size() * 2, m->triangles.size()) << m->name();
        // The levels hang off the full mesh only; a coarse mesh has none of its own.
        EXPECT_EQ(coarse->coarse(), nullptr);
        EXPECT_NEAR((coarse->bounds().size() - m->bounds().size()).magnitude(), 0, 1e-3f) << m->name();
        const Mesh* coarsest = m->Coarse(2);
        ASSERT_NE(coarsest, nullptr) << m->name();
        EXPECT_LT(coarsest->triangles.size(), coarse->triangles.size()) << m->name();
        EXPECT_NEAR((coarsest->bounds().size() - m->bounds().size()).magnitude(), 0, 1e-3f) << m->name();
        EXPECT_EQ(m->Coarse(0), m);
        EXPECT_EQ(m->Coarse(7), coarsest) << "past the last level: the coarsest";
    }
    // Primitives of equal size are shared, so this edit uses a ring size that no other test here
    // asks for. Editing a size from the table would change the mesh those tests check.
    Mesh* edited = Mesh::Primitive(PrimitiveType::Torus, Ring(2, 0.5f));
    ASSERT_NE(edited->Coarse(2), nullptr);
    edited->Changed();
    EXPECT_EQ(edited->coarse(), nullptr);
    EXPECT_EQ(edited->Coarse(2), nullptr);
    EXPECT_EQ(edited->Coarse(0), edited);
}

// The level for a size across, in pixels or shadow-map texels: full from 64, coarse from 24,
// the coarsest below (and for sizes that are not numbers).
TEST(ShapeParams, DetailLevelFollowsTheSizeDrawn) {
    const struct {
        float size;
        int level;
    } cases[] = {{1000, 0}, {64, 0}, {63.9f, 1}, {40, 1}, {24, 1}, {23.9f, 2}, {3, 2}, {0, 2}, {-1, 2},
                 {std::numeric_limits<float>::infinity(), 0}, {std::numeric_limits<float>::quiet_NaN(), 2}};
    // Both limits belong to the finer level: 64 gives 0 and 63.9 gives 1, 24 gives 1 and 23.9
    // gives 2.
    for (const auto& c : cases) EXPECT_EQ(Mesh::DetailLevel(c.size), c.level) << c.size;
}

class ShapeContentTest : public test::EngineTest {};

TEST_F(ShapeContentTest, MeshFilterTakesTheShapeFromContent) {
    content().Write("scenes/S.json", R"({"objects": [{"name": "Steps", "components": [
        {"type": "MeshFilter", "primitive": "Stairs", "shape": {"steps": 6, "width": 2, "height": 1.5, "depth": 3}},
        {"type": "MeshRenderer"}]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("S"));
    auto* f = GameObject::Find("Steps")->GetComponent<MeshFilter>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->primitive, PrimitiveType::Stairs);
    EXPECT_EQ(f->shape.steps, 6);
    EXPECT_NEAR(f->mesh()->bounds().size().z, 3, 1e-4f);
    // Copies keep the sizes.
    GameObject* copy = Instantiate(GameObject::Find("Steps"));
    // The same mesh pointer proves the sizes were copied: a copy without them would fall back to
    // the unit stairs, which is another mesh.
    EXPECT_EQ(copy->GetComponent<MeshFilter>()->mesh(), f->mesh());
}

TEST_F(ShapeContentTest, BadSizesNameTheFileAndPath) {
    // In turn: a count below one, a negative length, a value of the wrong type and a key that is
    // not a shape field.
    const char* bad[] = {R"({"steps": 0})", R"({"width": -2})", R"({"depth": "deep"})", R"({"size": 3})"};
    for (const char* shape : bad) {
        content().Write("scenes/Bad.json", std::string(R"({"objects": [{"name": "X", "components": [
            {"type": "MeshFilter", "primitive": "Stairs", "shape": )") +
                                               shape + "}]}]}");
        LogCapture cap;
        EXPECT_FALSE(SceneManager::LoadSceneNow("Bad")) << shape;
        EXPECT_TRUE(cap.Contains("Bad.json")) << shape;
        // The trailing slash matters: the message must point at a key inside the shape, not just
        // at the shape.
        EXPECT_TRUE(cap.Contains("/objects/0/components/0/shape/")) << shape;
    }
}

// Unlike content, which fails to load, bad sizes from code still give a usable mesh. Here the step
// count of 0 and the width of -1 are the bad ones.
TEST(ShapeParams, SizesSetInCodeAreClampedWithAWarning) {
    LogCapture cap;
    ShapeParams p = Sized(0, -1, 1, 1);
    const Mesh* m = Mesh::Primitive(PrimitiveType::Stairs, p);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(cap.Contains("must be positive"));
    EXPECT_GT(m->bounds().size().x, 0);
}

}  // namespace
}  // namespace vorn
