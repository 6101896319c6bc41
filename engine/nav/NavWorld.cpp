/*
 * Turns collider triangles into a walkable polygon mesh with Recast, turns that into a Detour mesh
 * with the live links baked in, and answers path, nearest-point and ray queries against it. The
 * work has two stages: the Recast result depends on geometry and settings alone and is kept,
 * cached or read from a bake, while the Detour stage is rebuilt from it when links change. Queries
 * and the frame step start with RefreshLinks, which may replace the Detour mesh, so polygon
 * references must not be held across it. A version counter rises when a mesh is made or cleared,
 * and paths record it so that stale ones can be told apart.
 */
#include "engine/nav/NavWorld.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavWorldImpl.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace vorn {

// ---- settings ---------------------------------------------------------------------------

bool NavMeshBuildSettings::ReadJson(const std::string& text, const std::string& file) {
    // Exceptions are off, so malformed text gives a discarded value and leaves by the same exit as
    // a root that is not an object.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error(file + ": expected a JSON object of navigation settings");
        return false;
    }
    // Values go into a copy that replaces the settings at the very end, so a file rejected halfway
    // changes nothing. Keys the file leaves out keep their current values.
    NavMeshBuildSettings s = *this;
    struct NumberField {
        const char* name;
        float* out;
        float min;
    };
    // The table points into s, so s has to stay in place until the key loop is done.
    const NumberField numbers[] = {
        {"agentRadius", &s.agentRadius, 0.01f}, {"agentHeight", &s.agentHeight, 0.05f},
        {"agentClimb", &s.agentClimb, 0.0f},    {"agentSlope", &s.agentSlope, 0.0f},
        {"cellSize", &s.cellSize, 0.01f},       {"cellHeight", &s.cellHeight, 0.01f}};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool known = false;
        for (const auto& n : numbers) {
            if (key != n.name) continue;
            known = true;
            // The type test comes first because get<float>() throws on a non-number. The finite
            // test catches values such as 1e300, which fit the parser's double but not a float.
            if (!it->is_number() || it->get<float>() < n.min || !std::isfinite(it->get<float>())) {
                Log::Error(file + ": " + key + ": expected a number of at least " + std::to_string(n.min));
                return false;
            }
            *n.out = it->get<float>();
        }
        // A list in the file replaces the old one rather than adding to it. An empty list is
        // accepted, and for obstacleLayers it has a meaning of its own in BuildFromScene.
        if (key == "walkableLayers" || key == "obstacleLayers") {
            known = true;
            if (!it->is_array()) {
                Log::Error(file + ": " + key + ": expected a list of layer names");
                return false;
            }
            std::vector<std::string> names;
            for (const auto& e : *it) {
                if (!e.is_string()) {
                    Log::Error(file + ": " + key + ": expected a list of layer names");
                    return false;
                }
                names.push_back(e.get<std::string>());
            }
            (key == "walkableLayers" ? s.walkableLayers : s.obstacleLayers) = std::move(names);
        }
        // One unknown key rejects the whole file, so a misspelt setting is reported instead of
        // leaving its default in force unnoticed.
        if (!known) {
            Log::Error(file + ": unknown navigation setting '" + key + "'");
            return false;
        }
    }
    // The cap keeps the slope cosine above zero (about 0.017 at 89 degrees). At 90 the threshold
    // in BuildPolyMesh would be about zero and vertical walls would pass as floor.
    if (s.agentSlope > 89.0f) s.agentSlope = 89.0f;
    *this = std::move(s);
    return true;
}

NavMeshBuildSettings NavMeshBuildSettings::FromContent() {
    NavMeshBuildSettings s;
    // The result can be ignored: a missing asset or a rejected file both leave s at its defaults,
    // and ReadJson has logged the reason.
    if (TextAsset* t = Resources::Load<TextAsset>("Settings/Navigation"))
        s.ReadJson(t->text(), "Settings/Navigation.json");
    return s;
}

namespace {

// Unknown names are reported, except the default "Ground" in projects that have no such layer.
int MaskOf(const std::vector<std::string>& names) {
    // One bit per layer index: layers 0 and 8 give 257. A name that is not found adds no bit, so a
    // list without a known layer gives 0, which BuildFromScene takes as nothing to collect.
    int mask = 0;
    for (const auto& n : names) {
        int layer = Layers::NameToLayer(n);
        if (layer < 0 && n != "Ground")
            Log::Warning("NavMesh: unknown layer '" + n + "' in the navigation settings");
        else if (layer >= 0)
            mask |= 1 << layer;
    }
    return mask;
}

// Ordinary areas use 0 to 15 and Detour has 64 in total, so indices into baked are wrapped into 32
// to 63: link 5 gets area 37. Filter and CreateRuntimeMesh must use the same formula, or a cost
// would land on the wrong area.
constexpr unsigned char kLinkAreaBase = 32;  // areas of links with their own cost
// Raise this when the fixed numbers or steps in BuildPolyMesh change. NavInputHash otherwise sees
// just the input, and an older bake would still match.
constexpr uint32_t kNavPipelineVersion = 1;

}  // namespace

NavMeshPath::NavMeshPath() {
    // Reserves ahead of time when a navigation world exists. A path made earlier than that is
    // sized by PathBetween when it first needs the room.
    if (NavWorld* w = NavWorld::TryCurrent()) Fit(w->impl());
}

