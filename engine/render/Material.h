// Material: colour, emission, main texture with offset and scale, plus named properties.
// Renderers hand out per-renderer instances (Renderer::material()), so colouring one object
// leaves every other object that shares the authored material alone.
//   r->material()->SetColor("_EmissionColor", Color::red);
//   r->material()->SetMainTextureOffset({t, 0});
// Content: {"asset": "Material", "data": {"color": [1,0,0,1], "emissionColor": [0,0,0,1],
//           "texture": {"resource": "Textures/Grass"}, "mainTextureScale": [4,4],
//           "mainTextureOffset": [0,0], "blendMode": "Alpha"}}
// "texture" (or "mainTexture") names a PNG under content/resources or a Texture2D record;
// mainTextureScale is the tiling. Alpha and Additive materials, and any whose colour alpha is
// below 1, draw after the opaque ones, back to front.
#pragma once

#include "engine/core/TypeOf.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"

namespace vorn {

enum class BlendMode { Opaque, Alpha, Additive };

class Material : public Asset {
public:
    BlendMode blendMode = BlendMode::Opaque;
    bool transparent() const { return blendMode != BlendMode::Opaque || color_.a < 1.0f; }

    Color color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    // "_Color" and "_EmissionColor" map onto the built-in slots; other names are kept as-is.
    void SetColor(std::string_view property, const Color& c);
    Color GetColor(std::string_view property) const;  // black (0,0,0,0) for an unknown name
    bool HasProperty(std::string_view property) const;
    void SetFloat(std::string_view property, float v) { floats_[std::string(property)] = v; }
    float GetFloat(std::string_view property) const;

    Color emissionColor() const { return emission_; }
    Texture* mainTexture() const { return mainTexture_.get(); }
    void SetMainTexture(Texture* t) { mainTexture_ = t; }
    Vector2 mainTextureOffset() const { return offset_; }
    void SetMainTextureOffset(const Vector2& v) { offset_ = v; }
    Vector2 mainTextureScale() const { return scale_; }
    void SetMainTextureScale(const Vector2& v) { scale_ = v; }
    // "_MainTex" is the main texture; other names are kept as-is.
    void SetTextureOffset(std::string_view property, const Vector2& v);
    Vector2 GetTextureOffset(std::string_view property) const;

    void EnableKeyword(std::string_view k) { keywords_.insert(std::string(k)); }
    void DisableKeyword(std::string_view k) { keywords_.erase(std::string(k)); }
    bool IsKeywordEnabled(std::string_view k) const { return keywords_.count(std::string(k)) != 0; }

    // A copy named "<name> (Instance)".
    std::unique_ptr<Material> Clone() const;

    static void Reflect(Reflector& r);

private:
    Color color_ = Color::white;
    Color emission_ = Color(0, 0, 0, 1);
    Ref<Texture> mainTexture_;
    Vector2 offset_;
    Vector2 scale_ = Vector2::one;
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
    std::map<std::string, Vector2> offsets_;
    std::set<std::string, std::less<>> keywords_;
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::BlendMode, {"Opaque", vorn::BlendMode::Opaque}, {"Alpha", vorn::BlendMode::Alpha},
                {"Additive", vorn::BlendMode::Additive})
