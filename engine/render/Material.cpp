/*
 * Stores a material's values by property name and makes named copies of it. _Color, _EmissionColor
 * and _MainTex are routed to members of their own and other names to maps, so a setter and its
 * getter must route the same names, or a value is written in one place and read from another.
 * Asking for a name that was never set gives zeros, not an error.
 */
#include "engine/render/Material.h"

namespace vorn {

VORN_ASSET(Material)

void Material::Reflect(Reflector& r) {
    // mainTexture and texture bind the same member, so content may use either name.
    r.Field("color", &Material::color_)
        .Field("emissionColor", &Material::emission_)
        .Field("mainTexture", &Material::mainTexture_)
        .Field("texture", &Material::mainTexture_)
        .Field("blendMode", &Material::blendMode)
        .Field("mainTextureOffset", &Material::offset_)
        .Field("mainTextureScale", &Material::scale_)
        .Field("colors", &Material::colors_)
        .Field("floats", &Material::floats_);
}

void Material::SetColor(std::string_view property, const Color& c) {
    if (property == "_Color")
        color_ = c;
    else if (property == "_EmissionColor")
        emission_ = c;
    else
        colors_[std::string(property)] = c;
}

Color Material::GetColor(std::string_view property) const {
    if (property == "_Color") return color_;
    if (property == "_EmissionColor") return emission_;
    // Looked up with find so that a query adds no entry, which HasProperty would then report as
    // present.
    auto it = colors_.find(std::string(property));
    return it == colors_.end() ? Color(0, 0, 0, 0) : it->second;
}

// The three built-in names count as present even if never set; other names count once a map holds
// them.
bool Material::HasProperty(std::string_view property) const {
    return property == "_Color" || property == "_EmissionColor" || property == "_MainTex" ||
           colors_.count(std::string(property)) || floats_.count(std::string(property)) || offsets_.count(std::string(property));
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(std::string(property));
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetTextureOffset(std::string_view property, const Vector2& v) {
    if (property == "_MainTex")
        offset_ = v;
    else
        offsets_[std::string(property)] = v;
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    if (property == "_MainTex") return offset_;
    auto it = offsets_.find(std::string(property));
    return it == offsets_.end() ? Vector2::zero : it->second;
}

std::unique_ptr<Material> Material::Clone() const {
    auto m = std::make_unique<Material>();
    // An unnamed material yields "Default-Material (Instance)", and cloning a clone adds no second
    // suffix.
    const std::string base = name().empty() ? "Default-Material" : name();
    m->SetName(base.ends_with(" (Instance)") ? base : base + " (Instance)");
    // Copied member by member, so a field added to the class must be added here too, or clones
    // keep its default.
    m->blendMode = blendMode;
    m->color_ = color_;
    m->emission_ = emission_;
    m->mainTexture_ = mainTexture_;
    m->offset_ = offset_;
    m->scale_ = scale_;
    m->colors_ = colors_;
    m->floats_ = floats_;
    m->offsets_ = offsets_;
    m->keywords_ = keywords_;
    return m;
}

}  // namespace vorn