void NavMeshPath::Fit(const NavWorldImpl& w) {
    // Reserving affects capacity alone, so corners already in the path survive. Both caps are set
    // by CreateRuntimeMesh from the size of the current mesh.
    if (corners_.capacity() < static_cast<size_t>(w.pathCornerCap)) corners_.reserve(w.pathCornerCap);
    if (polys_.capacity() < static_cast<size_t>(w.pathPolyCap)) polys_.reserve(w.pathPolyCap);
}

void NavMeshPath::ClearCorners() {
    // clear() keeps the capacity, which lets a path be planned again without allocating. The
    // target and mesh version are left as they were.
    corners_.clear();
    polys_.clear();
    status_ = NavMeshPathStatus::PathInvalid;
}

// ---- Detour state -----------------------------------------------------------------------

NavWorldImpl::~NavWorldImpl() {
    FreeMesh();
}

void NavWorldImpl::FreeMesh() {
    // The query holds a pointer to the mesh, so it goes first. The polygon mesh in poly is kept,
    // as CreateRuntimeMesh calls this before building from it again.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    baked.clear();
}

dtQueryFilter NavWorldImpl::Filter(int areaMask) const {
    dtQueryFilter f;
    // Area n is bit n of a polygon's flags, and Detour flags are 16 bits wide. A mask of -1
    // therefore becomes 0xffff and admits areas 0 to 15.
    f.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    f.setExcludeFlags(0);
    for (int i = 0; i < DT_MAX_AREAS; ++i) f.setAreaCost(i, 1.0f);
    // Costs are read from the links when the filter is made, so a new cost value on a link baked
    // with its own cost needs no rebuild. Going from a negative modifier to one of zero or more
    // does need one, because the link's area number was fixed at bake time.
    for (size_t i = 0; i < baked.size(); ++i)
        if (NavMeshLink* l = baked[i].get(); l && l->costModifier() >= 0)
            f.setAreaCost(kLinkAreaBase + static_cast<int>(i % (DT_MAX_AREAS - kLinkAreaBase)),
                          l->costModifier());
    return f;
}

dtQueryFilter NavWorldImpl::PassFilter(int areaMask) {
    // Leaves Detour's default costs in place and skips the walk over the links, for calls where it
    // matters whether a polygon may be entered and not what it costs.
    dtQueryFilter f;
    f.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    f.setExcludeFlags(0);
    return f;
}

dtPolyRef NavWorldImpl::Nearest(const Vector3& p, const Vector3& extents, const dtQueryFilter& f,
                                Vector3* pt) const {
    // Returns 0 for no mesh, a failed search or nothing in range, and leaves *pt alone in those
    // cases. The extents are half sizes: (2, 2, 2) searches a box 4 units wide.
    if (!query) return 0;
    float c[3], e[3], out[3];
    ToDt(p, c);
    ToDt(extents, e);
    dtPolyRef ref = 0;
    // A search that finds nothing still succeeds in Detour, so the reference has to be tested as
    // well before out is read.
    if (dtStatusFailed(query->findNearestPoly(c, e, &f, &ref, out)) || !ref) return 0;
    if (pt) *pt = FromDt(out);
    return ref;
}

