/*
 * Checks mode scenes for settings that would leave a level object broken, and names the file and
 * JSON path of each finding. CheckDocument() builds the document into a scratch scene, has Locator
 * pair the built objects with their JSON nodes, collects the components and passes each to
 * Checker, which applies the rules of its type. Findings gather in one list of ContentError that
 * the caller receives. At startup a handler is hooked to the scene-loaded event and logs the
 * findings for each mode scene. The scratch scene has to live until the checks are done, since
 * they work on its components.
 */
#include "game/level/LevelValidator.h"

#include <fstream>
#include <memory>
#include <unordered_map>

#include "engine/core/ContentBuilder.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Startup.h"
#include "engine/render/Renderer.h"
#include "game/enemies/BoxEnemyChase.h"
#include "game/level/BoxGreenLightRedLight.h"
#include "game/level/BoxJumpscare.h"
#include "game/level/Coin.h"
#include "game/level/DoorLightController.h"
#include "game/level/ItemBazooka.h"
#include "game/level/ItemBoatSteeringWheel.h"
#include "game/level/ItemButtonDoorLight.h"
#include "game/level/ItemButtonPushing.h"
#include "game/level/ItemCar.h"
#include "game/level/ItemDoor.h"
#include "game/level/ItemDropTower.h"
#include "game/level/ItemEnergyDrink.h"
#include "game/level/ItemHelicopter.h"
#include "game/level/ItemSwitchChain.h"
#include "game/level/ItemTakeSkinCharacter.h"
#include "game/level/MaterialRollingOffset.h"
#include "game/level/Saw.h"

namespace vorn {

namespace {

// Where each built object was written: the document node of the object itself, then, for a
// prefab copy, the prefab's root node (and so on for prefabs inside prefabs).
class Locator {
public:
    // node points into a parsed document and does not own it: the scene's belongs to the caller of
    // CheckDocument(), a prefab's to prefabs_. Both have to outlive the lookups.
    struct Source {
        std::string file;
        std::string path;
        const Json* node;
    };

    // Walks the built objects and the JSON in step, adding one Source per node an object came
    // from. Anything that is not an object on the JSON side, or has no built counterpart, ends
    // that branch.
    void Map(const GameObject* go, const Json& node, const std::string& file, const std::string& path) {
        if (!go || !node.is_object()) return;
        where_[go].push_back({file, path, &node});
        const auto children = go->transform()->children();
        // The same object is mapped a second time, to the prefab's root node. Its own node was
        // pushed first, so At() finds a value written on the copy before the prefab's.
        if (auto p = node.find("prefab"); p != node.end() && p->is_string())
            if (const Json* prefab = Prefab(p->get<std::string>()); prefab && prefab->contains("gameObject"))
                Map(go, (*prefab)["gameObject"], PrefabFile(p->get<std::string>()), "/gameObject");
        auto c = node.find("children");
        if (c == node.end() || !c->is_array()) return;
        // A copy's own children come after the prefab's.
        const size_t first = children.size() >= c->size() ? children.size() - c->size() : 0;
        // For example, a prefab with two children and a copy that adds one gives three built
        // children and one entry here: first is 2, so entry 0 is paired with child 2. The second
        // bound stops the walk if fewer were built.
        for (size_t i = 0; i < c->size() && first + i < children.size(); ++i)
            Map(children[first + i]->gameObject(), (*c)[i], file, path + "/children/" + std::to_string(i));
    }

