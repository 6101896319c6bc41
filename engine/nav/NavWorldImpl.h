// Private to engine/nav (and its benchmark): the Detour objects behind NavWorld and agents.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <memory>
#include <vector>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshLink.h"
#include "engine/nav/NavWorld.h"

namespace vorn {

constexpr int kMaxPathPolys = 1024;
constexpr int kMaxStraightCorners = 256;
constexpr int kMaxQueryNodes = 8192;
constexpr unsigned short kWalkFlag = 1;  // area 0 "Walkable"

inline void ToDt(const Vector3& v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline Vector3 FromDt(const float* p) {
    return {p[0], p[1], p[2]};
}

// A built polygon mesh with its detail heights, kept so links can be added without a rebuild
// and shared between builds of the same geometry.
struct NavPolyData {
    std::vector<unsigned short> verts, polys, flags;
    std::vector<unsigned char> areas;
    int nverts = 0, npolys = 0, nvp = 0;
    float bmin[3] = {}, bmax[3] = {}, cs = 0, ch = 0;
    std::vector<unsigned int> detailMeshes;
    std::vector<float> detailVerts;
    std::vector<unsigned char> detailTris;
};

// Off-mesh connections of a tile, as Detour's create parameters take them.
struct NavTileLinks {
    const float* verts;
    const float* radii;
    const unsigned short* flags;
    const unsigned char* areas;
    const unsigned char* dirs;
    const unsigned int* ids;
    int count;
};

// Detour tile data of a polygon mesh (and links); dtAlloc'ed, false when Detour refuses.
bool NavTileData(const NavPolyData& pm, const NavMeshBuildSettings& settings, const NavTileLinks* links,
                 unsigned char** data, int* size);
// The polygon mesh back from tile data made without links; null when the data is not one.
std::shared_ptr<const NavPolyData> NavPolyFromTile(const unsigned char* data, int size,
                                                   const NavMeshBuildSettings& settings);
// The hash of a build's input that baked meshes carry.
uint64_t NavInputHash(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                      const std::vector<bool>* walkable, const NavMeshBuildSettings& s);
// A baked mesh of the scene when its file exists and its hash matches, else null (with a log
// line for stale files, and for missing ones of scenes that expect one).
std::shared_ptr<const NavPolyData> NavLoadBaked(const std::string& sceneName, uint64_t hash,
                                                const NavMeshBuildSettings& settings);
void NavNoteSource(const std::string& sceneName, bool baked, double buildMs);

struct NavWorldImpl {
    NavMeshBuildSettings settings;
    std::shared_ptr<const NavPolyData> poly;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    std::unique_ptr<NavMeshData> owner;
    std::vector<NavMeshLink*> liveLinks;  // in enabling order
    std::vector<Ref<NavMeshLink>> baked;  // offMeshConUserID = index
    bool linksDirty = false;
    uint64_t inputHash = 0;  // of the geometry and settings the polygon mesh came from
    uint32_t version = 0;
    int sceneHandle = -1;  // the scene the mesh was made for; -1 without a scene
    NavMeshPath planScratch;  // agents' re-planning, kept so a new plan reuses its lists
    // The most a path on this mesh can hold, so a kept path is sized once, at its first plan.
    int pathPolyCap = 0, pathCornerCap = 0;

    ~NavWorldImpl();
    void FreeMesh();
    // Detour mesh from the kept polygon mesh and the live links.
    bool CreateRuntimeMesh();
    dtQueryFilter Filter(int areaMask) const;
    // Only which polygons may be walked, without the costs (moves along the surface, corners).
    static dtQueryFilter PassFilter(int areaMask);
    // Nearest polygon within `extents` (half sizes); 0 when none.
    dtPolyRef Nearest(const Vector3& p, const Vector3& extents, const dtQueryFilter& f, Vector3* pt) const;
    // Fills `path` from (startRef, start) to (endRef, end); without `corners` only its polygons,
    // target and status (an agent's plan walks its corners itself).
    bool PathBetween(dtPolyRef startRef, const Vector3& start, dtPolyRef endRef, const Vector3& end,
                     const dtQueryFilter& f, NavMeshPath& path, bool corners = true) const;
    NavMeshLink* LinkOf(dtPolyRef ref) const;
};

constexpr int kMaxCorners = 4;

struct NavAgentState {
    dtPathCorridor corridor;
    bool bound = false;
    bool pendingBind = false;  // enabled before any mesh existed
    uint32_t meshVersion = 0;
    Vector3 pos;
    Vector3 vel;
    Vector3 dvel;
    Vector3 destination;
    bool hasPath = false;
    NavMeshPathStatus status = NavMeshPathStatus::PathComplete;
    float remaining = 0;
    bool remainingDue = false;  // `remaining` is to be worked out again before it is read
    bool linkAhead = false;
    float corners[kMaxCorners * 3] = {};
    unsigned char cornerFlags[kMaxCorners] = {};
    dtPolyRef cornerPolys[kMaxCorners] = {};
    int ncorners = 0;
    // Off-mesh link in progress.
    bool onLink = false;
    OffMeshLinkData link;
    float linkElapsed = 0;
    float linkDuration = 0;
    Vector3 linkFrom;
    // Last transform position written, to notice moves made by code.
    Vector3 written;
    bool hasWritten = false;
    // A complete plan a new destination nearby may slide the end of (retargetable), the target
    // it was planned for, the last target asked for and the seconds simulated since the plan.
    bool retargetable = false;
    Vector3 plannedFor;
    Vector3 requested;
    float sincePlan = 0;

    NavAgentState() { corridor.init(kMaxPathPolys); }
};

}  // namespace vorn
