// Lights and the scene's render settings (ambient colour, fog).
// The renderer uses the brightest live directional light with its shadow settings.
// Content: {"type": "Light", "lightType": "Directional", "color": [1,0.95,0.9,1], "intensity": 1,
//           "shadows": "Soft"} and {"type": "RenderSettingsSource", "ambientLight": [...], "fog": true, ...}
#pragma once

#include "engine/core/TypeOf.h"

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"

namespace vorn {

enum class LightType { Spot, Directional, Point };
enum class LightShadows { None, Hard, Soft };
enum class FogMode { Linear = 1, Exponential, ExponentialSquared };

class Light final : public Behaviour {
public:
    LightType type = LightType::Directional;
    Color color = Color::white;
    float intensity = 1;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 1;
    float range = 10;
    float spotAngle = 30;
    int cullingMask = -1;

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);
};

struct RenderSettingsData {
    Color ambientLight = Color(0.35f, 0.38f, 0.45f, 1);
    bool fog = false;
    Color fogColor = Color(0.5f, 0.5f, 0.5f, 1);
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    static void Reflect(StructReflector<RenderSettingsData>& r);
};

// Per-runtime render settings (reset with each Runtime).
class RenderSettings {
public:
    static RenderSettingsData& Get();
    static Color ambientLight() { return Get().ambientLight; }
    static void SetAmbientLight(const Color& c) { Get().ambientLight = c; }
    static bool fog() { return Get().fog; }
    static void SetFog(bool on) { Get().fog = on; }
    static Color fogColor() { return Get().fogColor; }
    static void SetFogColor(const Color& c) { Get().fogColor = c; }
};

// Applies its settings when it becomes live (scenes carry their lighting this way).
class RenderSettingsSource final : public Behaviour {
public:
    RenderSettingsData settings;
    void OnEnable() override { RenderSettings::Get() = settings; }
    static void Reflect(Reflector& r);
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::LightType, {"Spot", vorn::LightType::Spot}, {"Directional", vorn::LightType::Directional},
                {"Point", vorn::LightType::Point})
VORN_ENUM_NAMES(vorn::LightShadows, {"None", vorn::LightShadows::None}, {"Hard", vorn::LightShadows::Hard},
                {"Soft", vorn::LightShadows::Soft})
VORN_ENUM_NAMES(vorn::FogMode, {"Linear", vorn::FogMode::Linear}, {"Exponential", vorn::FogMode::Exponential},
                {"ExponentialSquared", vorn::FogMode::ExponentialSquared})