    // File and JSON path of a component's field: where it was written, else the component's
    // entry, else the object.
    ContentError At(const Component* c, const std::string& field, const std::string& what) const {
        // The object was not mapped, so there is no file to name; the message is still reported.
        auto it = where_.find(c->gameObject());
        if (it == where_.end()) return ContentError("?", "", what);
        const std::string& type = c->type().name;
        // JSON entries carry a type but no identity, so the component is found by its rank: the
        // second ItemDoor on an object is matched with the second ItemDoor entry.
        int nth = 0;  // which component of that type on the object
        for (const auto& e : c->gameObject()->components()) {
            if (e.get() == c) break;
            if (e->type().name == type) ++nth;
        }
        // Remembers the first entry of the component that lacks the field, used when no source
        // writes the field. That is the usual case for a reference nobody set.
        const Source* entryOnly = nullptr;
        std::string entryPath;
        for (const Source& s : it->second) {
            auto comps = s.node->find("components");
            if (comps == s.node->end() || !comps->is_array()) continue;
            int seen = 0;
            for (size_t k = 0; k < comps->size(); ++k) {
                const Json& e = (*comps)[k];
                // seen grows only on entries of the right type, because the test stops early on
                // the others. With nth 1, the first match compares 0 and is skipped, and the
                // second compares 1 and is taken.
                if (!e.is_object() || e.value("type", "") != type || seen++ != nth) continue;
                const std::string p = s.path + "/components/" + std::to_string(k);
                if (!field.empty() && e.contains(field)) return ContentError(s.file, p + "/" + field, what);
                if (!entryOnly) {
                    entryOnly = &s;
                    entryPath = p;
                }
            }
        }
        // The field stands in brackets after the path, since it is not written there and cannot be
        // part of the path.
        if (entryOnly) return ContentError(entryOnly->file, entryPath + (field.empty() ? "" : " (" + field + ")"), what);
        // The list cannot be empty, because Map() creates it together with its first Source. The
        // front one is the node of the object itself.
        const Source& s = it->second.front();
        return ContentError(s.file, s.path, what);
    }

private:
    static std::string PrefabFile(const std::string& path) {
        return Application::contentPath() + "/resources/" + path + ".json";
    }
    // Reads each prefab file once and keeps the result, failures too. A missing file leaves a JSON
    // null and a malformed one a discarded value; in both cases Map() finds no "gameObject" and
    // goes no deeper.
    const Json* Prefab(const std::string& path) {
        auto it = prefabs_.find(path);
        if (it != prefabs_.end()) return it->second.get();
        auto doc = std::make_unique<Json>();
        std::ifstream in(PrefabFile(path));
        if (in) *doc = Json::parse(in, nullptr, false);
        const Json* out = doc->is_discarded() ? nullptr : doc.get();
        prefabs_[path] = std::move(doc);
        return out;
    }

    std::unordered_map<const GameObject*, std::vector<Source>> where_;
    // The documents sit behind pointers, so their addresses stay the same when the map grows and
    // the nodes held in where_ remain valid.
    std::unordered_map<std::string, std::unique_ptr<Json>> prefabs_;
};

// Applies the rules for each component type and adds what it finds to the caller's list. It keeps
// references to the Locator and the list, so both must outlive it.
class Checker {
public:
    Checker(const Locator& loc, std::vector<ContentError>& out) : loc_(loc), out_(out) {}

    void Fail(const Component* c, const std::string& field, const std::string& what) {
        out_.push_back(loc_.At(c, field, c->gameObject()->name() + ": " + what));
    }
    // R can be any reference type that tests as a bool; why is added after a colon when the
    // consequence is worth telling.
    template <class R>
    void Need(const Component* c, const R& ref, const std::string& field, const std::string& why = "") {
        if (!ref) Fail(c, field, field + " is not set" + (why.empty() ? "" : ": " + why));
    }

