// Sizes of the generated level shapes (wedge, torus, stairs, rounded box). A MeshFilter takes
// them beside its primitive; the defaults give the unit shapes of Mesh::Primitive(type):
//   {"type": "MeshFilter", "primitive": "Stairs", "shape": {"steps": 6, "width": 2, "height": 1.5, "depth":
//   3}}
//   {"type": "MeshFilter", "primitive": "RoundedBox", "shape": {"width": 4, "height": 0.5, "depth": 4,
//   "cornerRadius": 0.12}}
//   {"type": "MeshFilter", "primitive": "Torus", "shape": {"radius": 1.2, "tubeRadius": 0.2}}
// Every shape is centred on its bounds. The wedge and the stairs rise towards +z (forward):
// a character walking forward climbs them.
#pragma once

#include <vector>

#include "engine/core/Reflection.h"
#include "engine/math/Geometry.h"

namespace vorn {

struct ShapeParams {
    int steps = 4;                           // stairs
    float width = 1, height = 1, depth = 1;  // x, y, z of wedge, stairs and rounded box
    float radius = 0.35f;                    // torus: from the centre to the middle of the tube
    float tubeRadius = 0.15f;                // torus
    float cornerRadius = 0.1f;               // rounded box (clamped to half the smallest side)

    bool operator==(const ShapeParams& o) const = default;
    // One box per step, from the floor up to its tread (what the stairs collide as).
    static std::vector<Bounds> StairsBoxes(const ShapeParams& p);
};

// Read field by field; sizes must be positive and steps at least 1.
template <>
struct Codec<ShapeParams> {
    static void Read(const Json& j, ShapeParams& v, LoadContext& ctx);
    static Json Write(const ShapeParams& v);
    static void Copy(const ShapeParams& s, ShapeParams& d, const Remap&) { d = s; }
};

}  // namespace vorn
