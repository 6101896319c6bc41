// Navigation mesh: built from the walkable static geometry when a scene loads, queried by
// paths, position sampling and rays.
//   NavMeshPath path;
//   if (NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path) &&
//       path.status() == NavMeshPathStatus::PathComplete) { ... path.corners() ... }
//   NavMeshHit hit;
//   if (NavMesh::SamplePosition(p, hit, 1.0f, NavMesh::AllAreas)) spawnAt(hit.position);
// Settings come from content resources/Settings/Navigation.json (see NavMeshBuildSettings).
// Path end points a little off the mesh snap to it within NavMesh::kEndPointExtents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace vorn {

// Agent and voxel settings of a build. Content form (all optional):
//   {"agentRadius": 0.5, "agentHeight": 2, "agentClimb": 0.75, "agentSlope": 45,
//    "cellSize": 0.2, "cellHeight": 0.1, "walkableLayers": ["Ground"],
//    "obstacleLayers": ["Default"]}
// Walkable layers give the floor; obstacle layers only block (their tops are never walked).
// Without "obstacleLayers" every other layer but "Ignore Raycast" blocks.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.75f;
    float agentSlope = 45.0f;  // degrees
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    std::vector<std::string> walkableLayers{"Ground"};
    std::vector<std::string> obstacleLayers;  // empty: all but the walkable ones and "Ignore Raycast"

    // Reads the JSON text above; false (and an error line naming `file`) on bad input, leaving
    // this unchanged.
    bool ReadJson(const std::string& text, const std::string& file);
    // Settings/Navigation.json when present, else the defaults.
    static NavMeshBuildSettings FromContent();
};

struct NavWorldImpl;

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// A computed path: corners from start to end (the closest reachable point when partial).
class NavMeshPath {
public:
    // Made while a mesh is loaded (a component's kept path), it is sized for that mesh's longest
    // path at once; otherwise at its first plan.
    NavMeshPath();
    const std::vector<Vector3>& corners() const { return corners_; }
    NavMeshPathStatus status() const { return status_; }
    void ClearCorners();

private:
    friend class NavWorld;
    friend class NavMeshAgent;
    friend struct NavWorldImpl;
    void Fit(const NavWorldImpl& w);
    std::vector<Vector3> corners_;
    NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
    std::vector<uint32_t> polys_;  // mesh polygons along the path, for SetPath
    Vector3 target_;
    uint32_t meshVersion_ = 0;
};

struct NavMeshHit {
    Vector3 position;
    Vector3 normal;  // always zero from SamplePosition
    float distance = 0;
    int mask = 0;
    bool hit = false;
};

// The object that owns the scene's mesh (what an agent on plain mesh reports as navMeshOwner).
class NavMeshData final : public Object {
public:
    explicit NavMeshData(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;
    // Half size of the box in which path end points and destinations snap to the mesh: a
    // jumping target about 1 m above the floor still maps to it.
    static constexpr Vector3 kEndPointExtents{1.5f, 2.5f, 1.5f};

    // Rebuilds the active scene's mesh from the static geometry now (scene loads do this).
    static bool Build();
    // Builds from a triangle soup (world space, 3 indices per triangle). `walkable`, when
    // given, has one flag per triangle; unflagged triangles only block.
    static bool BuildFromGeometry(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                                  const NavMeshBuildSettings& settings,
                                  const std::vector<bool>* walkable = nullptr);
    static void Clear();
    static bool hasMesh();
    // Builds of the same geometry and settings reuse the last few results; this drops them.
    static void ClearBuildCache();

    // Baked meshes: a scene's mesh saved beside it as scenes/<name>.navmesh (Detour's tile data
    // of the polygon mesh, links left out, behind a header with the hash of the geometry and
    // settings it came from). A scene load uses a baked mesh whose hash matches and builds
    // otherwise; scenes the predicate names log a line when they had to build.
    static bool SaveBaked(const std::string& file);
    static void SetExpectsBaked(bool (*predicate)(std::string_view sceneName));
    // How the last scene load got its mesh.
    enum class Source { None, Built, Baked };
    static Source lastSource();

    // True for a complete or partial path; check path.status().
    static bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path);
    // The nearest mesh point within maxDistance.
    static bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask);
    // Walks the mesh surface from source towards target; true when blocked by a mesh edge
    // (hit.position is where).
    static bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask);
};

}  // namespace vorn
