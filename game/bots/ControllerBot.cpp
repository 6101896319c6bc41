/*
 * Gives a bot a fresh look and a fresh name whenever it is enabled. ControllerBot collects the
 * usable skin templates, picks one, replaces the children of parentSkin with an instance of it and
 * points botAnimator at the new skin. The bot's animation states read botAnimator through the
 * controller on each call, so they follow the swap without being rebuilt. BotNameLabel works
 * independently and only needs a list of names.
 */
#include "game/bots/ControllerBot.h"

#include "game/flow/ManagerGame.h"

namespace vorn {

void ControllerBot::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("botAnimator", &ControllerBot::botAnimator).Field("parentSkin", &ControllerBot::parentSkin);
    r.Method("OnChangedSkinBot", &ControllerBot::OnChangedSkinBot);
}

void ControllerBot::Awake() {
    TickBehaviour::Awake();
    // Covers the time before a skin is applied; OnChangedSkinBot overwrites it once it has created
    // one.
    if (!botAnimator) botAnimator = GetComponentInChildren<AnimatorBot>(true);
}

void ControllerBot::OnEnable() {
    TickBehaviour::OnEnable();
    OnChangedSkinBot();
}

std::vector<GameObject*> ControllerBot::SkinTemplates() {
    std::vector<GameObject*> out;
    // Without the manager the list is empty, which OnChangedSkinBot treats as "keep the current
    // skin".
    if (!ManagerGame::isInitialized()) return out;
    for (const auto& skin : ManagerGame::Instance()->ListSkinCharacterData)
        if (skin && skin->SkinBaseBot) out.push_back(skin->SkinBaseBot.get());
    return out;
}

void ControllerBot::OnChangedSkinBot() {
    const std::vector<GameObject*> skins = SkinTemplates();
    // Leaves before touching any child, so the bot keeps its present skin and animator when there
    // is nothing to replace them with.
    if (skins.empty() || !parentSkin) return;
    GameObject* chosen = skins[Random::Range(0, static_cast<int>(skins.size()))];
    // The old skin is hidden now and destroyed at the end of the frame.
    for (Transform* child : std::vector<Transform*>(parentSkin->children().begin(), parentSkin->children().end())) {
        // Hiding at once keeps the old skin from showing together with the new one until it is
        // destroyed. The loop walks a copy because the child list may change meanwhile.
        child->gameObject()->SetActive(false);
        Destroy(child->gameObject());
    }
    GameObject* skin = Instantiate(chosen, parentSkin.get());
    if (!skin) return;
    // Clears the template's own offset and turn so that the skin sits exactly on parentSkin.
    skin->transform()->SetLocalPosition(Vector3::zero);
    skin->transform()->SetLocalRotation(Quaternion::identity);
    const SkinBaseBot* base = skin->GetComponent<SkinBaseBot>();
    // The animator named by the skin itself comes first, and the search through its children is
    // the fallback. The result may be null; the bot states then skip their calls.
    botAnimator = base && base->AnimatorBot ? base->AnimatorBot.get() : skin->GetComponentInChildren<AnimatorBot>(true);
}

void BotNameLabel::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("label", &BotNameLabel::label).Field("englishNames", &BotNameLabel::englishNames);
}

void BotNameLabel::OnEnable() {
    TickBehaviour::OnEnable();
    // An empty list leaves the previous name and label text as they are.
    if (englishNames.empty()) return;
    nameBot = englishNames[Random::Range(0, static_cast<int>(englishNames.size()))];
    if (label) label->text = nameBot;
}

const std::vector<std::string>& BotNameLabel::DefaultNames() {
    // Built once, on the first call. Each label copies it into englishNames, so changing one
    // label's list does not affect the others.
    static const std::vector<std::string> names{
        "James",    "John",     "Robert",    "Michael",  "William",   "David",    "Richard",  "Joseph",
        "Thomas",   "Charles",  "Christopher", "Daniel", "Matthew",   "Anthony",  "Mark",     "Donald",
        "Steven",   "Paul",     "Andrew",    "Joshua",   "Kevin",     "Brian",    "George",   "Edward",
        "Ronald",   "Timothy",  "Jason",     "Jeffrey",  "Ryan",      "Jacob",    "Gary",     "Nicholas",
        "Eric",     "Stephen",  "Jonathan",  "Larry",    "Justin",    "Scott",    "Brandon",  "Benjamin",
        "Mary",     "Patricia", "Jennifer",  "Linda",    "Elizabeth", "Barbara",  "Susan",    "Jessica",
        "Sarah",    "Karen",    "Nancy",     "Lisa",     "Betty",     "Margaret", "Sandra",   "Ashley",
        "Kimberly", "Emily",    "Donna",     "Michelle", "Dorothy",   "Carol",    "Amanda",   "Melissa",
        "Deborah",  "Stephanie", "Rebecca",  "Sharon",   "Laura",     "Cynthia",  "Kathleen", "Amy",
        "Shirley",  "Angela",   "Helen",     "Anna",     "Brenda",    "Pamela",   "Nicole",   "Emma"};
    return names;
}

VORN_COMPONENT(ControllerBot)
VORN_COMPONENT(BotNameLabel)

}  // namespace vorn
