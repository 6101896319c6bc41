/*
 * Gathers what one camera can see into a single sorted list. Build filters static batches and
 * renderers by layer and frustum, emits their draws with a distance and a running number, sorts
 * them, then counts the opaque run at the front. Each call discards the previous list.
 */
#include "engine/render/DrawList.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace vorn {

void DrawList::Build(const std::vector<Renderer*>& renderers, const Camera& camera,
                     const std::vector<const StaticBatch*>* batches) {
    items_.clear();
    const Matrix4x4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
    const auto planes = GeometryUtility::CalculateFrustumPlanes(viewProj);
    const Vector3 eye = camera.transform()->position();
    // Unique per item and counted across batches and renderers, so it settles every distance tie;
    // std::sort alone does not keep equal items in order.
    int order = 0;
    if (batches)
        for (const StaticBatch* b : *batches) {
            // One bit per layer: a mask of 8 passes layer 3 only.
            if (!((camera.cullingMask >> b->layer) & 1)) continue;
            if (!GeometryUtility::TestPlanesAABB(planes, b->bounds)) continue;
            DrawItem d;
            d.batch = b;
            d.material = b->material;
            d.distance = (b->bounds.center - eye).sqrMagnitude();
            d.order = order++;
            items_.push_back(d);
        }
    for (Renderer* r : renderers) {
        const bool effect = r->buildsGeometry();
        const Mesh* m = r->mesh();
        // Effects may have no mesh, so `m` is only read further down when `effect` is false.
        if (!effect && (!m || m->vertices.empty())) continue;
        if (!((camera.cullingMask >> r->gameObject()->layer()) & 1)) continue;
        const Bounds b = r->bounds();
        if (!GeometryUtility::TestPlanesAABB(planes, b)) continue;
        const float distance = (b.center - eye).sqrMagnitude();
        const int slots = effect ? 1 : r->materialCount();
        const int subMeshes = effect ? 1 : m->subMeshCount();
        for (int i = 0; i < slots; ++i) {
            DrawItem d;
            d.renderer = r;
            d.material = r->DrawMaterial(i);
            if (!d.material) d.material = r->defaultMaterial();
            // Three slots on a mesh with two sub-meshes draw 0, 1, 1.
            d.subMesh = std::min(i, subMeshes - 1);
            d.distance = distance;
            // Judged after the default material is filled in; if there is still none, effects
            // count as transparent and meshes as opaque.
            d.transparent = d.material ? d.material->transparent() : effect;
            d.order = order++;
            items_.push_back(d);
        }
    }
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        // Opaque front to back, so the depth test rejects hidden pixels before they are shaded.
        if (a.distance != b.distance) return a.transparent ? a.distance > b.distance : a.distance < b.distance;
        return a.order < b.order;
    });
    // Sorting put opaque items first, so this count is also the index of the first transparent
    // one.
    opaque_ = 0;
    while (opaque_ < items_.size() && !items_[opaque_].transparent) ++opaque_;
}

}  // namespace vorn
