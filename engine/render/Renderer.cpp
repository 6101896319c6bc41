#include "engine/render/Renderer.h"

#include <algorithm>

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
    if (contentColor_.r >= 0) material()->SetColor(contentColor_);
}

void Renderer::OnEnable() { RenderWorld::Get().renderers.push_back(this); }
void Renderer::OnDisable() {
    if (auto* w = Runtime::Current().FindModule<RenderWorld>()) RenderWorld::Remove(w->renderers, this);
}

Material* Renderer::material() {
    auto& refs = slots_.refs;
    if (refs.empty()) refs.resize(1);
    Material* m = refs[0].get();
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
    Bounds out(m.MultiplyPoint3x4(local.center), Vector3::zero);
    // Transform the box by its corners; exact for the axis-aligned result.
    for (int i = 0; i < 8; ++i) {
        const Vector3 c = local.center + Vector3((i & 1) ? local.extents.x : -local.extents.x,
                                                 (i & 2) ? local.extents.y : -local.extents.y,
                                                 (i & 4) ? local.extents.z : -local.extents.z);
        out.Encapsulate(m.MultiplyPoint3x4(c));
    }
    return out;
}

void MeshFilter::Reflect(Reflector& r) {
    r.Field("mesh", &MeshFilter::mesh_)
        .Field("primitive", &MeshFilter::primitive)
        .Field("shape", &MeshFilter::shape);
}

Mesh* MeshFilter::mesh() const {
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
