// Mesh: triangle lists with normals and uvs, the primitive shapes, and authored meshes
// loaded from content ({"asset": "Mesh", "data": {"vertices": [...], "triangles": [...]}}).
// Sub-meshes split the triangle list into ranges drawn with a material slot each
// ("subMeshes": [{"indexStart": 0, "indexCount": 36}, ...]); none means one sub-mesh of all.
// The level shapes (Wedge, Torus, Stairs, RoundedBox) also come in other sizes: Shapes.h.
#pragma once

#include "engine/core/TypeOf.h"

#include <cstdint>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"
#include "engine/render/Shapes.h"

namespace vorn {

enum class PrimitiveType {
    None = -1,
    Sphere,
    Capsule,
    Cylinder,
    Cube,
    Plane,
    Quad,
    Cone,
    Wedge,
    Torus,
    Stairs,
    RoundedBox
};

// A range of the triangle list (indices, a multiple of three).
struct SubMeshDescriptor {
    int indexStart = 0;
    int indexCount = 0;
    static void Reflect(StructReflector<SubMeshDescriptor>& r);
};

class Mesh : public Asset {
public:
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;  // empty: recalculated when the renderer first draws it
    std::vector<Vector2> uv;
    std::vector<int> triangles;    // three indices per triangle, clockwise seen from the front
    std::vector<SubMeshDescriptor> subMeshes;  // empty: one sub-mesh of every triangle

    int subMeshCount() const { return subMeshes.empty() ? 1 : (int)subMeshes.size(); }
    // Sub-mesh i clamped to the triangle list (the whole list when there are none).
    SubMeshDescriptor GetSubMesh(int i) const;

    // Local bounds; recomputed by RecalculateBounds (content loads call it lazily).
    const Bounds& bounds() const;
    void RecalculateBounds();
    void RecalculateNormals();
    // Bumped by Changed(); draw caches compare it to re-upload.
    uint32_t version() const { return version_; }
    void Changed();
    // Drops bad indices (out of range, incomplete triangle) with a warning; true if it was clean.
    bool Validate();

    // Shared, never destroyed primitive meshes (unit sized like the reference engine's).
    static Mesh* Primitive(PrimitiveType type);
    // The same with sizes (level shapes only; the others ignore them), shared per distinct sizes.
    static Mesh* Primitive(PrimitiveType type, const ShapeParams& shape);
    // Rounded primitives (sphere, capsule, cylinder, cone, torus, rounded box) keep coarser
    // versions for things drawn small: level 1 with half the segments, level 2 with eight round
    // a circle. Coarse(0) is this mesh; null for every other mesh, and once this one is edited.
    static constexpr int kCoarseLevels = 2;
    const Mesh* Coarse(int level) const;
    const Mesh* coarse() const { return Coarse(1); }
    // The level for a mesh whose bounds span `size` pixels (or shadow-map texels) across: each
    // level's outline stays within about a pixel of the round shape.
    static constexpr float kCoarseBelow = 64, kCoarsestBelow = 24;
    static int DetailLevel(float size);

    static void Reflect(Reflector& r);

private:
    mutable Bounds bounds_;
    mutable bool boundsValid_ = false;
    uint32_t version_ = 1;
    const Mesh* coarse_[kCoarseLevels] = {};  // shared and never destroyed, like the primitive itself
    uint32_t coarseVersion_ = 0;
    // A new shared primitive with its coarse version.
    static Mesh* MakeShared(PrimitiveType type, const ShapeParams& shape);
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::PrimitiveType, {"None", vorn::PrimitiveType::None},
                {"Sphere", vorn::PrimitiveType::Sphere}, {"Capsule", vorn::PrimitiveType::Capsule},
                {"Cylinder", vorn::PrimitiveType::Cylinder}, {"Cube", vorn::PrimitiveType::Cube},
                {"Plane", vorn::PrimitiveType::Plane}, {"Quad", vorn::PrimitiveType::Quad},
                {"Cone", vorn::PrimitiveType::Cone}, {"Wedge", vorn::PrimitiveType::Wedge},
                {"Torus", vorn::PrimitiveType::Torus}, {"Stairs", vorn::PrimitiveType::Stairs},
                {"RoundedBox", vorn::PrimitiveType::RoundedBox})
