/*
 * Turns sizes into meshes for the wedge, torus, stairs and rounded box, and reads and writes those
 * sizes as JSON. Mesh::Primitive looks a shape up by type and sizes in a cache that lives as long
 * as the process, so equal requests share one mesh. Build does the generating: it clamps the
 * sizes, lets one builder append geometry through Gen, then sets the name and bounds. Gen picks
 * the winding from the vertex normals, so the builders need correct normals but may list corners
 * in either direction. StairsBoxes is separate and yields boxes, not triangles.
 */
#include "engine/render/Shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/Mesh.h"

namespace vorn {

// ---- content ----------------------------------------------------------------------------------

void Codec<ShapeParams>::Read(const Json& j, ShapeParams& v, LoadContext& ctx) {
    // Fields that the object leaves out keep the value v already had, so a caller passing a
    // default ShapeParams gets the unit sizes for them.
    if (!j.is_object()) ctx.Fail("expected an object of shape sizes");
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        const std::string& k = it.key();
        if (k == "steps") {
            Codec<int>::Read(it.value(), v.steps, ctx);
            if (v.steps < 1 || v.steps > 256) ctx.Fail("steps must be between 1 and 256");
            continue;
        }
        float* f = k == "width"          ? &v.width
                   : k == "height"       ? &v.height
                   : k == "depth"        ? &v.depth
                   : k == "radius"       ? &v.radius
                   : k == "tubeRadius"   ? &v.tubeRadius
                   : k == "cornerRadius" ? &v.cornerRadius
                                         : nullptr;
        if (!f) ctx.Fail("unknown field '" + k + "'");
        Codec<float>::Read(it.value(), *f, ctx);
        const bool mayBeZero = k == "cornerRadius";
        // Zero is accepted for cornerRadius alone, where it means sharp edges; the other sizes
        // would flatten the shape.
        if (!std::isfinite(*f) || *f < 0 || (!mayBeZero && *f == 0)) ctx.Fail("expected a positive size");
    }
}

// Writes all the fields, defaults included, under the same keys that Read accepts, so a written
// shape can be read back.
Json Codec<ShapeParams>::Write(const ShapeParams& v) {
    return Json{{"steps", v.steps},
                {"width", v.width},
                {"height", v.height},
                {"depth", v.depth},
                {"radius", v.radius},
                {"tubeRadius", v.tubeRadius},
                {"cornerRadius", v.cornerRadius}};
}

std::vector<Bounds> ShapeParams::StairsBoxes(const ShapeParams& p) {
    const int n = std::clamp(p.steps, 1, 256);
    const float sd = p.depth / n, sh = p.height / n;
    std::vector<Bounds> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        Bounds b;
        b.SetMinMax({-p.width / 2, -p.height / 2, -p.depth / 2 + i * sd},
                    {p.width / 2, -p.height / 2 + (i + 1) * sh, -p.depth / 2 + (i + 1) * sd});
        out.push_back(b);
    }
    return out;
}

// ---- generation -------------------------------------------------------------------------------

namespace {

const char* NameOf(PrimitiveType type) {
    for (auto& [n, e] : EnumNames<PrimitiveType>::List())
        if (e == type) return n;
    return "Mesh";
}

// Appends to a mesh through a reference. Vertices, normals and uvs must stay equally long, because
// an index returned by Add is used for all three.
struct Gen {
    Mesh& m;
    int Add(const Vector3& p, const Vector3& n, const Vector2& t) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        m.uv.push_back(t);
        return static_cast<int>(m.vertices.size()) - 1;
    }
    // Wound so the front faces the way the vertex normals point (clockwise seen from there).
    void Tri(int a, int b, int c) {
        // The cross product gives the side the order a, b, c faces. If it points against the
        // summed normals, b and c are swapped; a tie keeps the given order.
        const auto& v = m.vertices;
        const Vector3 f = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        const Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
        if (Vector3::Dot(f, n) >= 0)
            m.triangles.insert(m.triangles.end(), {a, b, c});
        else
            m.triangles.insert(m.triangles.end(), {a, c, b});
    }
    // Corners go round the quad, which is split along the diagonal from a to c. Both halves share
    // one winding decision, so they can't end up facing opposite ways.
    void Quad(int a, int b, int c, int d) {
        const auto& v = m.vertices;
        // Area vector of the whole quad: right even when one half is degenerate (a pole).
        const Vector3 f = Vector3::Cross(v[b] - v[a], v[c] - v[a]) + Vector3::Cross(v[c] - v[a], v[d] - v[a]);
        const Vector3 n = m.normals[a] + m.normals[b] + m.normals[c] + m.normals[d];
        if (Vector3::Dot(f, n) >= 0)
            m.triangles.insert(m.triangles.end(), {a, b, c, a, c, d});
        else
            m.triangles.insert(m.triangles.end(), {a, c, b, a, d, c});
    }
    // A flat face from corners going round it; uvs 0..1 over the face.
    void Face(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& n) {
        // Four new vertices per face keep its normal flat, as nothing is shared with neighbours.
        // C++ leaves the order of the Add calls open, so the buffer order may differ, but each
        // index still reaches its own corner.
        Quad(Add(p0, n, {0, 0}), Add(p1, n, {0, 1}), Add(p2, n, {1, 1}), Add(p3, n, {1, 0}));
    }
};

