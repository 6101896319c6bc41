// Lines and trails: camera-facing strips with width and colour along them, world or local
// points, trails that record only where a back end draws and forget points after their time.
#include <gtest/gtest.h>

#include "engine/render/LineRenderer.h"
#include "engine/render/RenderWorld.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Builds line and trail strips straight into an EffectBuffer for a chosen eye position, then
// measures the vertices, so no back end is needed. Each point gives a pair of vertices, and the
// distance within a pair is the width there. Trails also need frames to run while RenderWorld
// geometry is enabled; a Drawing object holds that global switch on for its scope and turns it off
// on every way out, a failed assertion included. The final test loads both components from JSON
// and checks the messages for bad values.
struct Drawing {
    Drawing() { RenderWorld::SetGeometryEnabled(true); }
    ~Drawing() { RenderWorld::SetGeometryEnabled(false); }
};

// Sets the eye alone, which is what the strips turn towards; the rest of the view keeps its
// defaults.
CameraView ViewFrom(Vector3 eye) {
    CameraView v;
    v.position = eye;
    return v;
}

class LineRendererTest : public test::EngineTest {
protected:
    // Points are in world space unless a test clears useWorldSpace.
    LineRenderer* Beam(Vector3 a, Vector3 b) {
        auto* line = GameObject::Create("Beam")->AddComponent<LineRenderer>();
        line->SetPositions({a, b});
        return line;
    }
};

TEST_F(LineRendererTest, ABeamJoinsItsPointsFacingTheCamera) {
    LineRenderer* line = Beam({0, 1, 0}, {10, 1, 0});
    line->SetWidth(0.4f, 0.1f);
    line->SetColors(Color::red, Color(1, 1, 0, 0));
    EffectBuffer out;
    line->BuildGeometry(ViewFrom({5, 1, -10}), out);
    // Two points give two pairs of vertices, and the one segment between them two triangles, hence
    // 4 and 6.
    ASSERT_EQ(out.vertices.size(), 4u);
    ASSERT_EQ(out.indices.size(), 6u);
    // Seen from -z, the strip spreads along y: start width 0.4 at x=0, end width 0.1 at x=10.
    EXPECT_NEAR((out.vertices[1].position - out.vertices[0].position).magnitude(), 0.4f, 1e-4f);
    EXPECT_NEAR((out.vertices[3].position - out.vertices[2].position).magnitude(), 0.1f, 1e-4f);
    EXPECT_NEAR(out.vertices[0].position.z, 0, 1e-4f);
    EXPECT_NEAR(out.vertices[0].position.x, 0, 1e-4f);
    EXPECT_NEAR(out.vertices[3].position.x, 10, 1e-4f);
    // Vertex colours are stored as bytes, so a channel of 1 becomes 255.
    EXPECT_EQ(out.vertices[0].color.r, 255);
    EXPECT_EQ(out.vertices[0].color.g, 0);
    EXPECT_EQ(out.vertices[2].color.g, 255);
    EXPECT_EQ(out.vertices[2].color.a, 0);
    const Bounds b = line->bounds();
    EXPECT_NEAR(b.center.x, 5, 1e-4f);
    // The length of 10 is padded by 0.2 at each end, half of the larger width 0.4, so the strip
    // stays inside its bounds.
    EXPECT_NEAR(b.size().x, 10.4f, 1e-3f);

    // A width curve and a gradient replace the start and end values.
    line->widthCurve = AnimationCurve::Linear(0, 1, 1, 3);
    // Multiplies the curve: 1 and 3 at the ends become widths of 0.5 and 1.5.
    line->widthMultiplier = 0.5f;
    line->colorGradient = Gradient::Fade(Color::blue, Color::green);
    // The buffer is reused, so it is emptied to make the indices below refer to the new strip.
    out.Clear();
    line->BuildGeometry(ViewFrom({5, 1, -10}), out);
    EXPECT_NEAR((out.vertices[1].position - out.vertices[0].position).magnitude(), 0.5f, 1e-4f);
    EXPECT_NEAR((out.vertices[3].position - out.vertices[2].position).magnitude(), 1.5f, 1e-4f);
    EXPECT_EQ(out.vertices[0].color.b, 255);
    EXPECT_EQ(out.vertices[2].color.g, 255);
}

TEST_F(LineRendererTest, LocalPointsFollowTheTransformAndShortLinesDrawNothing) {
    LineRenderer* line = Beam({0, 0, 0}, {0, 0, 4});
    line->useWorldSpace = false;
    line->transform()->SetPosition({3, 0, 0});
    EffectBuffer out;
    line->BuildGeometry(ViewFrom({0, 10, 2}), out);
    ASSERT_EQ(out.vertices.size(), 4u);
    // The pair lies evenly on both sides of its point, so the average cancels the width and leaves
    // the point's x, 0 moved by 3.
    EXPECT_NEAR((out.vertices[0].position + out.vertices[1].position).x * 0.5f, 3, 1e-4f);
    line->SetPositionCount(1);
    out.Clear();
    line->BuildGeometry(ViewFrom({0, 10, 2}), out);
    EXPECT_TRUE(out.vertices.empty());
    // Two points in the same place pass the count check but have no direction to build a strip
    // along.
    line->SetPositions({{1, 1, 1}, {1, 1, 1}});
    line->BuildGeometry(ViewFrom({0, 10, 2}), out);
    EXPECT_TRUE(out.indices.empty());
}

