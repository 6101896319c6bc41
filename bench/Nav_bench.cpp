// Navigation: path queries through NavMesh::CalculatePath against the same Detour calls made
// directly on the same mesh; 15 agents stepped by the engine against raw DetourCrowd updates of
// 15 agents on that mesh, once doing the engine agents' work (corridor, corners, separation:
// /SameWork) and once with the crowd's full steering (velocity-obstacle avoidance, path
// optimisation, anticipated turns: /FullCrowd); the build of a 200 m x 200 m course against the
// same Recast pipeline and Detour mesh made directly.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Core.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/NavWorldImpl.h"

namespace vorn {
namespace {

// A 200 x 200 m floor with a grid of 400 pillars (1 x 3 x 1 m) that block.
struct Course {
    // Corners are appended four to a quad and not shared between quads: 4 for the floor and 20 for
    // each pillar, 8004 in all.
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    // One entry per triangle, not per quad or vertex, so it must grow in step with triangles:
    // entry t belongs to indices t * 3 to t * 3 + 2.
    std::vector<bool> walkable;
    NavMeshBuildSettings settings;

    // Splits the quad along the a-c diagonal. With 4 vertices already stored, base is 4 and the
    // indices are 4, 5, 6 and 4, 6, 7. The order a, b, c, d sets the winding, and both triangles
    // take the same walkable mark.
    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, bool walk) {
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        walkable.insert(walkable.end(), {walk, walk});
    }
    // Corners 0 to 3 run round the bottom and 4 to 7 lie above them. The bottom face is left out,
    // so a box adds five quads, or 10 triangles. Every face is marked not walkable, the top too,
    // so a pillar blocks without offering a surface of its own.
    void Box(const Vector3& lo, const Vector3& hi) {
        const Vector3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                              {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        Quad(p[4], p[7], p[6], p[5], false);
        Quad(p[0], p[4], p[5], p[1], false);
        Quad(p[1], p[5], p[6], p[2], false);
        Quad(p[2], p[6], p[7], p[3], false);
        Quad(p[3], p[7], p[4], p[0], false);
    }
    Course() {
        // The height step is half the cell size, the same ratio RawRecastBuild and
        // BM_Build200m_Engine use; change them together or the builds stop being comparable.
        settings.cellSize = 0.3f;
        settings.cellHeight = 0.15f;
        // Wound so that the normal points up: the first two edges are (0, 0, 200) and (200, 0,
        // 200), and their cross product is (0, 40000, 0).
        Quad({-100, 0, -100}, {-100, 0, 100}, {100, 0, 100}, {100, 0, -100}, true);
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                // Odd rows are shifted by 3 m, so straight lanes along z are staggered. For
                // example i = 0, j = 1 gives x = -92, z = -85. The largest x is -95 + 190 + 3 =
                // 98, so with its 1 m width the last pillar still ends inside the floor's edge at
                // 100.
                const float x = -95 + i * 10.0f + (j % 2) * 3.0f, z = -95 + j * 10.0f;
                Box({x, 0, z}, {x + 1, 3, z + 1});
            }
    }
    bool Build() const { return NavMesh::BuildFromGeometry(vertices, triangles, settings, &walkable); }
};

// Made once on first use and then shared as const, so the benchmarks work on the same geometry;
// one that needs other settings takes a copy.
const Course& TheCourse() {
    static const Course c;
    return c;
}

// Fixed query pairs spread over the course.
std::vector<std::pair<Vector3, Vector3>> Pairs(int n) {
    std::vector<std::pair<Vector3, Vector3>> out;
    // The seed is a constant, so each call restarts the same sequence and the engine and raw
    // benchmarks get the same pairs for the same n.
    uint32_t s = 12345;
    auto next = [&] {
        s = s * 1664525u + 1013904223u;
        // Drops the low 8 bits and scales the remaining 24, which a float holds exactly, to 0 up
        // to but not including 1, then to -95 up to 95. That keeps the points at least 5 m inside
        // the floor's edge.
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24) * 190.0f - 95.0f;
    };
    for (int i = 0; i < n; ++i) {
        Vector3 a(next(), 0, next()), b(next(), 0, next());
        a.x = std::floor(a.x / 10) * 10 + 5.5f;  // between the pillar rows
        b.x = std::floor(b.x / 10) * 10 + 5.5f;
        out.emplace_back(a, b);
    }
    return out;
}

// The runtime is a member, so it is up before the constructor's body builds the course's mesh, and
// it lives as long as the benchmark's World does.
struct World {
    Runtime rt;
    World() {
        Log::SetMinimumLevel(LogLevel::Warning);
        TheCourse().Build();
    }
};

