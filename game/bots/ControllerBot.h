// ControllerBot: a bot's skin holder. Each activation (each request from the pool "AIBot")
// dresses the bot in a random character skin of the catalogue (its SkinBaseBot template under
// parentSkin) and takes that skin's AnimatorBot.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "framework/core/TickBehaviour.h"
#include "game/bots/AnimatorBot.h"

namespace vorn {

class ControllerBot : public TickBehaviour {
public:
    Ref<AnimatorBot> botAnimator;
    Ref<Transform> parentSkin;

    void Awake() override;
    void OnEnable() override;
    void OnChangedSkinBot();
    // The skin templates to choose from (the catalogue's, null entries skipped).
    static std::vector<GameObject*> SkinTemplates();

    static void Reflect(Reflector& r);
};

// BotNameLabel: the name shown above a bot, drawn afresh from the rivals' name pool on each
// activation and written into `label`.
class BotNameLabel : public TickBehaviour {
public:
    Ref<Text> label;
    std::string nameBot;
    std::vector<std::string> englishNames = DefaultNames();

    void OnEnable() override;
    // The 80 common English first names of the leaderboard's rivals, in their order.
    static const std::vector<std::string>& DefaultNames();

    static void Reflect(Reflector& r);
};

}  // namespace vorn
