// Layer masks: bit i stands for layer i. Layer names live in engine/core/Layers.h; content adds
// its own in resources/Settings/Layers.json (loaded at start-up):
//   {"layers": {"8": "Ground", "9": "Ladder"}, "ignoreCollisions": [["Player", "Ladder"]]}
//   int ground = LayerMask::GetMask("Ground");
//   LayerMask mask = LayerMask::GetMask("Ground", "Ladder");
// In content a LayerMask field is an integer, a layer name or a list of names.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/Reflection.h"

namespace vorn {

struct LayerMask {
    int value = 0;

    LayerMask() = default;
    LayerMask(int v) : value(v) {}
    operator int() const { return value; }

    static int NameToLayer(std::string_view name);  // -1 if unknown
    static std::string LayerToName(int layer);      // "" if unnamed
    // Unknown names are skipped with a warning.
    static int GetMask(std::initializer_list<std::string_view> names);
    template <class... S>
    static int GetMask(const S&... names) {
        return GetMask({std::string_view(names)...});
    }
    static bool Contains(int mask, int layer) {
        return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0;
    }

    // Reads Settings/Layers.json from the content folder if present: names, then the pairs that
    // do not collide (applied to every physics world made afterwards). False on a bad file.
    static bool LoadSettings();
    // Same from a text (tests, tools).
    static bool LoadSettingsText(const std::string& text, const std::string& file = "Settings/Layers.json");
};

template <>
struct Codec<LayerMask> {
    static void Read(const Json& j, LayerMask& v, LoadContext& ctx);
    static Json Write(const LayerMask& v) { return v.value; }
    static void Copy(const LayerMask& s, LayerMask& d, const Remap&) { d = s; }
};

}  // namespace vorn
