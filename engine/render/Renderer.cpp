/*
 * Gives renderers their material slots, world bounds and place in the RenderWorld list, and lets
 * the mesh components choose what to draw. Slots start out pointing at shared materials; asking
 * for a material to edit swaps in a copy that the renderer owns, while the shared getters and
 * DrawMaterial only read the slot. Bounds flow from the virtual mesh() through localBounds() to
 * the world box, so a subclass can replace any one step.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderWorld.h"

namespace vorn {

VORN_COMPONENT(MeshFilter)
VORN_COMPONENT(MeshRenderer)
VORN_COMPONENT(SkinnedMeshRenderer)


Renderer::~Renderer() = default;

void Renderer::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("materials", &Renderer::slots_)
        .Field("castShadows", &Renderer::castShadows)
        .Field("receiveShadows", &Renderer::receiveShadows)
        .Field("color", &Renderer::contentColor_);
}

void Renderer::Awake() {
    // Red alone decides whether a colour was given, as the unset value is negative. Tinting goes
    // through material(), so it colours this renderer's copy and leaves the shared material as it
    // was.
    if (contentColor_.r >= 0) material()->SetColor(contentColor_);
}

void Renderer::OnEnable() { RenderWorld::Get().renderers.push_back(this); }
void Renderer::OnDisable() {
    // The module is looked up without assuming it exists; if there is none, there is no list to
    // leave.
    if (auto* w = Runtime::Current().FindModule<RenderWorld>()) RenderWorld::Remove(w->renderers, this);
}

Material* Renderer::material() {
    auto& refs = slots_.refs;
    if (refs.empty()) refs.resize(1);
    Material* m = refs[0].get();
    // A slot already holding an owned instance is returned as it is, so repeated calls copy once.
    // An empty slot gets a new material instead of a clone.
    if (!m || !slots_.Owns(m)) {
        auto c = m ? m->Clone() : std::make_unique<Material>();
        if (!m) c->SetName("Default-Material (Instance)");
        refs[0] = c.get();
        slots_.owned.push_back(std::move(c));
    }
    return refs[0].get();
}

std::vector<Material*> Renderer::materials() {
    auto& refs = slots_.refs;
    if (refs.empty()) refs.resize(1);
    std::vector<Material*> out;
    for (auto& slot : refs) {
        Material* m = slot.get();
        // Ownership is checked per slot: one shared material in two slots becomes two separate
        // instances.
        if (!m || !slots_.Owns(m)) {
            auto c = m ? m->Clone() : std::make_unique<Material>();
            if (!m) c->SetName("Default-Material (Instance)");
            slot = c.get();
            slots_.owned.push_back(std::move(c));
        }
        out.push_back(slot.get());
    }
    return out;
}

Material* Renderer::sharedMaterial() const { return slots_.refs.empty() ? nullptr : slots_.refs[0].get(); }

std::vector<Material*> Renderer::sharedMaterials() const {
    std::vector<Material*> out;
    for (auto& s : slots_.refs) out.push_back(s.get());
    return out;
}

void Renderer::SetMaterial(Material* m) {
    if (slots_.refs.empty()) slots_.refs.resize(1);
    // Only the slot changes. A replaced instance stays in the owned list, so pointers handed out
    // earlier remain valid.
    slots_.refs[0] = m;
}

void Renderer::SetSharedMaterials(std::vector<Material*> list) {
    slots_.refs.clear();
    for (auto* m : list) slots_.refs.emplace_back(m);
}

const Material* Renderer::DrawMaterial(int slot) const {
    if (slot < 0 || slot >= (int)slots_.refs.size()) return nullptr;
    return slots_.refs[slot].get();
}

Bounds Renderer::localBounds() const {
    const Mesh* m = mesh();
    return m ? m->bounds() : Bounds();
}

Bounds Renderer::bounds() const {
    const Bounds local = localBounds();
    const Matrix4x4 m = transform()->localToWorldMatrix();
    // The axis-aligned box around the transformed box: each world half-size is the local
    // half-sizes through the absolute linear part (what its eight corners would give).
    const Vector3& e = local.extents;
    Bounds out(m.MultiplyPoint3x4(local.center), Vector3::zero);
    // Example: extents (2, 1, 0.5) turned 90 degrees about z give (1, 2, 0.5). Without the
    // absolute values, negative matrix entries would shrink the box or turn it inside out.
    out.extents = Vector3(std::fabs(m(0, 0)) * e.x + std::fabs(m(0, 1)) * e.y + std::fabs(m(0, 2)) * e.z,
                          std::fabs(m(1, 0)) * e.x + std::fabs(m(1, 1)) * e.y + std::fabs(m(1, 2)) * e.z,
                          std::fabs(m(2, 0)) * e.x + std::fabs(m(2, 1)) * e.y + std::fabs(m(2, 2)) * e.z);
    return out;
}

void MeshFilter::Reflect(Reflector& r) {
    r.Field("mesh", &MeshFilter::mesh_)
        .Field("primitive", &MeshFilter::primitive)
        .Field("shape", &MeshFilter::shape);
}

Mesh* MeshFilter::mesh() const {
    // An assigned mesh wins over the primitive.
    if (Mesh* m = mesh_.get()) return m;
    return Mesh::Primitive(primitive, shape);
}

const Mesh* MeshRenderer::mesh() const {
    auto* f = GetComponent<MeshFilter>();
    return f ? f->mesh() : nullptr;
}

void SkinnedMeshRenderer::Reflect(Reflector& r) {
    Renderer::Reflect(r);
    r.Field("sharedMesh", &SkinnedMeshRenderer::mesh_)
        .Field("primitive", &SkinnedMeshRenderer::primitive)
        .Field("boundsCenter", &SkinnedMeshRenderer::boundsCenter)
        .Field("boundsSize", &SkinnedMeshRenderer::boundsSize);
}

const Mesh* SkinnedMeshRenderer::mesh() const { return sharedMesh(); }

Bounds SkinnedMeshRenderer::localBounds() const {
    // One non-zero axis is enough for the authored box to replace the mesh's.
    if (boundsSize.sqrMagnitude() > 0) return Bounds(boundsCenter, boundsSize);
    return Renderer::localBounds();
}

GameObject* CreatePrimitive(PrimitiveType type, Transform* parent) {
    const Json name = Codec<PrimitiveType>::Write(type);
    GameObject* go = GameObject::Create(name.is_string() ? name.get<std::string>() : "GameObject", parent);
    auto* f = go->AddComponent<MeshFilter>();
    f->primitive = type;
    go->AddComponent<MeshRenderer>();
    return go;
}

}  // namespace vorn