void BuildWedge(Gen& g, const ShapeParams& p) {
    const float x = p.width / 2, y = p.height / 2, z = p.depth / 2;
    g.Face({-x, -y, -z}, {-x, -y, z}, {x, -y, z}, {x, -y, -z}, Vector3::down);
    g.Face({-x, -y, z}, {-x, y, z}, {x, y, z}, {x, -y, z}, Vector3::forward);
    // The slope runs along (0, height, depth), and (0, depth, -height) is at right angles to it:
    // their dot product is height * depth - depth * height = 0. It points up and back towards -z.
    g.Face({-x, -y, -z}, {-x, y, z}, {x, y, z}, {x, -y, -z}, Vector3(0, p.depth, -p.height).normalized());
    for (float s : {-1.0f, 1.0f}) {
        const Vector3 n = Vector3::right * s;
        g.Tri(g.Add({s * x, -y, -z}, n, {0, 0}), g.Add({s * x, -y, z}, n, {1, 0}),
              g.Add({s * x, y, z}, n, {1, 1}));
    }
}

// Sides, back and bottom are split where the steps meet them, so every edge is shared whole
// by two faces (no cracks at T-junctions).
void BuildStairs(Gen& g, const ShapeParams& p) {
    const int n = std::clamp(p.steps, 1, 256);
    const float x = p.width / 2, y = p.height / 2, z = p.depth / 2;
    // Positions come from the step index rather than a running sum, so neighbouring steps compute
    // identical values for a shared edge and rounding doesn't build up.
    auto zAt = [&](int i) { return -z + p.depth * i / n; };
    auto yAt = [&](int i) { return -y + p.height * i / n; };
    for (int i = 0; i < n; ++i) {
        const float z0 = zAt(i), z1 = zAt(i + 1), y0 = yAt(i), y1 = yAt(i + 1);
        g.Face({-x, y1, z0}, {-x, y1, z1}, {x, y1, z1}, {x, y1, z0}, Vector3::up);    // tread
        g.Face({-x, y0, z0}, {-x, y1, z0}, {x, y1, z0}, {x, y0, z0}, Vector3::back);  // riser
        g.Face({-x, -y, z0}, {-x, -y, z1}, {x, -y, z1}, {x, -y, z0}, Vector3::down);  // bottom
        g.Face({-x, y0, z}, {-x, y1, z}, {x, y1, z}, {x, y0, z}, Vector3::forward);   // back
        // Column i is closed by i + 1 quads on both sides, so the face count grows with the square
        // of the steps: 4 steps give 16 faces from above plus 20 side faces.
        for (int j = 0; j <= i; ++j)
            for (float s : {-1.0f, 1.0f})
                g.Face({s * x, yAt(j), z0}, {s * x, yAt(j + 1), z0}, {s * x, yAt(j + 1), z1},
                       {s * x, yAt(j), z1}, Vector3::right * s);
    }
}

// Segments per level of detail (0 full, 1 coarse, 2 coarsest); counts stay multiples of four so
// the extremes, and with them the bounds, are kept.
constexpr int kTorusRing[3] = {40, 20, 8}, kTorusTube[3] = {16, 8, 4};
constexpr int kRoundedArc[3] = {4, 2, 1};

