/*
 * Merges mesh renderers that have stood still into shared world-space meshes and keeps those up to
 * date. Update drives it all once a frame: it compares each renderer's snapshot with the last one,
 * moves renderers in and out of batches, forgets those no longer passed in, and then rebuilds the
 * batches marked dirty. byKey_ owns the batches, while entries and list_ hold plain pointers into
 * it, so a batch may go only once it has no members. A renderer passed to Update ends up either in
 * a batch or in loose_, not both.
 */
#include "engine/render/StaticBatch.h"

#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Script.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace vorn {

// Defined here because destroying the Material behind look needs its full type, which the header
// only forward declares.
StaticBatch::StaticBatch() = default;
StaticBatch::~StaticBatch() = default;

StaticBatches::StaticBatches() = default;
StaticBatches::~StaticBatches() = default;

// Collects what decides a renderer's batch and its merged geometry. A property that affects either
// must be part of State, or a change to it goes unnoticed. Material values are copied as well as
// the pointer, so edits to a material in place show up too.
StaticBatches::State StaticBatches::Snapshot(const Renderer* r) {
    State s;
    s.transform = r->transform()->version();
    s.mesh = r->mesh();
    s.meshVersion = s.mesh ? s.mesh->version() : 0;
    s.material = r->DrawMaterial(0);
    if (!s.material) s.material = r->defaultMaterial();
    if (const Material* m = s.material) {
        s.color = m->color();
        s.emission = m->emissionColor();
        s.texture = m->mainTexture();
        s.offset = m->mainTextureOffset();
        s.scale = m->mainTextureScale();
    }
    s.cast = r->castShadows;
    s.receive = r->receiveShadows;
    s.layer = r->gameObject()->layer();
    s.batchable = s.mesh && !s.mesh->vertices.empty() && s.mesh->subMeshCount() == 1 && r->materialCount() == 1 &&
                  !(s.material && s.material->transparent());
    return s;
}

// Called once per entry, when Update first sees the renderer; the answer is kept until the entry
// is forgotten.
bool StaticBatches::Candidate(const Renderer* r) {
    if (!dynamic_cast<const MeshRenderer*>(r)) return false;
    for (const Transform* t = r->transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (dynamic_cast<const Script*>(c.get())) return false;
    return true;
}

void StaticBatches::Update(const std::vector<Renderer*>& renderers) {
    ++frame_;
    loose_.clear();
    for (Renderer* r : renderers) {
        const int id = r->GetInstanceID();
        auto [it, fresh] = entries_.try_emplace(id);
        Entry& e = it->second;
        if (fresh) {
            e.renderer = r;
            e.candidate = Candidate(r);
        }
        e.seen = frame_;
        const State now = Snapshot(r);
        if (!(now == e.state)) {
            // Moving before it has settled doesn't count, so an object may still be put in place:
            // a move at still = 4 only restarts the count, one at still = 10 bars it from batches.
            // This has to run before Leave clears e.batch and before still is reset.
            if (!fresh && now.transform != e.state.transform) e.moved = e.moved || e.batch || e.still >= kSettleFrames;
            if (e.batch) Leave(id, e);
            e.still = 0;
            e.state = now;
        } else if (e.still < kSettleFrames) {
            ++e.still;
        }
        // A batchable renderer differs from the empty state on its first call, so still starts at
        // 0 and reaches 10 on the eleventh unchanged call, when it joins.
        if (!e.batch && e.candidate && !e.moved && now.batchable && e.still >= kSettleFrames) Join(id, e);
        if (!e.batch) loose_.push_back(r);
    }
    // Hidden or destroyed since the last frame: out of their batches, forgotten.
    for (auto it = entries_.begin(); it != entries_.end();) {
        // The renderer may already be destroyed, so its pointer isn't followed; Leave works from
        // the id. This sweep must come before the rebuilds, which read the renderers of all
        // remaining members.
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        if (it->second.batch) Leave(it->first, it->second);
        it = entries_.erase(it);
    }
    list_.clear();
    for (auto it = byKey_.begin(); it != byKey_.end();) {
        StaticBatch& b = *it->second;
        if (b.members.empty()) {
            // The id is noted before the erase destroys the mesh.
            released_.push_back(b.mesh->GetInstanceID());
            it = byKey_.erase(it);
            continue;
        }
        if (b.dirty) Rebuild(b);
        list_.push_back(&b);
        ++it;
    }
}

void StaticBatches::Join(int id, Entry& e) {
    const Vector3 c = e.renderer->bounds().center;
    const State& s = e.state;
    // Colour is missing from the key on purpose: it is stored per vertex, so pieces of different
    // colours can share a batch. Floor rather than a plain cast keeps the cells even around zero:
    // with 32 m cells, x = -5 falls in cell -1 and x = 5 in cell 0.
    const Key key{s.texture,    s.offset.x, s.offset.y,  s.scale.x,   s.scale.y,
                  s.emission.r, s.emission.g, s.emission.b, s.cast,     s.receive,
                  s.layer,      (int)std::floor(c.x / cellSize), (int)std::floor(c.z / cellSize)};
    std::unique_ptr<StaticBatch>& slot = byKey_[key];
    if (!slot) {
        slot = std::make_unique<StaticBatch>();
        slot->look = std::make_unique<Material>();
        slot->look->SetName("static batch");
        slot->look->SetMainTexture(const_cast<Texture*>(s.texture));
        slot->look->SetMainTextureOffset(s.offset);
        slot->look->SetMainTextureScale(s.scale);
        slot->look->SetColor("_EmissionColor", s.emission);
        slot->material = slot->look.get();
        slot->mesh = std::make_unique<Mesh>();
        slot->mesh->SetName("static batch");
        slot->castShadows = e.state.cast;
        slot->receiveShadows = e.state.receive;
        slot->layer = e.state.layer;
    }
    slot->members.push_back(id);
    slot->dirty = true;
    e.batch = slot.get();
}

// Needs e.batch to be set. An emptied batch stays until the end of Update, so another renderer
// joining the same key in that call reuses it.
void StaticBatches::Leave(int id, Entry& e) {
    std::vector<int>& m = e.batch->members;
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i] == id) {
            m.erase(m.begin() + (long)i);
            break;
        }
    e.batch->dirty = true;
    e.batch = nullptr;
}