constexpr int kQueries = 100;

void BM_PathQuery_Engine(benchmark::State& state) {
    World w;
    const auto pairs = Pairs(kQueries);
    NavMeshPath path;
    size_t corners = 0;
    for (auto _ : state) {
        for (const auto& [a, b] : pairs) {
            NavMesh::CalculatePath(a, b, NavMesh::AllAreas, path);
            corners += path.corners().size();
        }
    }
    benchmark::DoNotOptimize(corners);
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_PathQuery_RawDetour(benchmark::State& state) {
    World w;
    // Borrows the mesh and query that the World's build left in the current NavWorld; they stay
    // the engine's and are not freed here.
    const NavWorldImpl& impl = NavWorld::Current().impl();
    dtNavMeshQuery* q = impl.query;
    dtQueryFilter f;
    // A Detour filter passes a polygon if it shares at least one flag bit with this mask, so all
    // 16 bits let through any polygon with a nonzero flag.
    f.setIncludeFlags(0xffff);
    const auto pairs = Pairs(kQueries);
    const float ext[3] = {NavMesh::kEndPointExtents.x, NavMesh::kEndPointExtents.y,
                          NavMesh::kEndPointExtents.z};
    // The result buffers are allocated before the timed loop and reused by each query. The
    // straight path holds up to 256 corners of three floats, matching the limit passed to
    // findStraightPath.
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    std::vector<float> straight(256 * 3);
    size_t corners = 0;
    for (auto _ : state) {
        for (const auto& [a, b] : pairs) {
            float s[3] = {a.x, a.y, a.z}, e[3] = {b.x, b.y, b.z}, sp[3], ep[3];
            dtPolyRef sr = 0, er = 0;
            q->findNearestPoly(s, ext, &f, &sr, sp);
            q->findNearestPoly(e, ext, &f, &er, ep);
            // A zero reference means no polygon lay within the search extents, so there is no end
            // to path from.
            if (!sr || !er) continue;
            int n = 0;
            const dtStatus st = q->findPath(sr, er, sp, ep, &f, polys.data(), &n, kMaxPathPolys);
            if (n == 0) continue;
            // When the goal cannot be reached, Detour returns a path to the closest polygon it
            // found. The end point must then be moved onto that last polygon, because the straight
            // path has to end inside the corridor. ep serves as both input and output.
            if (dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[n - 1] != er)
                q->closestPointOnPoly(polys[n - 1], ep, ep, nullptr);
            int ns = 0;
            q->findStraightPath(sp, ep, polys.data(), n, straight.data(), nullptr, nullptr, &ns, 256);
            corners += ns;
        }
    }
    benchmark::DoNotOptimize(corners);
    state.SetItemsProcessed(state.iterations() * kQueries);
}

constexpr int kAgents = 15;

// Agents run back and forth between fixed ends so every update has moving agents.
void BM_AgentUpdate15_Engine(benchmark::State& state) {
    World w;
    const auto pairs = Pairs(kAgents);
    std::vector<NavMeshAgent*> agents;
    for (const auto& [a, b] : pairs) {
        GameObject* go = GameObject::Create("Agent");
        go->transform()->SetPosition(a);
        auto* ag = go->AddComponent<NavMeshAgent>();
        ag->SetSpeed(5);
        ag->SetDestination(b);
        agents.push_back(ag);
    }
    NavWorld& nav = NavWorld::Current();
    int frame = 0;
    for (auto _ : state) {
        // Steps the navigation world alone rather than a whole runtime frame, so the rest of the
        // engine's frame stays out of the time.
        nav.Step(1.0f / 60);
        // 600 steps of 1/60 s are 10 s, at most about 50 m at speed 5. At frame 600 the quotient
        // is 1 and the agents head back to their starts; at 1200 it is 2 and they go out again.
        // The raw crowd turns on the same frames.
        if (++frame % 600 == 0) {
            state.PauseTiming();
            for (size_t i = 0; i < agents.size(); ++i)
                agents[i]->SetDestination((frame / 600) % 2 ? pairs[i].first : pairs[i].second);
            state.ResumeTiming();
        }
    }
}

// full chooses the steering flags and nothing else; speed, size, ends and turning times are the
// same for both variants.
void BM_AgentUpdate15_RawDetourCrowd(benchmark::State& state, bool full) {
    World w;
    const NavWorldImpl& impl = NavWorld::Current().impl();
    dtCrowd* crowd = dtAllocCrowd();
    // The crowd makes its own query but borrows the engine's mesh, so it must be freed before the
    // World goes, as it is at the end. The 0.5 is the largest agent radius it has to handle and
    // must cover p.radius.
    crowd->init(kAgents, 0.5f, impl.mesh);
    const auto pairs = Pairs(kAgents);
    // Zeroing leaves the filter type at 0, the same filter that the target lambda fetches with
    // getFilter(0).
    dtCrowdAgentParams p{};
    p.radius = 0.5f;
    p.height = 2.0f;
    p.maxSpeed = 5.0f;
    p.maxAcceleration = 8.0f;
    // Ranges scale with the radius: 12 * 0.5 = 6 m for neighbours and 30 * 0.5 = 15 m for path
    // optimisation.
    p.collisionQueryRange = 12 * p.radius;
    p.pathOptimizationRange = 30 * p.radius;
    p.separationWeight = 2;
    p.updateFlags = full ? DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                               DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION
                         : DT_CROWD_SEPARATION;
    const float ext[3] = {2, 4, 2};
    // A crowd target needs a polygon as well as a point, so the goal is first snapped to the mesh.
    // i is used both as pair and as crowd index; this holds because addAgent fills the first free
    // slot and no agent is removed.
    auto target = [&](int i, bool back) {
        const Vector3 t = back ? pairs[i].first : pairs[i].second;
        float tp[3] = {t.x, t.y, t.z}, np[3];
        dtPolyRef ref = 0;
        crowd->getNavMeshQuery()->findNearestPoly(tp, ext, crowd->getFilter(0), &ref, np);
        crowd->requestMoveTarget(i, ref, np);
    };
    for (int i = 0; i < kAgents; ++i) {
        float pos[3] = {pairs[i].first.x, 0, pairs[i].first.z};
        crowd->addAgent(pos, &p);
        target(i, false);
    }
    int frame = 0;
    for (auto _ : state) {
        crowd->update(1.0f / 60, nullptr);
        if (++frame % 600 == 0) {
            state.PauseTiming();
            for (int i = 0; i < kAgents; ++i) target(i, (frame / 600) % 2);
            state.ResumeTiming();
        }
    }
    dtFreeCrowd(crowd);
}

// The engine's build pipeline and settings (NavWorld.cpp) straight on Recast and Detour.
bool RawRecastBuild(const Course& c, float cellSize) {
    const int nv = static_cast<int>(c.vertices.size()), nt = static_cast<int>(c.triangles.size() / 3);
    std::vector<float> verts(static_cast<size_t>(nv) * 3);
    for (int i = 0; i < nv; ++i) {
        verts[i * 3] = c.vertices[i].x;
        verts[i * 3 + 1] = c.vertices[i].y;
        verts[i * 3 + 2] = c.vertices[i].z;
    }
    const NavMeshBuildSettings& s = c.settings;
    // Every triangle starts as unwalkable and is raised only if the course marks it walkable and
    // its slope passes. Unwalkable ones are still rasterised, which is how the pillars block.
    std::vector<unsigned char> areas(nt, RC_NULL_AREA);
    const float cosSlope = std::cos(s.agentSlope * 3.14159265f / 180.0f);
    for (int t = 0; t < nt; ++t) {
        if (!c.walkable[t]) continue;
        const Vector3 &a = c.vertices[c.triangles[t * 3]], &b = c.vertices[c.triangles[t * 3 + 1]],
                      &d = c.vertices[c.triangles[t * 3 + 2]];
        const Vector3 n = Vector3::Cross(b - a, d - a);
        // The length test comes first so that a triangle without area does not divide by zero. The
        // absolute value makes the winding irrelevant, and the small tolerance keeps a slope
        // exactly at the limit. The flat floor gives a ratio of 1.
        if (n.magnitude() > 1e-12f && std::fabs(n.y) / n.magnitude() >= cosSlope - 1e-6f) areas[t] = RC_WALKABLE_AREA;
    }
    rcConfig cfg{};
    cfg.cs = cellSize;
    cfg.ch = cellSize / 2;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Metres become whole cells, rounded to the strict side: height and radius up, climb down. A
    // radius of 0.5 m on 0.3 m cells, for instance, is 1.67 and becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas count cells, so their size in metres follows the cell size: at 0.3 m, 64 cells
    // are 5.76 square metres and 400 are 36.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    // The bounds must be known before rcCalcGridSize, which derives the cell counts from them; the
    // heightfield takes both.
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    rcContext ctx(false);
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    bool ok = rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) &&
              rcRasterizeTriangles(&ctx, verts.data(), nv, c.triangles.data(), areas.data(), nt, *hf,
                                   cfg.walkableClimb);
    if (ok) {
        // The filters change the spans' walkable marks in place, so they must run before the
        // compact heightfield is built from those spans.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
        // Each stage reads the one before it. Erosion shrinks the walkable area by the agent's
        // radius before regions are formed, and rcBuildRegions needs the distance field. The &&
        // chain stops at the first failure.
        ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf) &&
             rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) && rcBuildDistanceField(&ctx, *chf) &&
             rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
             rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) &&
             rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) &&
             rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
    }
    if (ok) {
        // Recast leaves polygon flags at zero, and a Detour filter would reject such polygons.
        for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = 1;
        dtNavMeshCreateParams p{};
        p.verts = pmesh->verts;
        p.vertCount = pmesh->nverts;
        p.polys = pmesh->polys;
        p.polyAreas = pmesh->areas;
        p.polyFlags = pmesh->flags;
        p.polyCount = pmesh->npolys;
        p.nvp = pmesh->nvp;
        p.detailMeshes = dmesh->meshes;
        p.detailVerts = dmesh->verts;
        p.detailVertsCount = dmesh->nverts;
        p.detailTris = dmesh->tris;
        p.detailTriCount = dmesh->ntris;
        // Here the agent's sizes are in metres again, unlike the cell counts in cfg.
        p.walkableHeight = s.agentHeight;
        p.walkableRadius = s.agentRadius;
        p.walkableClimb = s.agentClimb;
        rcVcopy(p.bmin, pmesh->bmin);
        rcVcopy(p.bmax, pmesh->bmax);
        p.cs = cfg.cs;
        p.ch = cfg.ch;
        p.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        ok = dtCreateNavMeshData(&p, &data, &size);
        if (ok) {
            dtNavMesh* mesh = dtAllocNavMesh();
            // DT_TILE_FREE_DATA hands the data to the mesh once init succeeds, so freeing the mesh
            // also frees the data and it must not be freed separately.
            ok = dtStatusSucceed(mesh->init(data, size, DT_TILE_FREE_DATA));
            dtFreeNavMesh(mesh);
        }
    }
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
    return ok;
}

