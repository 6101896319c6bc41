/*
 * Connects lights and render settings to the current runtime's RenderWorld and lists their fields
 * for reflection. A light joins the world's light list when enabled and leaves it when disabled.
 * The static accessors of RenderSettings and an enabled RenderSettingsSource all go through
 * RenderSettings::Get, so they work on one shared copy and the last write wins.
 */
#include "engine/render/Light.h"

#include "engine/core/Runtime.h"
#include "engine/render/RenderWorld.h"

namespace vorn {

VORN_COMPONENT(Light)
VORN_COMPONENT(RenderSettingsSource)


void Light::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    // Named lightType in content because "type" there already names the component.
    r.Field("lightType", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("cullingMask", &Light::cullingMask);
}

void Light::OnEnable() { RenderWorld::Get().lights.push_back(this); }
void Light::OnDisable() {
    if (auto* w = Runtime::Current().FindModule<RenderWorld>()) RenderWorld::Remove(w->lights, this);
}

void RenderSettingsData::Reflect(StructReflector<RenderSettingsData>& r) {
    r.Field("ambientLight", &RenderSettingsData::ambientLight)
        .Field("fog", &RenderSettingsData::fog)
        .Field("fogColor", &RenderSettingsData::fogColor)
        .Field("fogMode", &RenderSettingsData::fogMode)
        .Field("fogDensity", &RenderSettingsData::fogDensity)
        .Field("fogStartDistance", &RenderSettingsData::fogStartDistance)
        .Field("fogEndDistance", &RenderSettingsData::fogEndDistance);
}

RenderSettingsData& RenderSettings::Get() {
    if (Runtime* rt = Runtime::TryCurrent()) return rt->Module<RenderWorld>().settings;
    // Without a current runtime, callers share this one static object, so the returned reference
    // stays valid.
    static RenderSettingsData fallback;
    return fallback;
}

void RenderSettingsSource::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("settings", &RenderSettingsSource::settings);
}

}  // namespace vorn