TEST_F(LineRendererTest, TrailsRecordOnlyWhereABackEndDrawsAndForgetOldPoints) {
    auto* trail = GameObject::Create("Rocket")->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
    // Runs from the head at 0 to the tail at 1, so the newest end is 0.4 wide and the oldest
    // narrows to nothing.
    trail->widthCurve = AnimationCurve::Linear(0, 0.4f, 1, 0);
    auto fly = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            // About 0.117 units a step, just over the minimum distance of 0.1. A slower speed
            // would skip frames and break the point count expected below. The move comes before
            // the frame, so that frame sees the new position.
            trail->transform()->Translate(Vector3(7.0f / 60, 0, 0));  // 7 m/s
            Frames(1);
        }
    };
    fly(30);
    EXPECT_EQ(trail->positionCount(), 0) << "headless runs record no trail";

    Drawing drawing;
    // One second at 60 frames a second, twice the trail's time, so the count has settled at 0.5 *
    // 60 = 30 points.
    fly(60);
    // Every frame moves past minVertexDistance; points older than 0.5 s are gone.
    EXPECT_NEAR(trail->positionCount(), 30, 2);
    EffectBuffer out;
    trail->BuildGeometry(ViewFrom({0, 10, 0}), out);
    ASSERT_GE(out.vertices.size(), 4u);
    EXPECT_NEAR((out.vertices[1].position - out.vertices[0].position).magnitude(), 0.4f, 1e-3f);  // the head
    // The last two vertices are the tail pair. The limit is above zero because the oldest point
    // need not have reached its full age.
    EXPECT_LT((out.vertices.back().position - out.vertices[out.vertices.size() - 2].position).magnitude(), 0.05f);

    // 40 frames are about 0.67 s, longer than the 0.5 s a point lives.
    Frames(40);  // standing still: the tail catches up with the head
    EXPECT_LE(trail->positionCount(), 1);
    out.Clear();
    trail->BuildGeometry(ViewFrom({0, 10, 0}), out);
    EXPECT_TRUE(out.indices.empty());

    // Gives the trail points again, so that the zero after switching the object off and on proves
    // they were cleared.
    fly(10);
    EXPECT_GT(trail->positionCount(), 0);
    trail->gameObject()->SetActive(false);
    trail->gameObject()->SetActive(true);  // back from a pool: no strip from the old place
    EXPECT_EQ(trail->positionCount(), 0);
    trail->emitting = false;
    fly(10);
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(LineRendererTest, LoadsFromContentAndRejectsBadValues) {
    content().Write("scenes/Lines.json", R"({"objects": [
        {"name": "Laser", "components": [{"type": "LineRenderer", "positions": [[0, 1, 0], [0, 1, 10]],
          "useWorldSpace": false, "startWidth": 0.2, "endWidth": 0.05, "startColor": "#FF2A2A",
          "colorGradient": [{"time": 0, "color": [1, 0.2, 0.1, 1]}, {"time": 1, "color": [1, 0.5, 0, 0]}],
          "textureMode": "Tile"}]},
        {"name": "Trail", "components": [{"type": "TrailRenderer", "time": 0.3, "minVertexDistance": 0.05,
          "widthCurve": [[0, 0.5], [1, 0]], "emitting": false}]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Lines"));
    auto* laser = GameObject::Find("Laser")->GetComponent<LineRenderer>();
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(laser->positionCount(), 2);
    EXPECT_EQ(laser->GetPosition(1), Vector3(0, 1, 10));
    EXPECT_FALSE(laser->useWorldSpace);
    EXPECT_EQ(laser->textureMode, LineTextureMode::Tile);
    // The zero alpha comes from the gradient's last key, which takes over from startColor.
    EXPECT_NEAR(laser->ColorAt(1).a, 0, 1e-6f);
    auto* trail = GameObject::Find("Trail")->GetComponent<TrailRenderer>();
    ASSERT_NE(trail, nullptr);
    EXPECT_FLOAT_EQ(trail->time, 0.3f);
    EXPECT_FLOAT_EQ(trail->WidthAt(0), 0.5f);
    EXPECT_FALSE(trail->emitting);

    // Each entry pairs a component with part of the message it must cause: the path to the bad
    // value, then the reason.
    const std::pair<std::string, std::string> bad[] = {
        {R"({"type": "LineRenderer", "startWidth": -1})", "/objects/0/components/0/startWidth: a width is 0 or more"},
        {R"({"type": "LineRenderer", "widthCurve": [[0, 1], [1, -2]]})", "/components/0/widthCurve: a width curve"},
        {R"({"type": "LineRenderer", "positions": [[0, 1]]})", "/objects/0/components/0/positions/0: expected [x, y, z]"},
        {R"({"type": "TrailRenderer", "time": -0.5})", "/objects/0/components/0/time: a trail time is 0 or more"},
        {R"({"type": "TrailRenderer", "minVertexDistance": -1})", "/components/0/minVertexDistance: minVertexDistance"},
    };
    for (const auto& [component, expected] : bad) {
        // The component is spliced in as the only one of the only object, which is why the
        // expected paths go through /objects/0/components/0.
        content().Write("scenes/Bad.json", R"({"objects": [{"components": [)" + component + "]}]}");
        // A new capture for each case, so the count below covers this load alone.
        LogCapture cap;
        EXPECT_FALSE(SceneManager::LoadSceneNow("Bad")) << component;
        // One mistake must give exactly one log line. This is an assertion because the line is
        // indexed next.
        ASSERT_EQ(cap.Lines().size(), 1u) << component;
        EXPECT_NE(cap.Lines()[0].text.find("scenes/Bad.json"), std::string::npos) << cap.Lines()[0].text;
        EXPECT_NE(cap.Lines()[0].text.find(expected), std::string::npos) << cap.Lines()[0].text;
    }
}

}  // namespace
}  // namespace vorn