    // The first cast that succeeds ends the search, and a cast also succeeds for derived classes.
    // A type derived from one listed here therefore needs its line above its base. Components of
    // other types pass without a finding.
    void Check(const Component* c, const std::vector<const Component*>& all) {
        if (auto* x = dynamic_cast<const BoxGreenLightRedLight*>(c)) return GreenLight(x);
        if (auto* x = dynamic_cast<const BoxWinGreenLightRedLight*>(c))
            return Need(x, x->boxGreenLightRedLight, "boxGreenLightRedLight");
        if (auto* x = dynamic_cast<const ItemCar*>(c)) return Car(x);
        if (auto* x = dynamic_cast<const ItemHelicopter*>(c)) return Helicopter(x);
        if (auto* x = dynamic_cast<const ItemBazooka*>(c)) return Bazooka(x);
        if (auto* x = dynamic_cast<const ItemEnergyDrink*>(c)) {
            // An exit item is excused from having a soda.
            if (!x->isExit) Need(x, x->soda, "soda");
            return;
        }
        if (auto* x = dynamic_cast<const ItemTakeSkinCharacter*>(c)) return TakeSkin(x);
        if (auto* x = dynamic_cast<const ItemButtonPushing*>(c)) return Button(x);
        if (auto* x = dynamic_cast<const DoorLightController*>(c)) return LightDoor(x);
        if (auto* x = dynamic_cast<const ItemButtonDoorLight*>(c)) return LightButton(x, all);
        if (auto* x = dynamic_cast<const ItemDoor*>(c)) {
            // Written as a negated comparison so that NaN is reported as well; x->timeOpen <= 0
            // would let it through. The other range tests on floats do the same.
            if (!(x->timeOpen > 0)) Fail(x, "timeOpen", "timeOpen must be above 0");
            return;
        }
        if (auto* x = dynamic_cast<const ItemSwitchChain*>(c)) {
            Need(x, x->swtich, "swtich");
            Need(x, x->transMove, "transMove");
            return;
        }
        if (auto* x = dynamic_cast<const ItemBoatSteeringWheel*>(c)) {
            Need(x, x->wheel, "wheel");
            Need(x, x->door, "door");
            Need(x, x->targetMoveDoor, "targetMoveDoor");
            return;
        }
        if (auto* x = dynamic_cast<const ItemDropTower*>(c)) {
            Need(x, x->targetSitDropTower, "targetSitDropTower");
            Need(x, x->targetMoveDropTower, "targetMoveDropTower");
            Need(x, x->dropTower, "dropTower");
            return;
        }
        if (auto* x = dynamic_cast<const BoxJumpscare*>(c)) {
            Need(x, x->enemyJumpscare, "enemyJumpscare");
            Need(x, x->targetStart, "targetStart");
            Need(x, x->targetEnd, "targetEnd");
            if (!(x->timeWaitEnd >= 0)) Fail(x, "timeWaitEnd", "timeWaitEnd must be 0 or more");
            return;
        }
        if (auto* x = dynamic_cast<const Saw*>(c)) {
            Need(x, x->saw, "saw");
            Need(x, x->pointA, "pointA");
            Need(x, x->pointB, "pointB");
            if (!(x->moveSpeed > 0)) Fail(x, "moveSpeed", "moveSpeed must be above 0");
            if (x->rotateDirection != 1 && x->rotateDirection != -1)
                Fail(x, "rotateDirection", "rotateDirection is +1 or -1");
            return;
        }
        if (auto* x = dynamic_cast<const MaterialRollingOffset*>(c)) return Rolling(x);
        if (auto* x = dynamic_cast<const Coin*>(c)) {
            if (x->valueCoin < 0) Fail(x, "valueCoin", "valueCoin must be 0 or more");
            return;
        }
        if (auto* x = dynamic_cast<const BoxEnemyChase*>(c)) return SpotArea(x);
    }

private:
    void GreenLight(const BoxGreenLightRedLight* x) {
        Need(x, x->boss, "boss");
        Need(x, x->targetLaserBoss, "targetLaserBoss");
        Need(x, x->boxWinGreenLightRedLight, "boxWinGreenLightRedLight", "the zone could never be finished");
        for (size_t i = 0; i < x->listMeshPlane.size(); ++i)
            if (!x->listMeshPlane[i]) Fail(x, "listMeshPlane", "listMeshPlane[" + std::to_string(i) + "] is not set");
    }

    // A ride needs a typeTeleport that releases the player at its end and at least one waypoint to
    // reach that end.
    void Car(const ItemCar* x) {
        if (x->typeTeleport == TypeTeleport::None)
            Fail(x, "typeTeleport", "a car with typeTeleport None never lets the player go");
        Need(x, x->car, "car");
        Need(x, x->targetTele, "targetTele");
        if (x->typeTeleport == TypeTeleport::Teleport)
            Need(x, x->targetSpawnPlayer, "targetSpawnPlayer", "a Teleport ride needs the spot where the player resumes");
        if (x->listTargetMove.empty()) Fail(x, "listTargetMove", "listTargetMove is empty: the ride would never end");
        for (size_t i = 0; i < x->listTargetMove.size(); ++i) {
            // Local positions mean the same place only under the same parent, so each waypoint is
            // compared with the car's parent. If the car itself is missing, the comparison is left
            // out and just that one fault is reported.
            const Transform* w = x->listTargetMove[i].get();
            const std::string name = "listTargetMove[" + std::to_string(i) + "]";
            if (!w) Fail(x, "listTargetMove", name + " is not set");
            else if (x->car && w->parent() != x->car->parent())
                Fail(x, "listTargetMove", name + " (" + w->gameObject()->name() +
                                              ") is not under the car's parent: waypoints are local positions");
        }
    }

    // Of the teleport types, None and Teleport are refused here, unlike for the car, which accepts
    // Teleport.
    void Helicopter(const ItemHelicopter* x) {
        if (x->typeTeleport == TypeTeleport::None || x->typeTeleport == TypeTeleport::Teleport)
            Fail(x, "typeTeleport", std::string("a helicopter with typeTeleport ") +
                                        (x->typeTeleport == TypeTeleport::None ? "None" : "Teleport") +
                                        " never lets the player go (EndGame or NewChapter)");
        Need(x, x->helicopter, "helicopter");
        Need(x, x->targetMove, "targetMove");
        Need(x, x->targetTele, "targetTele");
        // Compared only when both are set; a missing one has already been reported above.
        if (x->helicopter && x->targetMove && x->targetMove->parent() != x->helicopter->parent())
            Fail(x, "targetMove", "targetMove is not under the helicopter's parent: it is a local position");
    }

