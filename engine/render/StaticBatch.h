// StaticBatches: level geometry that stands still, merged into one world-space mesh per look
// (texture, tiling, emission) and area, so the back end draws a few batches instead of hundreds
// of small meshes. Each member's colour goes into the batch's vertex colours: level pieces
// mostly differ only by colour (each carries its own material instance for it).
//   batches.Update(world.renderers);          // once a frame, before the cameras
//   for (const StaticBatch* b : batches.batches()) ...draw b->mesh with b->material...
//   for (Renderer* r : batches.loose()) ...draw r as usual...
// A mesh renderer joins once it has kept its placement, mesh and material for a few frames and
// no script sits on its object or above it (scripts move, spin and swap things). It leaves, and
// its batch is rebuilt without it, as soon as any of that changes or it is hidden or destroyed;
// one that moved stays on its own from then on. A colour change rebuilds the batch with the new
// colour once the member has kept it for a few frames (a flashing one stays on its own).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/render/Mesh.h"

namespace vorn {

class Material;
class Texture;
class Renderer;

struct StaticBatch {
    StaticBatch();
    ~StaticBatch();
    const Material* material = nullptr;  // the look, white: the colours are per vertex
    std::unique_ptr<Material> look;
    std::unique_ptr<Mesh> mesh;          // world space
    std::vector<Color> colors;           // per vertex of the mesh
    Bounds bounds;
    bool castShadows = true, receiveShadows = true;
    int layer = 0;
    std::vector<int> members;  // renderer instance ids
    bool dirty = true;
};

class StaticBatches {
public:
    StaticBatches();
    ~StaticBatches();
    StaticBatches(const StaticBatches&) = delete;
    StaticBatches& operator=(const StaticBatches&) = delete;

    // Every live renderer of the world; pointers are only kept for those seen in this call.
    void Update(const std::vector<Renderer*>& renderers);
    const std::vector<const StaticBatch*>& batches() const { return list_; }
    // Renderers drawn on their own, in the order given to Update.
    const std::vector<Renderer*>& loose() const { return loose_; }
    bool IsBatched(const Renderer* r) const;
    void Clear();

    // Instance ids of batch meshes gone since the last call (back ends drop their GPU copies).
    std::vector<int> TakeReleasedMeshes();
    int rebuilds() const { return rebuilds_; }

    static constexpr int kSettleFrames = 10;
    float cellSize = 32;  // metres: batches stay local so the cameras can still cull them

private:
    struct State {
        uint32_t transform = 0;
        const Mesh* mesh = nullptr;
        uint32_t meshVersion = 0;
        const Material* material = nullptr;
        Color color = Color::white, emission = Color(0, 0, 0, 1);
        const Texture* texture = nullptr;
        Vector2 offset, scale = Vector2::one;
        bool batchable = false, cast = true, receive = true;
        int layer = 0;
        bool operator==(const State&) const = default;
    };
    struct Entry {
        Renderer* renderer = nullptr;
        uint64_t seen = 0;
        bool candidate = false;  // a plain mesh renderer with no script on it or above
        bool moved = false;
        int still = 0;
        State state;
        StaticBatch* batch = nullptr;
    };
    // Look (texture, offset, scale, emission), shadows, layer, area cell.
    using Key = std::tuple<const Texture*, float, float, float, float, float, float, float, bool, bool, int, int, int>;

    static State Snapshot(const Renderer* r);
    static bool Candidate(const Renderer* r);
    void Join(int id, Entry& e);
    void Leave(int id, Entry& e);
    void Rebuild(StaticBatch& b);

    std::unordered_map<int, Entry> entries_;
    std::map<Key, std::unique_ptr<StaticBatch>> byKey_;
    std::vector<const StaticBatch*> list_;
    std::vector<Renderer*> loose_;
    std::vector<int> released_;
    uint64_t frame_ = 0;
    int rebuilds_ = 0;
};

}  // namespace vorn
