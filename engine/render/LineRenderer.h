// LineRenderer and TrailRenderer: camera-facing strips for beams, aiming lines and the trails
// behind moving things. Drawn with their material (blend alpha or additive); no material
// draws plain alpha-blended vertex colour.
//   auto* beam = go->GetComponent<LineRenderer>();
//   beam->SetPositionCount(2);
//   beam->SetPosition(0, muzzle);  beam->SetPosition(1, hit);
// Content: {"type": "LineRenderer", "positions": [[0,1,0], [0,1,10]], "useWorldSpace": true,
//   "startWidth": 0.2, "endWidth": 0.05, "widthCurve": [[0, 1], [1, 0.3]], "widthMultiplier": 1,
//   "startColor": "#FF2A2A", "endColor": [1, 0.5, 0, 0.5], "colorGradient": {...},
//   "textureMode": "Stretch", "materials": [{"resource": "Materials/Laser"}]}
// {"type": "TrailRenderer", "time": 0.5, "minVertexDistance": 0.1, "widthCurve": [[0, 1], [1, 0]],
//   "startWidth": 0.4, "colorGradient": [...], "emitting": true}
// A width curve (over 0..1 of the line; for trails 0 is the head) replaces startWidth/endWidth
// and is scaled by widthMultiplier; a colour gradient replaces startColor/endColor.
// Trails record points only where a back end draws (RenderWorld::geometryEnabled).
#pragma once

#include "engine/core/TypeOf.h"

#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/render/Gradient.h"
#include "engine/render/Renderer.h"

namespace vorn {

enum class LineTextureMode { Stretch, Tile };

// Width and colour along a strip, shared by lines and trails.
class StripRenderer : public Renderer {
public:
    float startWidth = 0.1f, endWidth = 0.1f, widthMultiplier = 1;
    AnimationCurve widthCurve;
    Color startColor = Color::white, endColor = Color::white;
    Gradient colorGradient;
    LineTextureMode textureMode = LineTextureMode::Stretch;

    void SetWidth(float start, float end) { startWidth = start, endWidth = end, widthCurve = AnimationCurve(); }
    void SetColors(const Color& start, const Color& end) {
        startColor = start, endColor = end;
        colorGradient = Gradient();
    }
    float WidthAt(float t) const;
    Color ColorAt(float t) const;
    float MaxWidth() const;

    const Mesh* mesh() const override { return nullptr; }
    const Material* defaultMaterial() const override;
    bool buildsGeometry() const override { return true; }
    static void Reflect(Reflector& r);
};

class LineRenderer final : public StripRenderer {
public:
    bool useWorldSpace = true;  // false: positions are local to the transform
    bool loop = false;          // joins the last point to the first
    int positionCount() const { return (int)positions_.size(); }
    void SetPositionCount(int n) { positions_.resize(n < 0 ? 0 : n); }
    void SetPosition(int index, const Vector3& p) {
        if (index >= 0 && index < (int)positions_.size()) positions_[index] = p;
    }
    Vector3 GetPosition(int index) const {
        return index >= 0 && index < (int)positions_.size() ? positions_[index] : Vector3::zero;
    }
    void SetPositions(const std::vector<Vector3>& p) { positions_.assign(p.begin(), p.end()); }

    Bounds bounds() const override;
    void BuildGeometry(const CameraView& view, EffectBuffer& out) const override;
    size_t maxGeometryVertices() const override { return (positions_.size() + 1) * 2; }

    static void Reflect(Reflector& r);

private:
    Vector3 WorldPoint(int i) const;
    std::vector<Vector3> positions_;
};

class TrailRenderer final : public StripRenderer {
public:
    float time = 5;                  // seconds a point lives
    float minVertexDistance = 0.1f;  // metres moved before a new point
    bool emitting = true;

    int positionCount() const { return (int)points_.size(); }
    Vector3 GetPosition(int i) const { return i >= 0 && i < (int)points_.size() ? points_[i].position : Vector3::zero; }
    void Clear() { points_.clear(); }

    // Ages and records points (the effects pass calls it after LateUpdate).
    void Record(float now);

    Bounds bounds() const override;
    void BuildGeometry(const CameraView& view, EffectBuffer& out) const override;
    size_t maxGeometryVertices() const override { return (points_.capacity() + 1) * 2; }

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

private:
    struct Point {
        Vector3 position;
        float time;
    };
    std::vector<Point> points_;  // oldest first
    float now_ = 0;
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::LineTextureMode, {"Stretch", vorn::LineTextureMode::Stretch}, {"Tile", vorn::LineTextureMode::Tile})
