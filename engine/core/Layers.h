// Layers: 32 named layers. Content and physics refer to them by name.
// Built-in names as the reference engine: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
// 4 "Water", 5 "UI"; the rest come from content (Settings/Layers) or code.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

class Layers {
public:
    static int NameToLayer(std::string_view name);  // -1 if unknown
    static std::string LayerToName(int layer);      // "" if unnamed
    static void SetName(int layer, std::string name);
    static void ResetToDefaults();
};

}  // namespace vorn