    void Bazooka(const ItemBazooka* x) {
        // Without bazookaPickUp the item is not asked for a target.
        if (!x->bazookaPickUp) return;
        Need(x, x->targetEnemy, "targetEnemy", "the rockets would have nothing to fly at");
    }

    void TakeSkin(const ItemTakeSkinCharacter* x) {
        // The catalogue is counted from its resource folder, so the check does not need
        // ManagerGame to be running. With 12 entries the valid ids are 0 to 11.
        const int skins = static_cast<int>(Resources::ListFolder("SkinCharacterData").size());
        if (x->idSkin < 0 || x->idSkin >= skins)
            Fail(x, "idSkin", "idSkin " + std::to_string(x->idSkin) + " is no skin of the catalogue (0.." +
                                  std::to_string(skins - 1) + ")");
    }

    // Two independent choices are checked: typeButton decides which part of the button itself must
    // be set, typeActiveButton which objects it acts on. A Lever with MoveObject needs lever,
    // objectMove and targetMove.
    void Button(const ItemButtonPushing* x) {
        if (x->typeButton == TypeButton::Lever) Need(x, x->lever, "lever", "a Lever moves its handle");
        if (x->typeButton == TypeButton::ButtonCircle) Need(x, x->meshButton, "meshButton", "a ButtonCircle lights it");
        switch (x->typeActiveButton) {
            case TypeActiveButton::MoveObject:
                Need(x, x->objectMove, "objectMove");
                Need(x, x->targetMove, "targetMove");
                break;
            case TypeActiveButton::RotateObject: Need(x, x->objectMove, "objectMove"); break;
            case TypeActiveButton::ActiveObject: Need(x, x->objectActive, "objectActive"); break;
            case TypeActiveButton::RotateTwoDoor:
                Need(x, x->objectActive, "objectActive");
                Need(x, x->objectTwoDoor, "objectTwoDoor");
                break;
            case TypeActiveButton::None: break;
        }
    }

    // Matches lights and buttons in both directions: each button must name an existing light, and
    // each light must be named by at least one button.
    void LightDoor(const DoorLightController* x) {
        const int lights = static_cast<int>(x->arrMeshLight.size());
        Need(x, x->door, "door");
        if (lights == 0) Fail(x, "arrMeshLight", "arrMeshLight is empty: the door would open at the first press");
        for (int i = 0; i < lights; ++i)
            if (!x->arrMeshLight[i]) Fail(x, "arrMeshLight", "arrMeshLight[" + std::to_string(i) + "] is not set");
        // One flag per light, set by the buttons that name it. With three lights and buttons for
        // 0, 2 and 2, light 1 stays false and is reported; the double 2 is accepted.
        std::vector<bool> covered(lights, false);
        for (size_t j = 0; j < x->buttonDoorLight.size(); ++j) {
            const ItemButtonDoorLight* b = x->buttonDoorLight[j].get();
            if (!b) {
                Fail(x, "buttonDoorLight", "buttonDoorLight[" + std::to_string(j) + "] is not set");
                continue;
            }
            // The range test also protects the write to covered below. The finding is filed under
            // the button, so its path leads to the buttonIndex to correct rather than to the door.
            if (b->buttonIndex < 0 || b->buttonIndex >= lights)
                Fail(b, "buttonIndex", "buttonIndex " + std::to_string(b->buttonIndex) + " names no light of " +
                                           x->gameObject()->name() + " (0.." + std::to_string(lights - 1) + ")");
            else covered[b->buttonIndex] = true;
        }
        for (int i = 0; i < lights; ++i)
            if (!covered[i])
                Fail(x, "buttonDoorLight", "light " + std::to_string(i) + " has no button: the door could never open");
    }

    // The button holds no link that is followed here, so the doors are searched for one that lists
    // this very component. One match in the scene is enough.
    void LightButton(const ItemButtonDoorLight* b, const std::vector<const Component*>& all) {
        for (const Component* c : all)
            if (auto* d = dynamic_cast<const DoorLightController*>(c))
                for (const auto& e : d->buttonDoorLight)
                    if (e.get() == b) return;
        // The field is left empty because no value of the button is at fault, so the path names
        // its component entry.
        Fail(b, "", "the button belongs to no DoorLightController (not in any buttonDoorLight)");
    }