// Finds a corridor of polygons first, then pulls a straight line of corners through it. Both
// points must already lie on their polygons, as CalculatePath arranges through Nearest. With
// corners false it stops at the corridor, and the path has a target and status but no corners.
bool NavWorldImpl::PathBetween(dtPolyRef startRef, const Vector3& start, dtPolyRef endRef, const Vector3& end,
                               const dtQueryFilter& f, NavMeshPath& path, bool corners) const {
    path.ClearCorners();
    // Stamped before the search, so a failed path also records which mesh it was tried on.
    path.meshVersion_ = version;
    float s[3], e[3];
    ToDt(start, s);
    ToDt(end, e);
    dtPolyRef polys[kMaxPathPolys];
    int n = 0;
    dtStatus st = query->findPath(startRef, endRef, s, e, &f, polys, &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return false;
    // Detour flags a path that could not reach the goal. Comparing the last polygon also catches a
    // corridor cut short because it filled the kMaxPathPolys buffer.
    const bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[n - 1] != endRef;
    float endPt[3] = {e[0], e[1], e[2]};
    // A partial path cannot end at the requested point, so the end moves to the nearest point of
    // the last polygon reached. For a goal across a gap, that is a point on the near side.
    if (partial && dtStatusFailed(query->closestPointOnPoly(polys[n - 1], e, endPt, nullptr))) return false;
    // The height agents walk at (their moves use it), so arrival reads as zero distance left.
    float h = 0;
    if (dtStatusSucceed(query->getPolyHeight(polys[n - 1], endPt, &h))) endPt[1] = h;
    if (path.polys_.capacity() < static_cast<size_t>(n)) path.Fit(*this);
    path.polys_.assign(polys, polys + n);
    path.target_ = FromDt(endPt);
    path.status_ = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    if (!corners) return true;
    float straight[kMaxStraightCorners * 3];
    int ns = 0;
    if (dtStatusFailed(query->findStraightPath(s, endPt, polys, n, straight, nullptr, nullptr, &ns,
                                               kMaxStraightCorners)) ||
        ns == 0) {
        // The corridor and status were already written above; this takes them back so that a false
        // result does not leave a path that reads as complete.
        path.ClearCorners();
        return false;
    }
    // Kept paths are re-planned every few frames: sized once for the longest path this mesh has.
    if (path.corners_.capacity() < static_cast<size_t>(ns)) path.Fit(*this);
    for (int i = 0; i < ns; ++i) path.corners_.push_back(FromDt(&straight[i * 3]));
    return true;
}

NavMeshLink* NavWorldImpl::LinkOf(dtPolyRef ref) const {
    if (!mesh) return nullptr;
    const dtOffMeshConnection* con = mesh->getOffMeshConnectionByRef(ref);
    // The user id is the link's index in baked, given out by CreateRuntimeMesh. Ground polygons
    // have no connection and give null, and so does an entry whose link can no longer be reached.
    if (!con || con->userId >= baked.size()) return nullptr;
    return baked[con->userId].get();
}

bool NavTileData(const NavPolyData& pm, const NavMeshBuildSettings& settings, const NavTileLinks* links,
                 unsigned char** data, int* size) {
    // Zeroed, so the tile coordinates and layer are 0, as suits a mesh of one tile. The pointers
    // set below are borrowed for this call; the block returned in *data is allocated by Detour and
    // belongs to the caller.
    dtNavMeshCreateParams p{};
    p.verts = pm.verts.data();
    p.vertCount = pm.nverts;
    p.polys = pm.polys.data();
    p.polyAreas = pm.areas.data();
    p.polyFlags = pm.flags.data();
    p.polyCount = pm.npolys;
    p.nvp = pm.nvp;
    p.detailMeshes = pm.detailMeshes.data();
    p.detailVerts = pm.detailVerts.data();
    // The flat arrays hold 3 floats per vertex and 4 bytes per triangle (three indices and the
    // edge flags), so 12 floats count as 4 vertices.
    p.detailVertsCount = static_cast<int>(pm.detailVerts.size() / 3);
    p.detailTris = pm.detailTris.data();
    p.detailTriCount = static_cast<int>(pm.detailTris.size() / 4);
    // Without links the connection count stays 0 and Detour does not read the connection arrays.
    if (links && links->count > 0) {
        p.offMeshConVerts = links->verts;
        p.offMeshConRad = links->radii;
        p.offMeshConFlags = links->flags;
        p.offMeshConAreas = links->areas;
        p.offMeshConDir = links->dirs;
        p.offMeshConUserID = links->ids;
        p.offMeshConCount = links->count;
    }
    // These three are in world units, unlike the cell counts that rcConfig takes in BuildPolyMesh.
    p.walkableHeight = settings.agentHeight;
    p.walkableRadius = settings.agentRadius;
    p.walkableClimb = settings.agentClimb;
    rcVcopy(p.bmin, pm.bmin);
    rcVcopy(p.bmax, pm.bmax);
    p.cs = pm.cs;
    p.ch = pm.ch;
    // The tree lets box searches such as findNearestPoly skip most polygons instead of testing
    // them one after another.
    p.buildBvTree = true;
    return dtCreateNavMeshData(&p, data, size);
}

bool NavWorldImpl::CreateRuntimeMesh() {
    // The old mesh goes even if no new one can be made. The dirty flag is cleared before the
    // attempt, so a failed build is not repeated each frame but waits for the next link change.
    FreeMesh();
    linksDirty = false;
    if (!poly || poly->npolys == 0) return false;
    const NavPolyData& pm = *poly;

    std::vector<float> conVerts, conRad;
    std::vector<unsigned char> conAreas, conDir;
    std::vector<unsigned short> conFlags;
    std::vector<unsigned int> conIds;
    for (NavMeshLink* l : liveLinks) {
        const Vector3 a = l->worldStart(), b = l->worldEnd();
        // The id is the size before the append, which keeps baked, the connection arrays and the
        // ids in the mesh in step. LinkOf depends on this. The transform version noted below is
        // what RefreshLinks later compares.
        const unsigned int id = static_cast<unsigned int>(baked.size());
        baked.emplace_back(l);
        l->bakedVersion = l->transform()->version();
        // Six floats per link, start then end. The radius pushed after them has a floor: with
        // agentRadius 0.5 and cellSize 0.2 it is at least 1.2, even for a link of width 1.
        conVerts.insert(conVerts.end(), {a.x, a.y, a.z, b.x, b.y, b.z});
        // Authored ends sit on the floor's edge; the walkable area starts about one radius in.
        conRad.push_back(std::max(l->width() * 0.5f, settings.agentRadius * 2.0f + settings.cellSize));
        // Clamped because the area becomes a bit in 16-bit flags. Area 3 gives flag 8; if link 5
        // also has its own cost, its area number is 37 but the flag stays 8, so area masks still
        // select it by its authored area.
        const int area = std::clamp(l->area(), 0, 15);
        conAreas.push_back(l->costModifier() >= 0 ? static_cast<unsigned char>(
                                                        kLinkAreaBase + id % (DT_MAX_AREAS - kLinkAreaBase))
                                                  : static_cast<unsigned char>(area));
        conFlags.push_back(static_cast<unsigned short>(1u << area));
        conDir.push_back(l->bidirectional() ? DT_OFFMESH_CON_BIDIR : 0);
        conIds.push_back(id);
    }

    NavTileLinks links{conVerts.data(), conRad.data(),  conFlags.data(),
                       conAreas.data(), conDir.data(), conIds.data(), static_cast<int>(conIds.size())};
    unsigned char* data = nullptr;
    int size = 0;
    if (!NavTileData(pm, settings, &links, &data, &size)) {
        Log::Error("NavMesh: the mesh data could not be made (too many vertices for one mesh?)");
        // There is no mesh at this point, and linkCount reports the size of baked.
        baked.clear();
        return false;
    }
    mesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh owns the block once init succeeds. Until then it is still
    // ours, hence the dtFree in the failure branch.
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        Log::Error("NavMesh: the mesh could not be initialised");
        FreeMesh();
        return false;
    }
    query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, kMaxQueryNodes))) {
        Log::Error("NavMesh: the query could not be initialised");
        FreeMesh();
        return false;
    }
    // A path crosses each polygon and link at most once; its corners are at most its portals.
    pathPolyCap = std::min(kMaxPathPolys, pm.npolys + static_cast<int>(conIds.size()));
    // Ten polygons and two links give at most 12 path polygons and 26 corners, provided the fixed
    // buffer limits are higher.
    pathCornerCap = std::min(kMaxStraightCorners, 2 * pathPolyCap + 2);
    // Sized here so that planning through the scratch path does not have to grow it later.
    planScratch.Fit(*this);
    ++version;
    return true;
}

