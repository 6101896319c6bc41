// Renderers: what draws a mesh, with material slots and world bounds.
//   auto* r = go->GetComponent<MeshRenderer>();
//   r->material()->SetColor(Color::red);   // this renderer's own instance
//   Bounds b = r->bounds();                // world-space box (frustum tests)
// Content: {"type": "MeshFilter", "primitive": "Cube"} + {"type": "MeshRenderer",
//           "materials": [{"resource": "Materials/Ground"}], "color": [1,0,0,1]}
// "color" (optional) is a shortcut for content: it colours this renderer's instance.
#pragma once

#include "engine/core/TypeOf.h"

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/EffectGeometry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace vorn {

// Material slots of a renderer with the instances it owns. Copying a renderer (Instantiate)
// copies its instances too, so a clone never depends on the original's lifetime.
struct MaterialSlots {
    std::vector<Ref<Material>> refs;
    std::vector<std::unique_ptr<Material>> owned;
    bool Owns(const Material* m) const {
        for (const auto& o : owned)
            if (o.get() == m) return true;
        return false;
    }
};

template <>
struct Codec<MaterialSlots> {
    static void Read(const Json& j, MaterialSlots& v, LoadContext& ctx) {
        Codec<std::vector<Ref<Material>>>::Read(j, v.refs, ctx);
    }
    static Json Write(const MaterialSlots& v) { return Codec<std::vector<Ref<Material>>>::Write(v.refs); }
    static void Copy(const MaterialSlots& s, MaterialSlots& d, const Remap& r) {
        d.refs.clear();
        d.owned.clear();
        for (const auto& ref : s.refs) {
            Material* m = ref.get();
            if (m && s.Owns(m)) {
                auto c = m->Clone();
                d.refs.emplace_back(c.get());
                d.owned.push_back(std::move(c));
            } else {
                d.refs.emplace_back(dynamic_cast<Material*>(r.Map(m)));
            }
        }
    }
};

class Renderer : public Behaviour {
public:
    ~Renderer() override;

    // Instances: the first call copies the shared material of each slot into this renderer.
    Material* material();
    std::vector<Material*> materials();
    Material* sharedMaterial() const;
    std::vector<Material*> sharedMaterials() const;
    void SetMaterial(Material* m);               // slot 0 becomes `m` (shared, no copy)
    void SetSharedMaterials(std::vector<Material*> list);
    int materialCount() const { return (int)std::max<size_t>(slots_.refs.size(), 1); }
    // What the renderer draws with in slot i: the instance when there is one, else the shared one.
    const Material* DrawMaterial(int slot) const;

    // World-space box of the mesh bounds under the transform; empty box at the position when
    // there is no mesh. Effects report the box of what they draw.
    virtual Bounds bounds() const;
    virtual Bounds localBounds() const;
    virtual const Mesh* mesh() const = 0;

    // What an empty material slot draws with; null: the back end's plain white.
    virtual const Material* defaultMaterial() const { return nullptr; }
    // Effects (particles, lines, trails) build world-space triangles per camera instead of
    // drawing a mesh; particles in mesh mode give a mesh and one placement per particle.
    virtual bool buildsGeometry() const { return false; }
    virtual void BuildGeometry(const CameraView& view, EffectBuffer& out) const {}
    virtual const Mesh* MeshInstances(std::vector<MeshInstance>& out) const { return nullptr; }
    // The most vertices (or mesh instances) BuildGeometry can add now, so back ends can size
    // their buffers once instead of growing them mid-run.
    virtual size_t maxGeometryVertices() const { return 0; }

    bool castShadows = true;
    bool receiveShadows = true;

    void OnEnable() override;
    void OnDisable() override;
    void Awake() override;

    static void Reflect(Reflector& r);

protected:
    MaterialSlots slots_;

private:
    Color contentColor_ = Color(-1, -1, -1, -1);  // unset
};

class MeshFilter final : public Component {
public:
    Mesh* mesh() const;
    Mesh* sharedMesh() const { return mesh(); }
    void SetMesh(Mesh* m) { mesh_ = m; primitive = PrimitiveType::None; }
    PrimitiveType primitive = PrimitiveType::None;
    ShapeParams shape;  // sizes of the level shapes (content: "shape")

    static void Reflect(Reflector& r);

private:
    Ref<Mesh> mesh_;
};

class MeshRenderer final : public Renderer {
public:
    const Mesh* mesh() const override;
    static void Reflect(Reflector& r) { Renderer::Reflect(r); }
};

// Stand-in for an animated mesh: draws its mesh unposed and reports authored local bounds
// (center/size) when given, else the mesh's.
class SkinnedMeshRenderer final : public Renderer {
public:
    const Mesh* mesh() const override;
    Bounds localBounds() const override;
    Mesh* sharedMesh() const { return mesh_ ? mesh_.get() : Mesh::Primitive(primitive); }
    void SetSharedMesh(Mesh* m) { mesh_ = m; }
    PrimitiveType primitive = PrimitiveType::None;
    Vector3 boundsCenter;
    Vector3 boundsSize;  // zero: the mesh's bounds

    static void Reflect(Reflector& r);

private:
    Ref<Mesh> mesh_;
};

// A new active object with a MeshFilter and a MeshRenderer of the primitive (no collider:
// the physics module adds those where wanted).
GameObject* CreatePrimitive(PrimitiveType type, Transform* parent = nullptr);

}  // namespace vorn
