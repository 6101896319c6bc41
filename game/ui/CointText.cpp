/*
 * Takes the start value of a coin tween from the text already on the label, so the label is the
 * record of what is shown. IncreaseCoin holds its running tween in the static tweenCoin and kills
 * it first; AnimateLabel leaves that bookkeeping to its caller.
 */
#include "game/ui/CointText.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace vorn {

namespace {
// Allows spaces around the number but nothing else: "12a" stops short of the end and an overflow
// sets ec, so both return false.
bool ParseWhole(std::string_view s, long long& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

Tween CointText::AnimateLabel(Text* label, int to) {
    if (!label) return {};
    long long from = 0;
    if (!ParseWhole(label->text.str(), from)) {
        Log::Warning("[VORN] coin label \"" + label->text.str() + "\" is not a whole number; showing " +
                     std::to_string(to) + " at once");
        label->text = std::to_string(to);
        return {};
    }
    Ref<Text> target(label);
    Tween t = Tween::Float(static_cast<float>(from), static_cast<float>(to), 0.5f, [target](float v) {
                  if (target) target->text = std::to_string(static_cast<long long>(std::nearbyint(v)));
              }).SetUpdate(true);
    t.SetTarget(label);
    return t;
}

void CointText::IncreaseCoin(Text* txtCoin, int coin) {
    tweenCoin.Kill();
    tweenCoin = AnimateLabel(txtCoin, coin);
}

}  // namespace vorn