// Sweeps a circle of tubeRadius round the y axis at distance radius. The direction d from the
// tube's centre line is a unit vector, so it doubles as the normal. Both loops run one past the
// segment count: the seam vertices are doubled so that uvs can end at 1 where they also start at
// 0. Full detail makes 41 * 17 = 697 vertices.
void BuildTorus(Gen& g, const ShapeParams& p, int detail) {
    const int kRing = kTorusRing[detail], kTube = kTorusTube[detail];
    const int base = static_cast<int>(g.m.vertices.size());
    for (int i = 0; i <= kRing; ++i) {
        const float u = i / static_cast<float>(kRing) * 2 * Mathf::PI;
        const Vector3 radial(std::sin(u), 0, std::cos(u));
        for (int k = 0; k <= kTube; ++k) {
            const float v = k / static_cast<float>(kTube) * 2 * Mathf::PI;
            const Vector3 d = radial * std::cos(v) + Vector3::up * std::sin(v);
            g.Add(radial * p.radius + d * p.tubeRadius, d,
                  {i / static_cast<float>(kRing), k / static_cast<float>(kTube)});
        }
    }
    // Vertices lie ring by ring, so a + 1 is the next point round the tube and a + row the same
    // point on the next ring.
    const int row = kTube + 1;
    for (int i = 0; i < kRing; ++i)
        for (int k = 0; k < kTube; ++k) {
            const int a = base + i * row + k;
            g.Quad(a, a + 1, a + row + 1, a + row);
        }
}

// Each face is a grid whose outer rows bend round the corners: a point of the box surface goes
// to the nearest point of the inner box plus the corner radius along the way out.
void BuildRoundedBox(Gen& g, const ShapeParams& p, int detail) {
    const Vector3 half(p.width / 2, p.height / 2, p.depth / 2);
    // Limiting r to the smallest half side keeps inner from going negative, which the std::clamp
    // calls below need for a valid range.
    const float r = std::clamp(p.cornerRadius, 0.0f, std::min({half.x, half.y, half.z}));
    const Vector3 inner = half - Vector3::one * r;
    const int kArc = kRoundedArc[detail];  // per 45 degrees: eight segments round each edge (coarse: four, two)
    // Grid positions along one axis, with h the half size of the box and e that of the inner box.
    // The tangent spaces the rounded part by equal angles: with e = 0.4, r = 0.1 and four segments
    // it gives 0.4, 0.420, 0.441, 0.467 and 0.5. Without rounding the two ends are enough.
    auto samples = [&](float h, float e) {
        std::vector<float> s;
        if (r <= 1e-5f) return std::vector<float>{-h, h};
        for (int k = kArc; k >= 1; --k) s.push_back(-(e + r * std::tan(k * Mathf::PI / 4 / kArc)));
        s.push_back(-e);
        // When the inner box has no extent on this axis, -e and e coincide; adding both would make
        // a row of quads with no area.
        if (e > 1e-6f) s.push_back(e);
        for (int k = 1; k <= kArc; ++k) s.push_back(e + r * std::tan(k * Mathf::PI / 4 / kArc));
        return s;
    };
    const Vector3 faces[6] = {Vector3::right, Vector3::left,    Vector3::up,
                              Vector3::down,  Vector3::forward, Vector3::back};
    for (const Vector3& f : faces) {
        // The helper axis must not be parallel to the face normal, or the cross product would be
        // zero; the top and bottom faces therefore use forward.
        Vector3 up = std::fabs(f.y) > 0.5f ? Vector3::forward : Vector3::up;
        const Vector3 right = Vector3::Cross(up, f);
        up = Vector3::Cross(f, right);
        auto comp = [](const Vector3& v, const Vector3& axis) { return std::fabs(Vector3::Dot(v, axis)); };
        const std::vector<float> su = samples(comp(half, right), comp(inner, right));
        const std::vector<float> sv = samples(comp(half, up), comp(inner, up));
        const int base = static_cast<int>(g.m.vertices.size());
        for (size_t j = 0; j < sv.size(); ++j)
            for (size_t i = 0; i < su.size(); ++i) {
                const Vector3 q = f * comp(half, f) + right * su[i] + up * sv[j];
                // In the flat middle, c lies straight behind q and the point stays where it is. At
                // a corner of the unit box q is 0.5 on each axis and c is 0.4, so the normal is
                // the diagonal and the point moves in to about 0.458. Adjoining faces reach the
                // same positions and normals along their common edge, so shading runs on smoothly.
                const Vector3 c(std::clamp(q.x, -inner.x, inner.x), std::clamp(q.y, -inner.y, inner.y),
                                std::clamp(q.z, -inner.z, inner.z));
                const Vector3 out = q - c;
                const Vector3 n = r > 1e-5f && out.sqrMagnitude() > 0 ? out.normalized() : f;
                const Vector3 pos = r > 1e-5f ? c + n * r : q;
                g.Add(pos, n,
                      {(su[i] - su.front()) / (su.back() - su.front()),
                       (sv[j] - sv.front()) / (sv.back() - sv.front())});
            }
        const int row = static_cast<int>(su.size());
        for (int j = 0; j + 1 < static_cast<int>(sv.size()); ++j)
            for (int i = 0; i + 1 < row; ++i) {
                const int a = base + j * row + i;
                g.Quad(a, a + row, a + row + 1, a + 1);
            }
    }
}

