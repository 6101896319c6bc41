// Baked navigation meshes: the polygon mesh of a scene saved as Detour tile data beside the
// scene, so a load skips the Recast build when the geometry and settings are unchanged.
// File: "VNAV", format version (u32), input hash (u64), tile size (u32), the tile data.
#include <DetourNavMesh.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavWorldImpl.h"

namespace vorn {

namespace {

constexpr char kMagic[4] = {'V', 'N', 'A', 'V'};
constexpr uint32_t kFormat = 1;
// The header is 20 bytes: magic at 0, format at 4, hash at 8, length at 16, and the tile right
// after. NavLoadBaked reads by these offsets and SaveBaked appends in the same order, so a new
// field has to change both and raise kFormat.
constexpr size_t kHeaderSize = 4 + 4 + 8 + 4;

// Null until SetExpectsBaked is called, so callers test it before the call. It decides what gets
// logged, not whether a baked mesh is used.
bool (*g_expectsBaked)(std::string_view) = nullptr;

struct BakeState {
    NavMesh::Source last = NavMesh::Source::None;
};

// Kept in the current Runtime rather than in a static. lastSource therefore asks TryCurrent before
// coming here.
BakeState& BakeStore() { return Runtime::Current().Module<BakeState>(); }

std::string BakedPath(const std::string& sceneName) {
    return Application::contentPath() + "/scenes/" + sceneName + ".navmesh";
}

// Copies the bytes instead of casting the pointer, because fields in a file buffer need not be
// aligned for T. T must be trivially copyable, and the caller checks that sizeof(T) bytes are
// there.
template <class T>
T Read(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

}  // namespace

// Checks the tile, lets Detour lay it out in a temporary mesh, then turns that back into the cell
// grid form a Recast build gives. Returns null on any refusal; the result shares no memory with
// `data` or the temporary mesh.
std::shared_ptr<const NavPolyData> NavPolyFromTile(const unsigned char* data, int size,
                                                   const NavMeshBuildSettings& settings) {
    // The header's size is cast to int so that a negative size is refused too, instead of turning
    // into a huge unsigned value.
    if (!data || size < static_cast<int>(sizeof(dtMeshHeader))) return nullptr;
    // Detour trusts its data: check the counts and indices before handing it over.
    const auto hdr = Read<dtMeshHeader>(data);
    if (hdr.magic != DT_NAVMESH_MAGIC || hdr.version != DT_NAVMESH_VERSION || hdr.offMeshConCount != 0) return nullptr;
    const int counts[] = {hdr.vertCount,       hdr.polyCount,      hdr.maxLinkCount, hdr.detailMeshCount,
                          hdr.detailVertCount, hdr.detailTriCount, hdr.bvNodeCount};
    // A negative count would become a huge size in the sums below. The cap of 16777216 keeps those
    // products well inside a 64-bit size_t.
    for (int c : counts)
        if (c < 0 || c > (1 << 24)) return nullptr;
    // Rounds up to a multiple of 4, as Detour pads its arrays: 13 becomes 16 and 12 stays 12.
    const auto a4 = [](size_t n) { return (n + 3) & ~size_t(3); };
    // The order must be the one in which Detour lays out a tile: vertices, polygons, links, detail
    // meshes, detail vertices, detail triangles, bounding volume nodes.
    const size_t vertsAt = a4(sizeof(dtMeshHeader)), polysAt = vertsAt + a4(sizeof(float) * 3 * hdr.vertCount),
                 linksAt = polysAt + a4(sizeof(dtPoly) * hdr.polyCount),
                 detailAt = linksAt + a4(sizeof(dtLink) * hdr.maxLinkCount),
                 dvertsAt = detailAt + a4(sizeof(dtPolyDetail) * hdr.detailMeshCount),
                 dtrisAt = dvertsAt + a4(sizeof(float) * 3 * hdr.detailVertCount),
                 bvAt = dtrisAt + a4(4 * static_cast<size_t>(hdr.detailTriCount)),
                 end = bvAt + a4(sizeof(dtBVNode) * hdr.bvNodeCount);
    // The arrays have to fill the buffer exactly, which keeps the reads by array position below
    // inside it. The loop uses one index for polygons and detail meshes, so their counts must
    // match.
    if (end != static_cast<size_t>(size) || hdr.detailMeshCount != hdr.polyCount) return nullptr;
    for (int i = 0; i < hdr.polyCount; ++i) {
        const auto p = Read<dtPoly>(data + polysAt + i * sizeof(dtPoly));
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) return nullptr;
        // A neighbour is stored as its index plus one. With 10 polygons, 1 to 10 name polygons 0
        // to 9, and 11 is refused.
        for (int j = 0; j < p.vertCount; ++j)
            if (p.verts[j] >= hdr.vertCount || (p.neis[j] != 0 && p.neis[j] > hdr.polyCount)) return nullptr;
        const auto d = Read<dtPolyDetail>(data + detailAt + i * sizeof(dtPolyDetail));
        if (d.vertBase + d.vertCount > static_cast<unsigned>(hdr.detailVertCount) ||
            d.triBase + d.triCount > static_cast<unsigned>(hdr.detailTriCount))
            return nullptr;
        // Triangle indices count the polygon's corners first and its extra detail vertices after:
        // with 5 corners and 3 extras, 0 to 7 are valid. The fourth byte holds edge flags, so it
        // is not checked as an index.
        for (unsigned t = d.triBase; t < d.triBase + d.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (data[dtrisAt + t * 4 + k] >= p.vertCount + d.vertCount) return nullptr;
    }
    // Detour reads the data in place; it keeps a copy it frees itself.
    auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!copy) return nullptr;
    std::memcpy(copy, data, size);
    dtNavMesh* mesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh owns the copy once init succeeds. From then on dtFreeNavMesh
    // releases it, and freeing it by hand as well would be a double free.
    if (!mesh || dtStatusFailed(mesh->init(copy, size, DT_TILE_FREE_DATA))) {
        dtFree(copy);  // not taken when the tile was refused
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    // Through a non-const pointer the call would pick Detour's private getTile overload.
    const dtNavMesh* cm = mesh;
    const dtMeshTile* tile = cm->getTile(0);
    if (!tile || !tile->header || tile->header->offMeshConCount != 0) {
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    const dtMeshHeader& h = *tile->header;
    auto out = std::make_shared<NavPolyData>();
    // The cell sizes must be those the tile was made with, or the grid coordinates below come out
    // scaled wrongly. NavLoadBaked compares the input hash before it calls this.
    out->cs = settings.cellSize;
    out->ch = settings.cellHeight;
    rcVcopy(out->bmin, h.bmin);
    rcVcopy(out->bmax, h.bmax);
    out->nverts = h.vertCount;
    out->npolys = h.polyCount;
    out->nvp = DT_VERTS_PER_POLYGON;
    // Vertices go back to the cell grid they were made on.
    out->verts.resize(static_cast<size_t>(h.vertCount) * 3);
    for (int i = 0; i < h.vertCount; ++i) {
        const float* v = &tile->verts[i * 3];
        // Rounded, not truncated, as the division can land just under a whole cell. With bmin 10,
        // cell size 0.2 and a vertex at 12.6 the result is 13, even if the float quotient is
        // 12.9999.
        out->verts[i * 3 + 0] = static_cast<unsigned short>(std::lround((v[0] - h.bmin[0]) / out->cs));
        out->verts[i * 3 + 1] = static_cast<unsigned short>(std::lround((v[1] - h.bmin[1]) / out->ch));
        out->verts[i * 3 + 2] = static_cast<unsigned short>(std::lround((v[2] - h.bmin[2]) / out->cs));
    }
    const int nvp = out->nvp;
    // Each polygon has nvp vertex slots followed by nvp neighbour slots. With nvp 6 a triangle
    // fills slots 0 to 2 and 6 to 8 of its 12; the rest keep the null index that marks them
    // unused.
    out->polys.assign(static_cast<size_t>(h.polyCount) * nvp * 2, RC_MESH_NULL_IDX);
    out->areas.resize(h.polyCount);
    out->flags.resize(h.polyCount);
    out->detailMeshes.resize(static_cast<size_t>(h.polyCount) * 4);
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& p = tile->polys[i];
        unsigned short* dst = &out->polys[static_cast<size_t>(i) * nvp * 2];
        for (int j = 0; j < p.vertCount; ++j) {
            dst[j] = p.verts[j];
            // One tile: no portals, so an edge is a border (0) or an inner neighbour (index + 1).
            dst[nvp + j] = p.neis[j] == 0 ? RC_MESH_NULL_IDX : static_cast<unsigned short>(p.neis[j] - 1);
        }
        out->areas[i] = p.getArea();
        out->flags[i] = p.flags;
        // Detail meshes list the polygon's own vertices first; Detour keeps only the extra ones.
        const dtPolyDetail& d = tile->detailMeshes[i];
        // Counted in vertices, not floats, and taken before this polygon's are appended. Triangle
        // indices are relative to it: with 4 corners and 2 extras, index 4 is the first extra.
        const unsigned int base = static_cast<unsigned int>(out->detailVerts.size() / 3);
        for (int j = 0; j < p.vertCount; ++j) {
            const float* v = &tile->verts[p.verts[j] * 3];
            out->detailVerts.insert(out->detailVerts.end(), v, v + 3);
        }
        const float* extra = &tile->detailVerts[d.vertBase * 3];
        out->detailVerts.insert(out->detailVerts.end(), extra, extra + d.vertCount * 3);
        out->detailMeshes[i * 4 + 0] = base;
        out->detailMeshes[i * 4 + 1] = p.vertCount + d.vertCount;
        out->detailMeshes[i * 4 + 2] = d.triBase;
        out->detailMeshes[i * 4 + 3] = d.triCount;
    }
    // Copied whole and in order, so each triBase stored above still points at its polygon's
    // triangles.
    out->detailTris.assign(tile->detailTris, tile->detailTris + static_cast<size_t>(h.detailTriCount) * 4);
    // `tile` and `h` point into this mesh, so all reading from them has to be done by now.
    dtFreeNavMesh(mesh);
    return out;
}

// Null means the caller has to build. A missing file is reported just for scenes the predicate
// names, while a file that is there but cannot be used logs a warning for any scene.
std::shared_ptr<const NavPolyData> NavLoadBaked(const std::string& sceneName, uint64_t hash,
                                                const NavMeshBuildSettings& settings) {
    const std::string path = BakedPath(sceneName);
    std::ifstream in(path, std::ios::binary);
    const bool expected = g_expectsBaked && g_expectsBaked(sceneName);
    if (!in) {
        if (expected)
            Log::Warning("NavMesh: " + sceneName + " has no baked mesh (scenes/" + sceneName +
                         ".navmesh); building it");
        return nullptr;
    }
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The size test comes first because the reads at 4 and 16 need a full header. The stored
    // length must equal what follows it, 1000 for a file of 1020 bytes, so a cut or extended file
    // is refused.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0 ||
        Read<uint32_t>(&bytes[4]) != kFormat ||
        Read<uint32_t>(&bytes[16]) != bytes.size() - kHeaderSize) {
        Log::Warning("NavMesh: scenes/" + sceneName + ".navmesh is not a baked mesh of this version; building it");
        return nullptr;
    }
    if (Read<uint64_t>(&bytes[8]) != hash) {
        Log::Warning("NavMesh: scenes/" + sceneName +
                     ".navmesh is stale (the scene's geometry or the settings changed); building it");
        return nullptr;
    }
    auto poly = NavPolyFromTile(&bytes[kHeaderSize], static_cast<int>(bytes.size() - kHeaderSize), settings);
    if (!poly) Log::Warning("NavMesh: scenes/" + sceneName + ".navmesh holds no readable mesh; building it");
    return poly;
}

// A negative buildMs means there is no mesh and gives None, whatever `baked` says. A baked load
// therefore has to pass zero or more.
void NavNoteSource(const std::string& sceneName, bool baked, double buildMs) {
    BakeStore().last = buildMs < 0 ? NavMesh::Source::None : baked ? NavMesh::Source::Baked : NavMesh::Source::Built;
    if (!baked && buildMs >= 0 && g_expectsBaked && g_expectsBaked(sceneName))
        Log::Info("NavMesh: built " + sceneName + "'s mesh in " + std::to_string(static_cast<int>(buildMs)) + " ms");
}

bool NavMesh::SaveBaked(const std::string& file) {
    NavWorld* world = NavWorld::TryCurrent();
    if (!world || !world->impl().poly) {
        Log::Error("NavMesh: no mesh to save to " + file);
        return false;
    }
    const NavWorldImpl& w = world->impl();
    unsigned char* data = nullptr;
    int size = 0;
    // No links are passed, which matters because NavPolyFromTile refuses a tile that holds
    // off-mesh connections.
    if (!NavTileData(*w.poly, w.settings, nullptr, &data, &size)) {
        Log::Error("NavMesh: the mesh data could not be made for " + file);
        return false;
    }
    // The length is given because kMagic has no terminating zero.
    std::string bytes(kMagic, 4);
    auto put = [&bytes](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    const uint32_t format = kFormat, length = static_cast<uint32_t>(size);
    put(&format, 4);
    put(&w.inputHash, 8);
    put(&length, 4);
    put(data, static_cast<size_t>(size));
    // `bytes` has its own copy by now, so the tile is released before the file steps that can
    // return early.
    dtFree(data);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        Log::Error("NavMesh: could not write " + file);
        return false;
    }
    return true;
}

// Null is accepted and turns the extra log lines off.
void NavMesh::SetExpectsBaked(bool (*predicate)(std::string_view)) { g_expectsBaked = predicate; }

NavMesh::Source NavMesh::lastSource() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? BakeStore().last : Source::None;
}

}  // namespace vorn
