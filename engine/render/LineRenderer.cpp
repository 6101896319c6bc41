/*
 * Turns a list of points into a camera-facing strip, for lines with set points and for trails left
 * by a moving object. StripRenderer gives the width and colour at a place t from 0 to 1, and each
 * BuildGeometry passes BuildRibbon a callback that maps a point index to position, width, colour
 * and u. Lines measure t by distance along the strip, trails by the age of the point. A trail gets
 * its points from Record, which the EffectWorld pass calls while the trail is enabled.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/ContentChecks.h"
#include "engine/render/EffectWorld.h"
#include "engine/render/RenderWorld.h"

namespace vorn {

VORN_COMPONENT(LineRenderer)
VORN_COMPONENT(TrailRenderer)

using namespace content_checks;

void StripRenderer::Reflect(Reflector& r) {
    Renderer::Reflect(r);
    r.Field("startWidth", &StripRenderer::startWidth)
        .Field("endWidth", &StripRenderer::endWidth)
        .Field("widthMultiplier", &StripRenderer::widthMultiplier)
        .Field("widthCurve", &StripRenderer::widthCurve)
        .Field("startColor", &StripRenderer::startColor)
        .Field("endColor", &StripRenderer::endColor)
        .Field("colorGradient", &StripRenderer::colorGradient)
        .Field("textureMode", &StripRenderer::textureMode);
    Check(r, "startWidth", &StripRenderer::startWidth, AtLeast(0), "a width is 0 or more");
    Check(r, "endWidth", &StripRenderer::endWidth, AtLeast(0), "a width is 0 or more");
    Check(r, "widthMultiplier", &StripRenderer::widthMultiplier, AtLeast(0), "widthMultiplier is 0 or more");
    // Tests the keys only; WidthAt clamps at 0 whatever the curve gives between them.
    Check(r, "widthCurve", &StripRenderer::widthCurve,
          [](const AnimationCurve& c) {
              for (const Keyframe& k : c.keys())
                  if (k.value < 0) return false;
              return true;
          },
          "a width curve stays at 0 or more");
}

// A curve with keys replaces both widths. Without one, startWidth 0.4, endWidth 0 and a multiplier
// of 2 give 0.4 at t = 0.5.
float StripRenderer::WidthAt(float t) const {
    const float w = widthCurve.length() > 0 ? widthCurve.Evaluate(t) : startWidth + (endWidth - startWidth) * t;
    return std::max(0.0f, w * widthMultiplier);
}

Color StripRenderer::ColorAt(float t) const {
    return colorGradient.empty() ? Color::LerpUnclamped(startColor, endColor, t) : colorGradient.Evaluate(t);
}

float StripRenderer::MaxWidth() const {
    float w = std::max(startWidth, endWidth);
    if (widthCurve.length() > 0) {
        w = 0;
        for (const Keyframe& k : widthCurve.keys()) w = std::max(w, k.value);
    }
    return w * widthMultiplier;
}

const Material* StripRenderer::defaultMaterial() const {
    // Vertex colour, alpha blended.
    static const Material* m = [] {
        static Material mat;
        mat.SetName("Default-Line");
        mat.blendMode = BlendMode::Alpha;
        return &mat;
    }();
    return m;
}

// ---- LineRenderer ---------------------------------------------------------------------------

void LineRenderer::Reflect(Reflector& r) {
    StripRenderer::Reflect(r);
    r.Field("positions", &LineRenderer::positions_)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop);
}

Vector3 LineRenderer::WorldPoint(int i) const {
    // The modulo brings index n back to point 0, which closes a loop. The list must not be empty,
    // or this divides by zero.
    const Vector3 p = positions_[(size_t)i % positions_.size()];
    return useWorldSpace ? p : transform()->TransformPoint(p);
}

Bounds LineRenderer::bounds() const {
    if (positions_.empty()) return Bounds(transform()->position(), Vector3::zero);
    Vector3 lo = WorldPoint(0), hi = lo;
    for (int i = 1; i < (int)positions_.size(); ++i) {
        lo = Vector3::Min(lo, WorldPoint(i));
        hi = Vector3::Max(hi, WorldPoint(i));
    }
    // The strip reaches half its width to either side of its points, in a direction that depends
    // on the camera, so the box grows by that much on every axis.
    const Vector3 pad = Vector3::one * (MaxWidth() * 0.5f);
    Bounds b;
    b.SetMinMax(lo - pad, hi + pad);
    return b;
}

void LineRenderer::BuildGeometry(const CameraView& view, EffectBuffer& out) const {
    const int n = (int)positions_.size();
    if (n < 2) return;
    // A loop visits its first point again at the end: 4 points give 5 stops and 4 segments.
    const int count = loop ? n + 1 : n;
    float length = 0;
    for (int i = 1; i < count; ++i) length += (WorldPoint(i) - WorldPoint(i - 1)).magnitude();
    // The length divides the running distance below, so points that all lie in one place must stop
    // here.
    if (length <= 0) return;
    // Walked in order, so the running distance gives each point's place along the line.
    float along = 0;
    Vector3 last = WorldPoint(0);
    auto at = [&](int i, Vector3& pos, float& width, Color& color, float& u) {
        pos = WorldPoint(i);
        along += (pos - last).magnitude();
        last = pos;
        // Points 0, 1 and 4 metres along the line get t = 0, 0.25 and 1.
        const float t = along / length;
        width = WidthAt(t);
        color = ColorAt(t);
        u = textureMode == LineTextureMode::Tile ? along / std::max(0.001f, MaxWidth()) : t;
    };
    BuildRibbon(view, count, at, out);
}

// ---- TrailRenderer --------------------------------------------------------------------------

void TrailRenderer::Reflect(Reflector& r) {
    StripRenderer::Reflect(r);
    r.Field("time", &TrailRenderer::time)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("emitting", &TrailRenderer::emitting)
        .Method("Clear", &TrailRenderer::Clear);
    Check(r, "time", &TrailRenderer::time, AtLeast(0), "a trail time is 0 or more");
    Check(r, "minVertexDistance", &TrailRenderer::minVertexDistance, AtLeast(0), "minVertexDistance is 0 or more");
}

void TrailRenderer::OnEnable() {
    StripRenderer::OnEnable();
    EffectWorld::Get().trails.push_back(this);
    // A pooled object comes back elsewhere: no strip from where it was.
    points_.clear();
}

void TrailRenderer::OnDisable() {
    StripRenderer::OnDisable();
    // Find gives null when no runtime is current. During a pass Remove only nulls the entry, so
    // the indices of the running loop stay valid.
    if (EffectWorld* w = EffectWorld::Find()) w->Remove(w->trails, this);
    points_.clear();
}

void TrailRenderer::Record(float now) {
    // Stored before any early return, because BuildGeometry measures the age of points against it.
    now_ = now;
    if (!RenderWorld::geometryEnabled()) return;
    const float life = std::max(0.0f, time);
    // Points are stored oldest first, so the expired ones form a prefix that can be erased in one
    // go.
    size_t dead = 0;
    while (dead < points_.size() && now - points_[dead].time > life) ++dead;
    if (dead) points_.erase(points_.begin(), points_.begin() + (long)dead);
    // Checked after the expiry above, so a trail that stops emitting still shrinks away.
    if (!emitting) return;
    const Vector3 p = transform()->position();
    const float step = std::max(0.0f, minVertexDistance);
    // Distance is taken from the last recorded point, so slow movement adds up: moving 0.04 a
    // frame in a straight line with a step of 0.1 records on the third frame. A step of 0 records
    // every frame, even at rest.
    if (points_.empty() || (p - points_.back().position).sqrMagnitude() >= step * step) {
        // Room for a full trail at once; later frames reuse it.
        if (points_.size() == points_.capacity()) points_.reserve(std::max<size_t>(64, points_.capacity() * 2));
        points_.push_back({p, now});
    }
}

Bounds TrailRenderer::bounds() const {
    // The strip starts at the live position, not at the newest recorded point, so the box does
    // too.
    const Vector3 head = transform()->position();
    Vector3 lo = head, hi = head;
    for (const Point& p : points_) {
        lo = Vector3::Min(lo, p.position);
        hi = Vector3::Max(hi, p.position);
    }
    const Vector3 pad = Vector3::one * (MaxWidth() * 0.5f);
    Bounds b;
    b.SetMinMax(lo - pad, hi + pad);
    return b;
}

void TrailRenderer::BuildGeometry(const CameraView& view, EffectBuffer& out) const {
    if (points_.empty()) return;
    // The floor keeps the division by life defined when time is 0.
    const float life = std::max(0.001f, time);
    const Vector3 head = transform()->position();
    const int n = (int)points_.size();
    // Head first (t = 0), then the recorded points from newest to oldest; t is a point's age.
    auto at = [&](int i, Vector3& pos, float& width, Color& color, float& u) {
        float age = 0;
        if (i == 0) {
            pos = head;
        } else {
            // i = 1 is the newest point, at index n - 1, and i = n the oldest, at index 0.
            const Point& p = points_[(size_t)(n - i)];
            pos = p.position;
            age = now_ - p.time;
        }
        // With a time of 5, a point 2 seconds old gets t = 0.4. The clamp covers points older than
        // life, as when time was lowered after the last Record.
        const float t = std::clamp(age / life, 0.0f, 1.0f);
        width = WidthAt(t);
        color = ColorAt(t);
        u = t;
    };
    // The head counts as one more point, so a single recorded point is enough for BuildRibbon's
    // minimum of two.
    BuildRibbon(view, n + 1, at, out);
}

}  // namespace vorn
