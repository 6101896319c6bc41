/*
 * Turns colour and alpha keys into a colour at a given time, and reads and writes gradients as
 * JSON. Evaluate samples the two lists separately through one shared search, so colour and alpha
 * keys need not line up in time. The reader accepts three shapes, gathers the keys in local lists
 * and hands them to SetKeys at the end, which puts them in the time order the search relies on.
 */
#include "engine/render/Gradient.h"

#include <algorithm>

namespace vorn {

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    colors_ = std::move(colorKeys);
    alphas_ = std::move(alphaKeys);
    // Stable, so keys that share a time keep their given order. In Blend mode two keys at 0.5 make
    // a hard step: the first is reached at 0.5, and blending goes on from the second.
    std::stable_sort(colors_.begin(), colors_.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphas_.begin(), alphas_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

namespace {

// Index of the first key at or after t, and the blend weight from the key before it.
template <class K>
float Sample(const std::vector<K>& keys, float t, GradientMode mode, size_t& hi) {
    // A returned weight of 0 tells the caller to take keys[hi] alone. Callers check first that the
    // list is not empty, since hi would then index nothing. Blending keys at 0.2 and 0.6, t = 0.3
    // gives hi = 1 and a weight of 0.25.
    hi = 0;
    while (hi < keys.size() && keys[hi].time < t) ++hi;
    if (hi == 0) return 0;
    if (hi == keys.size()) {
        hi = keys.size() - 1;
        return 0;
    }
    // Fixed mode takes the key at or after t: with keys at 0.5 and 1, t = 0.3 gives the first and
    // 0.7 the second.
    if (mode == GradientMode::Fixed) return 0;
    const float span = keys[hi].time - keys[hi - 1].time;
    return span > 0 ? (t - keys[hi - 1].time) / span : 1;
}

}  // namespace

Color Gradient::Evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    Color c = Color::white;
    size_t hi = 0;
    if (!colors_.empty()) {
        const float w = Sample(colors_, t, mode, hi);
        c = w > 0 ? Color::LerpUnclamped(colors_[hi - 1].color, colors_[hi].color, w) : colors_[hi].color;
    }
    if (!alphas_.empty()) {
        const float w = Sample(alphas_, t, mode, hi);
        c.a = w > 0 ? alphas_[hi - 1].alpha + (alphas_[hi].alpha - alphas_[hi - 1].alpha) * w : alphas_[hi].alpha;
    } else if (!colors_.empty()) {
        // The alpha stored inside the colour keys is dropped; only alpha keys can make a gradient
        // transparent.
        c.a = 1;
    }
    return c;
}

Gradient Gradient::Fade(const Color& from, const Color& to) {
    Gradient g;
    g.SetKeys({{from, 0}, {to, 1}}, {{from.a, 0}, {to.a, 1}});
    return g;
}

namespace {

float ReadTime(const Json& k, LoadContext& ctx) {
    auto it = k.find("time");
    if (it == k.end()) ctx.Fail("a gradient key needs a \"time\"");
    LoadContext::Scope s(ctx, "time");
    float t = 0;
    Codec<float>::Read(*it, t, ctx);
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(t >= 0 && t <= 1)) ctx.Fail("a gradient key time is between 0 and 1");
    return t;
}

void CheckKeys(const Json& k, LoadContext& ctx, const char* a, const char* b) {
    if (!k.is_object()) ctx.Fail(std::string("expected a key {\"time\", \"") + b + "\"}");
    for (auto it = k.begin(); it != k.end(); ++it)
        if (it.key() != a && it.key() != b) {
            LoadContext::Scope s(ctx, it.key());
            ctx.Fail("unknown field '" + it.key() + "'");
        }
}

}  // namespace

void Codec<Gradient>::Read(const Json& j, Gradient& v, LoadContext& ctx) {
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    // withAlpha is set only for the bare list, where each colour also yields an alpha key at the
    // same time. In the object form alpha comes from alphaKeys alone.
    auto readColorKey = [&](const Json& k, bool withAlpha) {
        CheckKeys(k, ctx, "time", "color");
        GradientColorKey key;
        key.time = ReadTime(k, ctx);
        auto c = k.find("color");
        if (c == k.end()) ctx.Fail("a colour key needs a \"color\"");
        LoadContext::Scope s(ctx, "color");
        Codec<Color>::Read(*c, key.color, ctx);
        colors.push_back(key);
        if (withAlpha) alphas.push_back({key.color.a, key.time});
    };
    // The first element decides: a list of objects is a list of keys, while a list of numbers such
    // as [1, 0.3, 0] falls through to the single-colour case, as does an empty list.
    if (j.is_array() && !j.empty() && j[0].is_object()) {
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope s(ctx, i);
            readColorKey(j[i], true);
        }
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadContext::Scope s(ctx, it.key());
            if (it.key() == "mode") {
                // Goes straight into v, so v keeps its earlier mode if the field is absent,
                // whereas the key lists are replaced in any case.
                Codec<GradientMode>::Read(it.value(), v.mode, ctx);
            } else if (it.key() == "colorKeys" || it.key() == "alphaKeys") {
                if (!it->is_array()) ctx.Fail("expected a list of keys");
                for (size_t i = 0; i < it->size(); ++i) {
                    LoadContext::Scope k(ctx, i);
                    if (it.key() == "colorKeys") {
                        readColorKey((*it)[i], false);
                    } else {
                        const Json& e = (*it)[i];
                        CheckKeys(e, ctx, "time", "alpha");
                        GradientAlphaKey key;
                        key.time = ReadTime(e, ctx);
                        auto a = e.find("alpha");
                        if (a == e.end()) ctx.Fail("an alpha key needs an \"alpha\"");
                        LoadContext::Scope as(ctx, "alpha");
                        Codec<float>::Read(*a, key.alpha, ctx);
                        alphas.push_back(key);
                    }
                }
            } else {
                ctx.Fail("unknown field '" + it.key() + "' of a gradient");
            }
        }
    } else {
        Color c;
        Codec<Color>::Read(j, c, ctx);  // one colour: a constant gradient
        colors.push_back({c, 0});
        alphas.push_back({c.a, 0});
    }
    v.SetKeys(std::move(colors), std::move(alphas));
}

Json Codec<Gradient>::Write(const Gradient& v) {
    Json colors = Json::array(), alphas = Json::array();
    // The object form is written whichever shape was read.
    for (const auto& k : v.colorKeys()) colors.push_back({{"time", k.time}, {"color", Codec<Color>::Write(k.color)}});
    for (const auto& k : v.alphaKeys()) alphas.push_back({{"time", k.time}, {"alpha", k.alpha}});
    return {{"colorKeys", colors}, {"alphaKeys", alphas}, {"mode", Codec<GradientMode>::Write(v.mode)}};
}

}  // namespace vorn
