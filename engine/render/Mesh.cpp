/*
 * Repairs and measures triangle lists, and builds the primitive shapes that Mesh::Primitive
 * shares. A request runs from Primitive through MakeShared to Make, whose helpers append vertices
 * and indices through a MeshBuilder, or to shapes_detail::Build for the remaining shapes.
 * MakeShared then attaches coarser versions to the rounded ones, and Coarse hands those out only
 * while version_ still equals coarseVersion_. Code that edits the public vectors must call Changed
 * or Validate afterwards, because the cached bounds and the version otherwise go on describing the
 * old data.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace vorn {

namespace shapes_detail {
// Shapes.cpp; `detail` is the level: 0 full, 1 half the segments each way, 2 the coarsest.
bool Build(Mesh& m, PrimitiveType type, const ShapeParams& p, int detail = 0);
}

VORN_ASSET(Mesh)

void Mesh::Reflect(Reflector& r) {
    // Only the authored arrays are registered; bounds, version and coarse versions are derived at
    // run time.
    r.Field("vertices", &Mesh::vertices)
        .Field("normals", &Mesh::normals)
        .Field("uv", &Mesh::uv)
        .Field("triangles", &Mesh::triangles)
        .Field("subMeshes", &Mesh::subMeshes);
}

void SubMeshDescriptor::Reflect(StructReflector<SubMeshDescriptor>& r) {
    r.Field("indexStart", &SubMeshDescriptor::indexStart).Field("indexCount", &SubMeshDescriptor::indexCount);
}

SubMeshDescriptor Mesh::GetSubMesh(int i) const {
    // Rounding down to whole triangles keeps a range from ending inside one: 38 indices count as
    // 36.
    const int total = (int)triangles.size() / 3 * 3;
    if (subMeshes.empty()) return {0, total};
    const SubMeshDescriptor& d = subMeshes[std::clamp(i, 0, (int)subMeshes.size() - 1)];
    // Start and count are rounded first and clamped second, so the range stays inside the list.
    // With 38 indices, {30, 12} becomes {30, 6}, and a negative start becomes 0.
    const int start = std::clamp(d.indexStart / 3 * 3, 0, total);
    return {start, std::clamp(d.indexCount / 3 * 3, 0, total - start)};
}

const Bounds& Mesh::bounds() const {
    // The box is a cache, so the first read after Changed() fills it even through a const mesh.
    if (!boundsValid_) const_cast<Mesh*>(this)->RecalculateBounds();
    return bounds_;
}

void Mesh::RecalculateBounds() {
    bounds_ = Bounds();
    if (!vertices.empty()) {
        // Both corners start at a real vertex, not at zero, so a mesh far from the origin does not
        // get a box stretched back to it.
        Vector3 lo = vertices[0], hi = vertices[0];
        for (const auto& v : vertices) {
            lo = Vector3::Min(lo, v);
            hi = Vector3::Max(hi, v);
        }
        bounds_.SetMinMax(lo, hi);
    }
    // Set for an empty mesh too, which keeps the default Bounds and is not measured again until
    // Changed().
    boundsValid_ = true;
}

// Gives smooth normals by summing the face normals at each vertex. A cross product is as long as
// twice the triangle's area, so large faces weigh more than slivers. The version is left alone;
// call Changed() if a draw cache has to notice.
void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero);
    const size_t n = triangles.size() / 3 * 3;
    for (size_t i = 0; i < n; i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // Bad triangles are skipped here and not removed, so this can run on a mesh that Validate
        // has not seen.
        if (a < 0 || b < 0 || c < 0 || a >= (int)vertices.size() || b >= (int)vertices.size() ||
            c >= (int)vertices.size())
            continue;
        // Clockwise front faces in a left-handed frame: (b-a) x (c-a) points out of the front.
        const Vector3 f = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += f;
        normals[b] += f;
        normals[c] += f;
    }
    // Vertices used by no triangle, or whose face normals cancel out, have no direction to
    // normalize and get up instead.
    for (auto& nrm : normals) nrm = nrm.sqrMagnitude() > 0 ? nrm.normalized() : Vector3::up;
}

// Call this after editing the arrays. Besides forcing new bounds, the higher version makes
// Coarse() return null for levels above 0, since the coarse versions still show the old shape.
void Mesh::Changed() {
    boundsValid_ = false;
    ++version_;
}

bool Mesh::Validate() {
    // Leftover indices count as damage from the start: the loop below never copies them, and clean
    // must be false for the shortened list to replace the old one.
    bool clean = triangles.size() % 3 == 0;
    std::vector<int> kept;
    kept.reserve(triangles.size());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            if (triangles[i + k] < 0 || triangles[i + k] >= (int)vertices.size()) ok = false;
        if (!ok) {
            clean = false;
            continue;
        }
        kept.insert(kept.end(), triangles.begin() + i, triangles.begin() + i + 3);
    }
    if (!clean) {
        Log::Warning("mesh '" + name() + "': dropped triangles with bad indices");
        triangles = std::move(kept);
    }
    // An empty uv array is allowed; one of the wrong length is dropped whole, as there is no
    // telling which vertex each entry belongs to.
    if (!uv.empty() && uv.size() != vertices.size()) {
        Log::Warning("mesh '" + name() + "': uv count does not match the vertices; uvs dropped");
        uv.clear();
        clean = false;
    }
    if (!normals.empty() && normals.size() != vertices.size()) {
        normals.clear();
        clean = false;
    }
    // This has to follow the triangle filter, so that the new normals come from the kept triangles
    // only.
    if (normals.empty()) RecalculateNormals();
    Changed();
    return clean;
}

namespace {

// Appends to a mesh it does not own. Add grows the three vertex arrays together, so one index fits
// all of them, and returns that index for Quad. Quad splits along the a-c diagonal.
struct MeshBuilder {
    Mesh* m;
    int Add(Vector3 p, Vector3 n, Vector2 t) {
        m->vertices.push_back(p);
        m->normals.push_back(n);
        m->uv.push_back(t);
        return (int)m->vertices.size() - 1;
    }
    // A quad a-b-c-d listed clockwise when seen from the front.
    void Quad(int a, int b, int c, int d) { m->triangles.insert(m->triangles.end(), {a, b, c, a, c, d}); }
};

// Every face gets four vertices of its own, 24 in all, because a corner shared by three faces
// could not hold three flat normals and three uvs.
void BuildCube(MeshBuilder& b) {
    const std::array<Vector3, 6> n = {Vector3::right, Vector3::left, Vector3::up,
                                      Vector3::down,  Vector3::forward, Vector3::back};
    // The helper axis must not be parallel to the face normal, or the cross product would be zero;
    // the top and bottom faces therefore use forward in place of up.
    for (const Vector3& f : n) {
        // Tangent frame with u x v pointing away from f in a left-handed frame.
        Vector3 up = std::fabs(f.y) > 0.5f ? Vector3::forward : Vector3::up;
        Vector3 right = Vector3::Cross(up, f);  // left-handed: seen from outside, right
        up = Vector3::Cross(f, right);
        const Vector3 c = f * 0.5f;
        const int i0 = b.Add(c - right * 0.5f - up * 0.5f, f, {0, 0});
        const int i1 = b.Add(c - right * 0.5f + up * 0.5f, f, {0, 1});
        const int i2 = b.Add(c + right * 0.5f + up * 0.5f, f, {1, 1});
        const int i3 = b.Add(c + right * 0.5f - up * 0.5f, f, {1, 0});
        b.Quad(i0, i1, i2, i3);
    }
}

void BuildGrid(MeshBuilder& b, float size, int cells) {
    // A line of n cells needs n + 1 vertices, so the 10-cell plane has 121 vertices and 200
    // triangles.
    const int row = cells + 1;
    const int base = (int)b.m->vertices.size();
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Add({(x / (float)cells - 0.5f) * size, 0, (z / (float)cells - 0.5f) * size}, Vector3::up,
                  {x / (float)cells, z / (float)cells});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // Vertices lie row by row along x. With 10 cells and base 0, cell x=2, z=1 starts at
            // 13 and uses 13, 24, 25 and 14.
            const int a = base + z * row + x;
            b.Quad(a, a + row, a + row + 1, a + 1);
        }
}

// Surface of revolution around y: profile points (radius, y, normal in the xy plane).
struct ProfilePoint {
    float radius, y;
    Vector2 normal;
};
// Sweeps each profile point into a ring and joins neighbouring rings with quads. The profile needs
// at least two points, since the v coordinate divides by its size minus one.
void BuildLathe(MeshBuilder& b, const std::vector<ProfilePoint>& profile, int segments) {
    const int base = (int)b.m->vertices.size();
    // The first and last column share a position but not a u, 0 against 1. Without the extra
    // column the last quad would squeeze the whole texture in backwards.
    const int ring = segments + 1;
    for (size_t p = 0; p < profile.size(); ++p)
        for (int s = 0; s <= segments; ++s) {
            const float a = s / (float)segments * 2.0f * Mathf::PI;
            const float cx = std::sin(a), cz = std::cos(a);
            const auto& pt = profile[p];
            b.Add({cx * pt.radius, pt.y, cz * pt.radius}, Vector3(cx * pt.normal.x, pt.normal.y, cz * pt.normal.x).normalized(),
                  {s / (float)segments, p / (float)(profile.size() - 1)});
        }
    for (size_t p = 0; p + 1 < profile.size(); ++p)
        for (int s = 0; s < segments; ++s) {
            const int a = base + (int)p * ring + s;
            b.Quad(a, a + ring, a + ring + 1, a + 1);
        }
}

// A fan around a centre vertex. The rim has its own vertices, so a cap keeps a flat normal and a
// hard edge where it meets a side wall.
void BuildDisc(MeshBuilder& b, float y, float radius, bool up, int segments) {
    const Vector3 n = up ? Vector3::up : Vector3::down;
    const int centre = b.Add({0, y, 0}, n, {0.5f, 0.5f});
    const int first = (int)b.m->vertices.size();
    for (int s = 0; s <= segments; ++s) {
        const float a = s / (float)segments * 2.0f * Mathf::PI;
        b.Add({std::sin(a) * radius, y, std::cos(a) * radius}, n, {0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f});
    }
    for (int s = 0; s < segments; ++s) {
        // The two facings list the rim in opposite orders, so that each cap is clockwise seen from
        // its own side.
        if (up)
            b.m->triangles.insert(b.m->triangles.end(), {centre, first + s, first + s + 1});
        else
            b.m->triangles.insert(b.m->triangles.end(), {centre, first + s + 1, first + s});
    }
}

std::vector<ProfilePoint> SphereProfile(float radius, float halfStraight, int rings) {
    // From the bottom pole to the top pole; a capsule splits at the equator by its straight part.
    std::vector<ProfilePoint> out;
    for (int i = 0; i <= rings; ++i) {
        // The angle runs from -90 to 90 degrees. An even ring count puts one step exactly on the
        // equator, where the straight part of a capsule belongs.
        const float phi = -Mathf::PI / 2 + i * Mathf::PI / rings;
        const float c = std::cos(phi), s = std::sin(phi);
        if (2 * i < rings) out.push_back({c * radius, s * radius - halfStraight, {c, s}});
        else if (2 * i > rings) out.push_back({c * radius, s * radius + halfStraight, {c, s}});
        else {
            // A capsule gets the equator twice, so 16 rings give 18 points, while a sphere gets
            // 17. Radius 0.5 with halfStraight 0.5 spans y from -1 to 1.
            out.push_back({radius, -halfStraight, {1, 0}});
            if (halfStraight > 0) out.push_back({radius, halfStraight, {1, 0}});
        }
    }
    return out;
}

std::unique_ptr<Mesh> Make(PrimitiveType type, int detail) {
    auto m = std::make_unique<Mesh>();
    MeshBuilder b{m.get()};
    // Segments round and rings along per level of detail: multiples of four keep the extremes.
    constexpr int kSegments[3] = {24, 12, 8}, kRings[3] = {16, 8, 4};
    // detail indexes the tables directly and must be 0, 1 or 2.
    const int seg = kSegments[detail], rings = kRings[detail];
    switch (type) {
        case PrimitiveType::Cube:
            m->SetName("Cube");
            BuildCube(b);
            break;
        case PrimitiveType::Plane:
            m->SetName("Plane");
            BuildGrid(b, 10, 10);
            break;
        case PrimitiveType::Quad: {
            m->SetName("Quad");
            const int a = b.Add({-0.5f, -0.5f, 0}, Vector3::back, {0, 0});
            const int c = b.Add({-0.5f, 0.5f, 0}, Vector3::back, {0, 1});
            const int d = b.Add({0.5f, 0.5f, 0}, Vector3::back, {1, 1});
            const int e = b.Add({0.5f, -0.5f, 0}, Vector3::back, {1, 0});
            b.Quad(a, c, d, e);
            break;
        }
        case PrimitiveType::Sphere:
            m->SetName("Sphere");
            BuildLathe(b, SphereProfile(0.5f, 0, rings), seg);
            break;
        case PrimitiveType::Capsule:
            m->SetName("Capsule");
            BuildLathe(b, SphereProfile(0.5f, 0.5f, rings), seg);
            break;
        case PrimitiveType::Cylinder:
            m->SetName("Cylinder");
            BuildLathe(b, {{0.5f, -1, {1, 0}}, {0.5f, 1, {1, 0}}}, seg);
            BuildDisc(b, 1, 0.5f, true, seg);
            BuildDisc(b, -1, 0.5f, false, seg);
            break;
        case PrimitiveType::Cone: {
            m->SetName("Cone");
            // The side rises 1 while the radius shrinks by 0.5, and (1, 0.5) is perpendicular to
            // that slope (-0.5, 1).
            const Vector2 n = Vector2(1, 0.5f).normalized();
            BuildLathe(b, {{0.5f, -0.5f, n}, {0.0f, 0.5f, n}}, seg);
            BuildDisc(b, -0.5f, 0.5f, false, seg);
            break;
        }
        case PrimitiveType::None:
            return nullptr;
        default:
            if (!shapes_detail::Build(*m, type, ShapeParams{}, detail)) return nullptr;
            break;
    }
    // Measured before the mesh is shared, so a later bounds() call only reads.
    m->RecalculateBounds();
    return m;
}

// The shapes whose curves a coarse version can cut more roughly.
bool HasCoarse(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere:
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder:
        case PrimitiveType::Cone:
        case PrimitiveType::Torus:
        case PrimitiveType::RoundedBox:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Returns a mesh the caller must keep, or null when the type has no shape. Non-default sizes go
// straight to shapes_detail::Build.
Mesh* Mesh::MakeShared(PrimitiveType type, const ShapeParams& shape) {
    auto build = [&](int detail) -> std::unique_ptr<Mesh> {
        if (shape == ShapeParams{}) return Make(type, detail);
        auto m = std::make_unique<Mesh>();
        if (!shapes_detail::Build(*m, type, shape, detail)) return nullptr;
        return m;
    };
    std::unique_ptr<Mesh> m = build(0);
    if (!m) return nullptr;
    if (HasCoarse(type)) {
        for (int level = 1; level <= kCoarseLevels; ++level) m->coarse_[level - 1] = build(level).release();
        // Copied once everything is built. Meshes without coarse versions keep 0 here, which
        // differs from their version, so Coarse() answers null for them.
        m->coarseVersion_ = m->version_;
    }
    return m.release();
}

// Levels past the last one give the coarsest. Callers must handle null, which also covers a coarse
// build that failed.
const Mesh* Mesh::Coarse(int level) const {
    if (level <= 0) return this;
    if (coarseVersion_ != version_) return nullptr;
    return coarse_[std::min(level, kCoarseLevels) - 1];
}

int Mesh::DetailLevel(float size) {
    // 64 gives level 0, 40 and 24 give level 1, and 10 gives level 2. The negated test is what
    // lets NaN in here.
    if (!(size >= kCoarseBelow)) return size >= kCoarsestBelow ? 1 : 2;  // NaN: the coarsest
    return 0;
}

Mesh* Mesh::Primitive(PrimitiveType type) {
    // Leaked on purpose: shared by every runtime and alive until the process ends.
    static std::array<Mesh*, 11> cache{};
    const int i = static_cast<int>(type);
    // The cache has one slot per type from Sphere (0) to RoundedBox (10) and must grow with the
    // enum; None is -1 and gives null.
    if (i < 0 || i >= (int)cache.size()) return nullptr;
    if (!cache[i]) cache[i] = MakeShared(type, ShapeParams{});
    return cache[i];
}

}  // namespace vorn