// Refills the same Mesh object from scratch, whatever the number of changes since the last time.
// Members have a mesh with vertices and one submesh, as Snapshot demands before they join.
void StaticBatches::Rebuild(StaticBatch& b) {
    Mesh& out = *b.mesh;
    out.vertices.clear();
    out.normals.clear();
    out.uv.clear();
    out.triangles.clear();
    b.colors.clear();
    for (int id : b.members) {
        const Entry& e = entries_.at(id);
        const Renderer* r = e.renderer;
        const Mesh& m = *r->mesh();
        const Matrix4x4 world = r->transform()->localToWorldMatrix();
        // The inverse transpose keeps normals at right angles to the surface under uneven scale: a
        // scale of (2, 1, 1) turns the direction (1, 1, 0) into (0.5, 1, 0). They are brought back
        // to unit length below.
        const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(world.m)));
        const int base = (int)out.vertices.size();
        const size_t n = m.vertices.size();
        for (size_t i = 0; i < n; ++i) {
            out.vertices.push_back(world.MultiplyPoint3x4(m.vertices[i]));
            const Vector3 nr = i < m.normals.size() ? m.normals[i] : Vector3::up;
            glm::vec3 wn = normalMat * glm::vec3(nr.x, nr.y, nr.z);
            const float len = glm::length(wn);
            if (len > 1e-12f) wn /= len;
            out.normals.emplace_back(wn.x, wn.y, wn.z);
            out.uv.push_back(i < m.uv.size() ? m.uv[i] : Vector2::zero);
            b.colors.push_back(e.state.color);
        }
        const SubMeshDescriptor sub = m.GetSubMesh(0);
        for (int i = sub.indexStart; i + 2 < sub.indexStart + sub.indexCount; i += 3) {
            const int a = m.triangles[i], c1 = m.triangles[i + 1], c2 = m.triangles[i + 2];
            // Once base is added, an index beyond this member's vertices would point into another
            // member's, so such triangles are dropped.
            if (a < 0 || c1 < 0 || c2 < 0 || (size_t)a >= n || (size_t)c1 >= n || (size_t)c2 >= n) continue;
            out.triangles.insert(out.triangles.end(), {base + a, base + c1, base + c2});
        }
    }
    out.Changed();
    out.RecalculateBounds();
    b.bounds = out.bounds();
    b.dirty = false;
    ++rebuilds_;
}

// Reports the state after the last Update. The pointer is compared as well as the id, so a
// different renderer under a known id doesn't count.
bool StaticBatches::IsBatched(const Renderer* r) const {
    auto it = entries_.find(r->GetInstanceID());
    return it != entries_.end() && it->second.batch && it->second.renderer == r;
}

// Batches and entries go together because entries point into the batches. The moved marks are lost
// too, so all renderers start settling afresh.
void StaticBatches::Clear() {
    for (auto& [key, b] : byKey_) released_.push_back(b->mesh->GetInstanceID());
    byKey_.clear();
    entries_.clear();
    list_.clear();
    loose_.clear();
}

std::vector<int> StaticBatches::TakeReleasedMeshes() {
    std::vector<int> out;
    out.swap(released_);
    return out;
}

}  // namespace vorn