namespace {

// Recast pipeline into a polygon mesh; null with an error line.
std::shared_ptr<const NavPolyData> BuildPolyMesh(const std::vector<Vector3>& vertices,
                                                 const std::vector<int>& triangles,
                                                 const std::vector<bool>* walkable,
                                                 const NavMeshBuildSettings& s) {
    // The input is checked in full before Recast sees it, since Recast indexes the arrays without
    // bounds checks.
    const int nv = static_cast<int>(vertices.size());
    const int nt = static_cast<int>(triangles.size() / 3);
    if (triangles.size() % 3 != 0) {
        Log::Error("NavMesh: the triangle list length is not a multiple of 3");
        return nullptr;
    }
    if (walkable && walkable->size() != static_cast<size_t>(nt)) {
        Log::Error("NavMesh: the walkable flags do not match the triangles");
        return nullptr;
    }
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || triangles[i] >= nv) {
            Log::Error("NavMesh: triangle index " + std::to_string(i) + " is out of range");
            return nullptr;
        }
    std::vector<float> verts(static_cast<size_t>(nv) * 3);
    for (int i = 0; i < nv; ++i) {
        if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y) || !std::isfinite(vertices[i].z)) {
            Log::Error("NavMesh: vertex " + std::to_string(i) + " is not finite");
            return nullptr;
        }
        ToDt(vertices[i], &verts[i * 3]);
    }

    // Walkability by slope, either winding: collider meshes do not agree on one.
    const float cosSlope = std::cos(s.agentSlope * 3.14159265f / 180.0f);
    // Triangles left at the null area are still rasterised. That is how walls, steep faces and
    // obstacle layers take up space and block the floor they stand on.
    std::vector<unsigned char> areas(nt, RC_NULL_AREA);
    bool any = false;
    for (int t = 0; t < nt; ++t) {
        if (walkable && !(*walkable)[t]) continue;
        const Vector3 &a = vertices[triangles[t * 3]], &b = vertices[triangles[t * 3 + 1]],
                      &c = vertices[triangles[t * 3 + 2]];
        const Vector3 n = Vector3::Cross(b - a, c - a);
        const float len = n.magnitude();
        // The length test drops degenerate triangles, whose normal is zero and would make the
        // division meaningless.
        if (len > 1e-12f && std::fabs(n.y) / len >= cosSlope - 1e-6f) {
            areas[t] = RC_WALKABLE_AREA;
            any = true;
        }
    }
    if (!any) {
        Log::Warning("NavMesh: no walkable triangles; the scene has no navigation mesh");
        return nullptr;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Height and radius round up and climb rounds down, so the grid does not grant an agent more
    // than it has. With cells of 0.2, a height of 1.9 takes 10 cells, a radius of 0.5 takes 3, and
    // a climb of 0.5 takes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // The limit is 12 world units expressed in cells: 48 at a cell size of 0.25.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Counted in cells: isolated regions under 64 cells are dropped, and regions under 400 are
    // merged into neighbours where possible. At a cell size of 0.25, 64 cells cover 4 square
    // units.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour's polygons have a fixed vertex limit, so Recast must not make larger ones.
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    cfg.bmax[1] += s.agentHeight;  // room above the highest floor
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // The product is taken in 64 bits so that it cannot overflow int. A grid of 8192 by 8192 cells
    // is exactly at the limit and passes.
    if (static_cast<long long>(cfg.width) * cfg.height > 64LL * 1024 * 1024) {
        Log::Error("NavMesh: the geometry is too large for cell size " + std::to_string(cfg.cs));
        return nullptr;
    }

    rcContext ctx(false);
    // These three are freed by the destructor on whichever return is taken. The two meshes below
    // are not covered by it, so fail and the later exits free them by hand.
    struct Scratch {
        rcHeightfield* hf = rcAllocHeightfield();
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcContourSet* cset = rcAllocContourSet();
        ~Scratch() {
            rcFreeHeightField(hf);
            rcFreeCompactHeightfield(chf);
            rcFreeContourSet(cset);
        }
    } x;
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    auto fail = [&](const char* step) {
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
        Log::Error(std::string("NavMesh: build failed at ") + step);
        return std::shared_ptr<const NavPolyData>();
    };
    if (!rcCreateHeightfield(&ctx, *x.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("the height field");
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, triangles.data(), areas.data(), nt, *x.hf,
                              cfg.walkableClimb))
        return fail("rasterising");
    // The order matters. The first filter makes a blocked span walkable when it rises no more than
    // the climb above a walkable one, so kerbs and low obstacles can be stepped on. The next two
    // then remove ledges and spots without headroom, including those just added.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *x.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *x.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *x.hf);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *x.hf, *x.chf))
        return fail("the compact height field");
    // Shrinking the floor by the agent's radius lets queries treat an agent as a point while its
    // body stays clear of walls.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *x.chf)) return fail("erosion");
    // rcBuildRegions grows its regions from this field, so it has to come first.
    if (!rcBuildDistanceField(&ctx, *x.chf)) return fail("the distance field");
    if (!rcBuildRegions(&ctx, *x.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
    if (!rcBuildContours(&ctx, *x.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *x.cset))
        return fail("contours");
    if (!rcBuildPolyMesh(&ctx, *x.cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
    if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *x.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("detail");
    if (pmesh->npolys == 0) {
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
        Log::Warning(
            "NavMesh: the walkable area is too small for the agent; the scene has no navigation mesh");
        return nullptr;
    }
    // Spans end on the cell above the surface: lower the mesh half a cell so it lies within
    // half a cell of the floor either way.
    const float drop = cfg.ch * 0.5f;
    // Polygon vertices are cell offsets from bmin, so moving the bounds moves them too. Detail
    // vertices are world positions and need shifting one by one. With a cell height of 0.2 the
    // drop is 0.1.
    pmesh->bmin[1] -= drop;
    pmesh->bmax[1] -= drop;
    for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= drop;
    auto out = std::make_shared<NavPolyData>();
    out->nverts = pmesh->nverts;
    out->npolys = pmesh->npolys;
    out->nvp = pmesh->nvp;
    out->verts.assign(pmesh->verts, pmesh->verts + pmesh->nverts * 3);
    // A polygon takes nvp * 2 entries: its vertex indices, then the neighbour across each edge.
    out->polys.assign(pmesh->polys, pmesh->polys + pmesh->npolys * pmesh->nvp * 2);
    // Recast's walkable area is 63, which lies in the range used for links with their own cost.
    // Keeping it would give the ground such a link's cost.
    out->areas.assign(pmesh->npolys, 0);  // "Walkable"
    out->flags.assign(pmesh->npolys, kWalkFlag);
    rcVcopy(out->bmin, pmesh->bmin);
    rcVcopy(out->bmax, pmesh->bmax);
    out->cs = pmesh->cs;
    out->ch = pmesh->ch;
    // Four numbers per detail mesh: first vertex, vertex count, first triangle, triangle count.
    // The first is the base used below.
    out->detailMeshes.assign(dmesh->meshes, dmesh->meshes + dmesh->nmeshes * 4);
    out->detailVerts.assign(dmesh->verts, dmesh->verts + dmesh->nverts * 3);
    out->detailTris.assign(dmesh->tris, dmesh->tris + dmesh->ntris * 4);
    // Each detail mesh starts with its polygon's corners; make them the exact values Detour
    // derives from the cell grid, so a mesh read back from its tile data makes the same tile.
    for (int i = 0; i < out->npolys; ++i) {
        const unsigned short* poly = &out->polys[static_cast<size_t>(i) * out->nvp * 2];
        const unsigned int base = out->detailMeshes[i * 4];
        // Polygons with fewer than nvp corners are padded with the null index, which ends the walk
        // early.
        for (int j = 0; j < out->nvp && poly[j] != RC_MESH_NULL_IDX; ++j) {
            const unsigned short* v = &out->verts[poly[j] * 3];
            float* d = &out->detailVerts[(base + j) * 3];
            // With bmin x at 2, a cell size of 0.25 and grid x 10, the corner is at 4.5. The
            // bounds were lowered above, so the heights here already include the drop.
            d[0] = out->bmin[0] + v[0] * out->cs;
            d[1] = out->bmin[1] + v[1] * out->ch;
            d[2] = out->bmin[2] + v[2] * out->cs;
        }
    }
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
    return out;
}

// Scenes are loaded again and again (restarts, tests): the last few builds are kept by a
// hash of their input.
}  // namespace

uint64_t NavInputHash(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                      const std::vector<bool>* walkable, const NavMeshBuildSettings& s) {
    // Mixes the input byte by byte, in order. The result is both the cache key and the value
    // passed when looking for a bake, so changing what is mixed, or its order, makes existing
    // bakes stop matching.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(vertices.data(), vertices.size() * sizeof(Vector3));
    mix(triangles.data(), triangles.size() * sizeof(int));
    // vector<bool> packs its bits and offers no array of bool, so the flags are mixed one at a
    // time.
    if (walkable)
        for (bool b : *walkable) mix(&b, 1);
    // Layer names are left out because their effect is already in the triangles and flags. A new
    // setting that BuildPolyMesh reads must be added here, or the cache would return a mesh built
    // with another value.
    const float numbers[] = {s.agentRadius, s.agentHeight, s.agentClimb,
                             s.agentSlope,  s.cellSize,    s.cellHeight};
    mix(numbers, sizeof(numbers));
    // The lengths mark where one array ends and the next begins, so the same bytes split
    // differently give another key. They are widened to 64 bits to have a fixed size.
    const uint64_t sizes[] = {vertices.size(), triangles.size(), walkable ? walkable->size() : 0};
    mix(sizes, sizeof(sizes));
    // Changes to the build's own parameters make earlier bakes stale.
    const uint32_t pipeline = kNavPipelineVersion;
    mix(&pipeline, sizeof(pipeline));
    return h;
}

namespace {

std::vector<std::pair<uint64_t, std::shared_ptr<const NavPolyData>>>& BuildCache() {
    // A local static is constructed on first use, so the cache is ready whatever order global
    // objects are initialised in.
    static std::vector<std::pair<uint64_t, std::shared_ptr<const NavPolyData>>> cache;
    return cache;
}

std::shared_ptr<const NavPolyData> CachedPolyMesh(const std::vector<Vector3>& vertices,
                                                  const std::vector<int>& triangles,
                                                  const std::vector<bool>* walkable,
                                                  const NavMeshBuildSettings& s) {
    auto& cache = BuildCache();
    constexpr size_t kKept = 4;
    const uint64_t key = NavInputHash(vertices, triangles, walkable, s);
    for (size_t i = 0; i < cache.size(); ++i)
        if (cache[i].first == key) {
            // Ordered from least to most recently used. With A B C D stored, a hit on A gives B C
            // D A, and a new E then pushes out B. The entry is copied first because erase would
            // invalidate a reference to it.
            auto hit = cache[i];
            cache.erase(cache.begin() + static_cast<std::ptrdiff_t>(i));
            cache.push_back(hit);
            return hit.second;
        }
    auto built = BuildPolyMesh(vertices, triangles, walkable, s);
    // Failures are not stored, so the same bad input is tried and logged again next time. An
    // evicted mesh lives on for as long as a world still shares it.
    if (!built) return built;
    if (cache.size() == kKept) cache.erase(cache.begin());
    cache.emplace_back(key, built);
    return built;
}

// Scene loads build the mesh of the runtime that loaded the scene.
const Subscription g_sceneLoaded = SceneManager::sceneLoaded().Subscribe([](Scene*) {
    // Nothing to build from and nobody to build for: leave the runtime as it is.
    Runtime* rt = Runtime::TryCurrent();
    if (!rt || (!rt->FindModule<NavWorld>() && !PhysicsWorld::TryCurrent())) return;
    rt->Module<NavWorld>().BuildFromScene();
});

}  // namespace

// ---- NavWorld ---------------------------------------------------------------------------

NavWorld::NavWorld() : impl_(std::make_unique<NavWorldImpl>()) {
    // The callback keeps this, so the object must stay at its address; the deleted copy operations
    // help to ensure that.
    systemId_ = Runtime::Current().AddSystem(FramePhase::Navigation, 0, [this] { Step(Time::deltaTime()); });
}

// Defined here because the unique_ptr needs the full NavWorldImpl type to delete it, and the
// header just declares it.
NavWorld::~NavWorld() = default;

NavWorld& NavWorld::Current() {
    return Runtime::Current().Module<NavWorld>();
}

NavWorld* NavWorld::TryCurrent() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->FindModule<NavWorld>() : nullptr;
}

const NavMeshBuildSettings& NavWorld::settings() const {
    return impl_->settings;
}
uint32_t NavWorld::meshVersion() const {
    return impl_->version;
}
NavMeshData* NavWorld::owner() const {
    return impl_->owner.get();
}
bool NavWorld::hasMesh() const {
    return impl_->mesh != nullptr;
}
bool NavWorld::hasMeshForActiveScene() const {
    if (!impl_->mesh) return false;
    const Scene* scene = Runtime::Current().activeScene();
    // -1 stands for no scene, matching what UsePolyMesh stores, so a mesh built without a scene
    // counts as current while there is still none.
    return impl_->sceneHandle == (scene ? scene->handle() : -1);
}
int NavWorld::linkCount() const {
    return static_cast<int>(impl_->baked.size());
}

bool NavWorld::BuildFromScene() {
    NavMeshBuildSettings s = NavMeshBuildSettings::FromContent();
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    std::vector<bool> walkable;
    const int walkMask = MaskOf(s.walkableLayers);
    // With no obstacle layers given, every layer but the walkable ones and layer 2 blocks: a walk
    // mask of 1 leaves all bits except 0 and 2. A given list loses its walkable layers, so the
    // same collider is not collected as both floor and obstacle.
    int obstacleMask =
        s.obstacleLayers.empty() ? ~walkMask & ~(1 << 2) : MaskOf(s.obstacleLayers) & ~walkMask;
    const bool physics = PhysicsWorld::TryCurrent() != nullptr;  // no world, no colliders
    if (physics && walkMask != 0) Physics::CollectStaticGeometry(walkMask, vertices, triangles);
    // The triangles so far are floor candidates. The resize below fills just the new entries with
    // false, which marks the obstacles appended after them.
    walkable.assign(triangles.size() / 3, true);
    // Obstacles without a floor cannot make a mesh. Triangles are also empty when there is no
    // physics world, so this test guards the second collection too.
    if (walkMask != 0 && obstacleMask != 0 && !triangles.empty()) {
        std::vector<Vector3> ov;
        std::vector<int> ot;
        Physics::CollectStaticGeometry(obstacleMask, ov, ot);
        // Obstacle indices start at 0 in their own list and are shifted past the floor's vertices:
        // after 100 floor vertices, index 5 becomes 105.
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), ov.begin(), ov.end());
        for (int i : ot) triangles.push_back(i + base);
        walkable.resize(triangles.size() / 3, false);
    }
    if (triangles.empty()) {
        impl_->settings = s;
        Clear();
        NavNoteSource("", false, -1);
        return false;
    }
    Scene* scene = Runtime::Current().activeScene();
    const std::string name = scene ? scene->name() : std::string();
    // Taken over the combined triangles and flags, so a moved static collider or a changed layer
    // role gives a different hash.
    const uint64_t hash = NavInputHash(vertices, triangles, &walkable, s);
    if (!name.empty())
        if (auto baked = NavLoadBaked(name, hash, s)) {
            NavNoteSource(name, true, 0);
            return UsePolyMesh(std::move(baked), s, hash);
        }
    const auto t0 = std::chrono::steady_clock::now();
    // The time measured covers the cache lookup and the Detour stage as well, so a repeated scene
    // reports a much shorter build.
    const bool ok = BuildFromGeometry(vertices, triangles, s, &walkable);
    NavNoteSource(name, false,
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    return ok;
}

bool NavWorld::UsePolyMesh(std::shared_ptr<const NavPolyData> poly, const NavMeshBuildSettings& settings,
                           uint64_t hash) {
    NavWorldImpl& w = *impl_;
    // Stored before CreateRuntimeMesh, which reads the agent sizes and cell size from here for the
    // tile and for the link radii.
    w.settings = settings;
    w.poly = std::move(poly);
    w.inputHash = hash;
    if (!w.CreateRuntimeMesh()) {
        Clear();
        return false;
    }
    Scene* scene = Runtime::Current().activeScene();
    w.owner = std::make_unique<NavMeshData>(scene ? scene->name() : std::string("NavMesh"));
    w.sceneHandle = scene ? scene->handle() : -1;
    // Walks a copy of the list, so an agent added or removed during Rebind does not invalidate the
    // loop.
    for (NavMeshAgent* a : std::vector<NavMeshAgent*>(agents_)) a->Rebind(true);
    return true;
}

bool NavWorld::BuildFromGeometry(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                                 const NavMeshBuildSettings& settings, const std::vector<bool>* walkable) {
    // Stored before the build, so settings() reports what was asked for even if no mesh comes of
    // it.
    impl_->settings = settings;
    std::shared_ptr<const NavPolyData> poly = CachedPolyMesh(vertices, triangles, walkable, settings);
    if (!poly) {
        Clear();
        return false;
    }
    return UsePolyMesh(std::move(poly), settings, NavInputHash(vertices, triangles, walkable, settings));
}

void NavWorld::Clear() {
    impl_->FreeMesh();
    impl_->poly.reset();
    impl_->owner.reset();
    // Paths planned on the mesh just freed now carry an older version. Without a polygon mesh,
    // later link changes no longer mark anything dirty; the next build reads the live links
    // anyway.
    ++impl_->version;
    for (NavMeshAgent* a : std::vector<NavMeshAgent*>(agents_)) a->Rebind(false);
}

void NavWorld::AddAgent(NavMeshAgent* agent) {
    // Adding an agent twice has no effect, so it is stepped once per frame and keeps its place in
    // the order.
    if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
}

void NavWorld::RemoveAgent(NavMeshAgent* agent) {
    std::erase(agents_, agent);
}

void NavWorld::AddLink(NavMeshLink* link) {
    // A new link is just marked here and enters the mesh at the next RefreshLinks, so several
    // changes in a row cost one rebuild.
    auto& links = impl_->liveLinks;
    if (std::find(links.begin(), links.end(), link) != links.end()) return;
    links.push_back(link);
    if (impl_->poly) impl_->linksDirty = true;
}

void NavWorld::RemoveLink(NavMeshLink* link) {
    auto& links = impl_->liveLinks;
    auto it = std::find(links.begin(), links.end(), link);
    if (it == links.end()) return;
    // linkCount still includes the link until the mesh is rebuilt.
    links.erase(it);
    if (impl_->poly) impl_->linksDirty = true;
}

void NavWorld::LinkChanged() {
    if (impl_->poly) impl_->linksDirty = true;
}

void NavWorld::RefreshLinks() {
    // Links that follow their transform are polled by comparing versions; other moves are picked
    // up when LinkChanged is called.
    if (impl_->poly && !impl_->linksDirty)
        for (NavMeshLink* l : impl_->liveLinks)
            if (l->autoUpdate() && l->transform()->version() != l->bakedVersion) impl_->linksDirty = true;
    if (!impl_->linksDirty) return;
    // Redoes the Detour stage from the kept polygon mesh, so Recast does not run again. Polygon
    // references from the old mesh mean nothing in the new one, which is why the agents are bound
    // again.
    impl_->CreateRuntimeMesh();
    for (NavMeshAgent* a : std::vector<NavMeshAgent*>(agents_)) a->Rebind(true);
}

void NavWorld::Step(float dt) {
    // Comes before the mesh test and the loop, so agents move on a mesh that has this frame's link
    // changes.
    RefreshLinks();
    if (!impl_->mesh) return;
    // Agent steps run no game code, so the list cannot change under the loop.
    for (size_t i = 0; i < agents_.size(); ++i) agents_[i]->Simulate(dt);
}

bool NavWorld::CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) {
    RefreshLinks();
    // Cleared up front so that each early return leaves the path invalid. A true result may still
    // be a partial path; its status tells which.
    path.ClearCorners();
    NavWorldImpl& w = *impl_;
    if (!w.query) return false;
    const dtQueryFilter f = w.Filter(areaMask);
    Vector3 s, e;
    // Both ends are snapped to the mesh within a fixed box, and the path runs between the snapped
    // points rather than the ones given.
    const dtPolyRef sRef = w.Nearest(source, NavMesh::kEndPointExtents, f, &s);
    const dtPolyRef eRef = w.Nearest(target, NavMesh::kEndPointExtents, f, &e);
    if (!sRef || !eRef) return false;
    return w.PathBetween(sRef, s, eRef, e, f, path);
}

