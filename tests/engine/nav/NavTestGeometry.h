// Small triangle soups for navigation tests.
#pragma once

#include <vector>

#include "engine/nav/NavMesh.h"

namespace vorn::test {

// Collects vertices, triangles and one walkable flag per triangle, then hands them to the mesh
// builder. Shapes may be added in any number before Build, and settings can be changed until then.
struct NavGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    std::vector<bool> walkable;
    NavMeshBuildSettings settings;

    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, bool walk) {
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        // Indices start at the current vertex count, so shapes never share vertices. The quad is
        // split along a-c into two triangles, hence two flags.
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        walkable.insert(walkable.end(), {walk, walk});
    }
    void Floor(float x0, float z0, float x1, float z1, float y) {
        Quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, true);
    }
    void Box(const Vector3& lo, const Vector3& hi, bool walk) {
        const Vector3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                              {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        // Corners 0 to 3 are the lower ring and 4 to 7 lie above them in the same order.
        Quad(p[4], p[7], p[6], p[5], walk);  // top
        Quad(p[0], p[1], p[2], p[3], walk);  // bottom
        Quad(p[0], p[4], p[5], p[1], walk);
        Quad(p[1], p[5], p[6], p[2], walk);
        Quad(p[2], p[6], p[7], p[3], walk);
        Quad(p[3], p[7], p[4], p[0], walk);
    }
    bool Build() const { return NavMesh::BuildFromGeometry(vertices, triangles, settings, &walkable); }
};

}  // namespace vorn::test