// NaN and infinite sizes become 1, and sizes below 0.001 are raised to it. The comparison with the
// input also catches NaN, as NaN never equals anything, so a replaced value is logged. A corner
// radius too large for the box passes here and is limited in BuildRoundedBox without a warning.
ShapeParams Sanitised(PrimitiveType type, const ShapeParams& in) {
    ShapeParams p = in;
    auto size = [](float v) { return std::isfinite(v) ? std::max(v, 1e-3f) : 1.0f; };
    p.steps = std::clamp(p.steps, 1, 256);
    p.width = size(p.width);
    p.height = size(p.height);
    p.depth = size(p.depth);
    p.radius = size(p.radius);
    p.tubeRadius = size(p.tubeRadius);
    p.cornerRadius = std::isfinite(p.cornerRadius) ? std::max(p.cornerRadius, 0.0f) : 0.0f;
    if (!(p == in))
        Log::Warning(std::string("shape sizes of a ") + NameOf(type) + " must be positive; clamped");
    return p;
}

}  // namespace

namespace shapes_detail {
// The shapes with sizes; false for the other primitives.
bool Build(Mesh& m, PrimitiveType type, const ShapeParams& in, int detail) {
    // detail indexes the segment tables, which have three entries. The wedge and the stairs ignore
    // it.
    detail = std::clamp(detail, 0, 2);
    Gen g{m};
    const ShapeParams p = Sanitised(type, in);
    switch (type) {
        case PrimitiveType::Wedge:
            BuildWedge(g, p);
            break;
        case PrimitiveType::Torus:
            BuildTorus(g, p, detail);
            break;
        case PrimitiveType::Stairs:
            BuildStairs(g, p);
            break;
        case PrimitiveType::RoundedBox:
            BuildRoundedBox(g, p, detail);
            break;
        default:
            // Nothing has been added to m at this point, so the caller can still fill it another
            // way.
            return false;
    }
    m.SetName(NameOf(type));
    m.RecalculateBounds();
    return true;
}
}  // namespace shapes_detail

// The result is shared by all callers with the same type and sizes, so changing it changes it for
// all of them.
Mesh* Mesh::Primitive(PrimitiveType type, const ShapeParams& shape) {
    if (shape == ShapeParams{}) return Primitive(type);
    switch (type) {
        case PrimitiveType::Wedge:
        case PrimitiveType::Torus:
        case PrimitiveType::Stairs:
        case PrimitiveType::RoundedBox:
            break;
        default:
            return Primitive(type);  // the sizes mean nothing to the others
    }
    // Leaked like the unit primitives: shared by every runtime; a course has a few sizes.
    using Key = std::tuple<int, int, float, float, float, float, float, float>;
    static auto& cache = *new std::map<Key, Mesh*>();  // never destroyed: the meshes stay reachable
    // The key must hold all the fields of ShapeParams; one left out would let different shapes
    // share a mesh. It uses the sizes as given, before any clamping.
    const Key key{static_cast<int>(type), shape.steps,      shape.width,       shape.height, shape.depth,
                  shape.radius,           shape.tubeRadius, shape.cornerRadius};
    const auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    return cache[key] = MakeShared(type, shape);
}

}  // namespace vorn