    void Rolling(const MaterialRollingOffset* x) {
        const Renderer* r = x->GetComponent<Renderer>();
        // Returns here because the material count below needs a renderer.
        if (!r) return Fail(x, "", "no renderer on the object to scroll");
        // numberMaterial is an index: with two materials 1 is the highest that passes.
        if (x->numberMaterial >= r->materialCount())
            Fail(x, "numberMaterial", "numberMaterial " + std::to_string(x->numberMaterial) + " of a renderer with " +
                                          std::to_string(r->materialCount()) + " material(s)");
    }

    // A chase area of type BossOnSpot fights a spot boss: it must name one.
    void SpotArea(const BoxEnemyChase* x) {
        if (x->TypeBoss == TypeBoss::BossOnSpot)
            Need(x, x->enemyAttackSpot, "enemyAttackSpot", "a BossOnSpot area fights its spot boss");
    }

    const Locator& loc_;
    std::vector<ContentError>& out_;
};

// Depth first, an object's components before those of its children. The pointers belong to the
// scene and end with it.
void Collect(const GameObject* go, std::vector<const Component*>& out) {
    for (const auto& c : go->components()) out.push_back(c.get());
    for (const Transform* child : go->transform()->children()) Collect(child->gameObject(), out);
}

}  // namespace

// Accepts M followed by digits and nothing else: "M1" and "M12" pass, while "M", "Menu" and "M1a"
// do not.
bool LevelValidator::IsModeScene(std::string_view name) {
    if (name.size() < 2 || name[0] != 'M') return false;
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// Works from the scene's file, not from a scene already loaded, so what the running level has
// changed since does not show up. A file that cannot be read or parsed gives a single finding
// without a path.
std::vector<ContentError> LevelValidator::CheckScene(std::string_view sceneName) {
    const std::string file = Application::contentPath() + "/scenes/" + std::string(sceneName) + ".json";
    std::ifstream in(file);
    if (!in) return {ContentError(file, "", "cannot read the scene")};
    // With false as the last argument the parser returns a discarded value instead of throwing.
    const Json doc = Json::parse(in, nullptr, false);
    if (doc.is_discarded()) return {ContentError(file, "", "malformed JSON")};
    return CheckDocument(doc, file);
}

std::vector<ContentError> LevelValidator::CheckDocument(const Json& doc, const std::string& file) {
    std::vector<ContentError> out;
    Runtime& rt = Runtime::Current();
    // A scene of its own keeps the checked objects apart from the running ones and lets them be
    // removed in one go.
    Scene* scratch = rt.CreateScene("(level check)");
    const Scene* active = rt.activeScene();
    try {
        const std::vector<GameObject*> roots = ContentBuilder::BuildScene(doc, file, scratch);
        Locator loc;
        const Json& objects = doc["objects"];
        // Roots and entries are paired by index, so BuildScene() has to return the roots in
        // document order. The double bound keeps the shorter of the two lists in charge.
        for (size_t i = 0; i < roots.size() && i < objects.size(); ++i)
            loc.Map(roots[i], objects[i], file, "/objects/" + std::to_string(i));
        std::vector<const Component*> all;
        // Collected in full before the first check, because LightButton() searches the whole scene
        // for its door.
        for (const GameObject* r : roots) Collect(r, all);
        Checker check(loc, out);
        for (const Component* c : all) check.Check(c, all);
    } catch (const ContentError& e) {
        // A document that cannot be built is reported with the builder's own error; the cleanup
        // below still runs.
        out.push_back(e);
    }
    // The findings stay usable after this, while the component pointers in the try block are
    // already out of scope.
    rt.UnloadScene(scratch);
    // Puts the active scene back if the build or the unload has moved it. The cast only undoes the
    // const added when the pointer was stored.
    if (rt.activeScene() != active) rt.SetActiveScene(const_cast<Scene*>(active));
    return out;
}

namespace {
// Checked again after every load of a mode scene: what the level holds is reported, the
// scene itself plays on (the objects guard their own bad values at run time).
Subscription& LoadWatch() {
    static auto* s = new Subscription();  // kept to the end: the event it leaves is static too
    return *s;
}
}  // namespace

VORN_STARTUP_HOOK(BeforeSceneLoad, 50, "LevelValidator", [] {
    LoadWatch() = SceneManager::sceneLoaded().Subscribe([](Scene* scene) {
        // The scratch scene's name, "(level check)", fails this test, so building it cannot set
        // off another check.
        if (!scene || !LevelValidator::IsModeScene(scene->name())) return;
        for (const ContentError& e : LevelValidator::CheckScene(scene->name())) Log::Error(e.what());
    });
})

}  // namespace vorn