bool NavWorld::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask) {
    RefreshLinks();
    hit = NavMeshHit{};
    // A miss leaves the distance infinite, so a caller comparing distances will not take it for a
    // near hit.
    hit.distance = std::numeric_limits<float>::infinity();
    NavWorldImpl& w = *impl_;
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // distances.
    if (!w.query || !(maxDistance > 0)) return false;
    const dtQueryFilter f = w.Filter(areaMask);
    Vector3 pt;
    const dtPolyRef ref = w.Nearest(point, Vector3(maxDistance, maxDistance, maxDistance), f, &pt);
    if (!ref) return false;
    const float d = Vector3::Distance(point, pt);
    // The search covers a box, which reaches further at its corners than the distance asked for.
    // With a limit of 1, a point 0.9 away along both x and z is in the box but 1.27 away, and is
    // refused here.
    if (d > maxDistance) return false;
    unsigned char area = 0;
    w.mesh->getPolyArea(ref, &area);
    hit.position = pt;
    hit.distance = d;
    // Links with their own cost have areas from 32 up, which have no bit in a 32-bit mask and
    // would make the shift undefined.
    hit.mask = area < 32 ? static_cast<int>(1u << area) : 0;
    hit.hit = true;
    return true;
}

// True means blocked and false means the way is clear, or that there is no mesh to test against.
bool NavWorld::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask) {
    RefreshLinks();
    hit = NavMeshHit{};
    NavWorldImpl& w = *impl_;
    if (!w.query) return false;
    const dtQueryFilter f = w.Filter(areaMask);
    Vector3 s;
    const dtPolyRef ref = w.Nearest(source, NavMesh::kEndPointExtents, f, &s);
    if (!ref) {
        hit.position = source;
        return true;  // a ray from off the mesh is blocked at once
    }
    float sp[3], tp[3], normal[3] = {0, 0, 0}, t = 0;
    ToDt(s, sp);
    ToDt(target, tp);
    dtPolyRef visited[64];
    int nvisited = 0;
    if (dtStatusFailed(w.query->raycast(ref, sp, tp, &f, &t, normal, visited, &nvisited, 64))) return false;
    // Detour gives the hit as a fraction of the ray and a huge value when nothing is in the way.
    // Over 8 units, 0.25 means a wall 2 units from the start.
    if (t > 1.0f) {
        hit.position = target;
        hit.distance = Vector3::Distance(s, target);
        return false;
    }
    hit.position = Vector3::LerpUnclamped(s, target, t);
    if (nvisited > 0) {
        float p[3], h = 0;
        ToDt(hit.position, p);
        // Detour casts the ray in the horizontal plane, so the interpolated height is a point on
        // the straight line. The last polygon visited gives the floor's height there; if that
        // lookup fails, the interpolated one stays.
        if (dtStatusSucceed(w.query->getPolyHeight(visited[nvisited - 1], p, &h))) hit.position.y = h;
    }
    hit.normal = FromDt(normal);
    hit.distance = Vector3::Distance(s, hit.position);
    hit.hit = true;
    return true;
}

// ---- NavMesh statics --------------------------------------------------------------------

bool NavMesh::Build() {
    return NavWorld::Current().BuildFromScene();
}

bool NavMesh::BuildFromGeometry(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                                const NavMeshBuildSettings& settings, const std::vector<bool>* walkable) {
    return NavWorld::Current().BuildFromGeometry(vertices, triangles, settings, walkable);
}

void NavMesh::Clear() {
    NavWorld::Current().Clear();
}

void NavMesh::ClearBuildCache() {
    // Drops the cache's own references. A mesh in use stays alive through the pointer its world
    // holds.
    BuildCache().clear();
}

bool NavMesh::hasMesh() {
    // Uses TryCurrent, so asking the question works without a runtime and simply gives false.
    NavWorld* w = NavWorld::TryCurrent();
    return w && w->hasMesh();
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) {
    return NavWorld::Current().CalculatePath(source, target, areaMask, path);
}

bool NavMesh::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask) {
    return NavWorld::Current().SamplePosition(point, hit, maxDistance, areaMask);
}

bool NavMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask) {
    return NavWorld::Current().Raycast(source, target, hit, areaMask);
}

}  // namespace vorn