void BM_Build200m_RawRecast(benchmark::State& state) {
    // The argument is in centimetres because benchmark arguments are integers: 30 becomes 0.3 m.
    const float cs = static_cast<float>(state.range(0)) / 100.0f;
    for (auto _ : state) benchmark::DoNotOptimize(RawRecastBuild(TheCourse(), cs));
}

// Cell size in centimetres as the argument: 30 (the course's) and 20 (the default).
void BM_Build200m_Engine(benchmark::State& state) {
    Runtime rt;
    Log::SetMinimumLevel(LogLevel::Warning);
    // A copy, since the shared course is const and its settings are changed here. The height step
    // follows the cell size, 0.1 for 0.2, to match the raw build.
    Course c = TheCourse();
    c.settings.cellSize = static_cast<float>(state.range(0)) / 100.0f;
    c.settings.cellHeight = c.settings.cellSize / 2;
    for (auto _ : state) {
        state.PauseTiming();
        NavMesh::ClearBuildCache();  // a fresh build each time
        state.ResumeTiming();
        benchmark::DoNotOptimize(c.Build());
    }
}

// Loading the same scene again: the build is found in the cache.
void BM_Build200m_Cached(benchmark::State& state) {
    Runtime rt;
    Log::SetMinimumLevel(LogLevel::Warning);
    // This untimed build fills the cache; the timed ones repeat it with the same geometry and
    // settings.
    TheCourse().Build();
    for (auto _ : state) benchmark::DoNotOptimize(TheCourse().Build());
}

BENCHMARK(BM_PathQuery_RawDetour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathQuery_Engine)->Unit(benchmark::kMicrosecond);
// The captured bool is passed as full, and the name before it becomes the suffix in the report.
BENCHMARK_CAPTURE(BM_AgentUpdate15_RawDetourCrowd, SameWork, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AgentUpdate15_RawDetourCrowd, FullCrowd, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AgentUpdate15_Engine)->Unit(benchmark::kMicrosecond);
// Three iterations are fixed here instead of letting the library choose a count; the engine's
// build below uses the same number and the same cell sizes.
BENCHMARK(BM_Build200m_RawRecast)->Arg(30)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Build200m_Engine)->Arg(30)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Build200m_Cached)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
