/*
 * Feeds small level documents to LevelValidator and checks which errors come back, in which file
 * and at which JSON path. A document goes through Check, which wraps object fragments into a whole
 * level and returns the ContentErrors. Hand-broken levels must give exactly one error each, while
 * the prefabs of the Level folder may lack only a short list of links. The last test takes the
 * other way in: it writes scene files, boots the runtime and reads the log, since loading a mode
 * scene reports problems there instead of returning them.
 */
#include "game/level/LevelValidator.h"

#include "engine/core/Startup.h"
#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

// Built on LevelTest because several documents name prefabs such as Level/ItemHelicopter, which
// come from the build's content.
class LevelValidatorTest : public test::LevelTest {
protected:
    // `objects` is the inside of the "objects" array, so several objects are separated by commas
    // and the first one is /objects/0 in every path. The file name is only the label that errors
    // carry; the document itself is parsed from the string.
    std::vector<ContentError> Check(const std::string& objects) {
        return LevelValidator::CheckDocument(Json::parse("{\"objects\": [" + objects + "]}"), "broken.json");
    }
};

// Each broken level gives one error naming the file, the JSON path of the bad value and what
// is wrong with it.
TEST_F(LevelValidatorTest, ATableOfBrokenLevelsIsRejectedWithFileAndPath) {
    // Each document is complete except for its one fault, because the loop accepts exactly one
    // error. In the first row D is object 0, so B1 is /objects/2; its buttonIndex 2 is past lights
    // 0 and 1. B0 and B2 still serve both lights, which keeps the "has no button" error of the
    // second row from joining in.
    const struct {
        const char* name;
        // Links are written as node paths from a root object: "C/Road/W0" is W0 under Road under
        // C. Renaming a node means changing the links to it as well, or the row gains another
        // error.
        std::string objects;
        // The start of the expected path. A wrong value is named down to its field, as in
        // .../buttonIndex; a link that is not set has no value to point at, so those rows stop at
        // the component.
        std::string path;
        // A part of the message, found anywhere in it, so the row need not repeat the file and
        // path around it.
        std::string what;
    } cases[] = {
        {"light button index past the lights",
         R"({"name": "D", "components": [{"type": "DoorLightController", "door": "D/Door", "arrMeshLight": ["D/L0", "D/L1"],
             "buttonDoorLight": ["B0", "B1", "B2"]}], "children": [{"name": "Door"},
             {"name": "L0", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]},
             {"name": "L1", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]}]},
            {"name": "B0", "components": [{"type": "ItemButtonDoorLight", "buttonIndex": 0}]},
            {"name": "B1", "components": [{"type": "ItemButtonDoorLight", "buttonIndex": 2}]},
            {"name": "B2", "components": [{"type": "ItemButtonDoorLight", "buttonIndex": 1}]})",
         "/objects/2/components/0/buttonIndex", "buttonIndex 2 names no light of D (0..1)"},
        {"light without a button",
         R"({"name": "D", "components": [{"type": "DoorLightController", "door": "D", "arrMeshLight": ["D/L0", "D/L1"],
             "buttonDoorLight": ["B0"]}], "children": [
             {"name": "L0", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]},
             {"name": "L1", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]}]},
            {"name": "B0", "components": [{"type": "ItemButtonDoorLight", "buttonIndex": 0}]})",
         "/objects/0/components/0/buttonDoorLight", "light 1 has no button"},
        {"a light button no door lists",
         R"({"name": "B", "components": [{"type": "ItemButtonDoorLight", "buttonIndex": 0}]})", "/objects/0/components/0",
         "belongs to no DoorLightController"},
        {"scrolling material past the renderer's",
         R"({"name": "Belt", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"},
             {"type": "MaterialRollingOffset", "numberMaterial": 2}]})",
         "/objects/0/components/2/numberMaterial", "numberMaterial 2 of a renderer with 1 material(s)"},
        {"scrolling without a renderer", R"({"name": "Belt", "components": [{"type": "MaterialRollingOffset"}]})",
         "/objects/0/components/0", "no renderer"},
        {"a None car", R"({"name": "C", "components": [{"type": "ItemCar", "car": "C/Car", "targetTele": "C/Car",
             "listTargetMove": ["C/W"]}], "children": [{"name": "Car"}, {"name": "W"}]})",
         "/objects/0/components/0", "typeTeleport None never lets the player go"},
        {"a waypoint under another parent",
         R"({"name": "C", "components": [{"type": "ItemCar", "typeTeleport": "EndGame", "car": "C/Road/Car",
             "targetTele": "C/Road/Car", "listTargetMove": ["C/Road/W0", "C/W1"]}],
             "children": [{"name": "Road", "children": [{"name": "Car"}, {"name": "W0"}]}, {"name": "W1"}]})",
         "/objects/0/components/0/listTargetMove", "listTargetMove[1] (W1) is not under the car's parent"},
        {"a car without waypoints",
         R"({"name": "C", "components": [{"type": "ItemCar", "typeTeleport": "NewChapter", "car": "C", "targetTele": "C"}]})",
         "/objects/0/components/0", "listTargetMove is empty"},
        {"a Teleport car without its exit",
         R"({"name": "C", "components": [{"type": "ItemCar", "typeTeleport": "Teleport", "car": "C/Car", "targetTele": "C/Car",
             "listTargetMove": ["C/W"]}], "children": [{"name": "Car"}, {"name": "W"}]})",
         "/objects/0/components/0", "targetSpawnPlayer is not set"},
        {"a Teleport helicopter",
         R"({"name": "H", "components": [{"type": "ItemHelicopter", "typeTeleport": "Teleport", "helicopter": "H/Body",
             "targetMove": "H/Pad", "targetTele": "H/Body"}], "children": [{"name": "Body"}, {"name": "Pad"}]})",
         "/objects/0/components/0/typeTeleport", "typeTeleport Teleport never lets the player go"},
        {"a None helicopter",
         R"({"name": "H", "components": [{"type": "ItemHelicopter", "helicopter": "H/Body",
             "targetMove": "H/Pad", "targetTele": "H/Body"}], "children": [{"name": "Body"}, {"name": "Pad"}]})",
         "/objects/0/components/0", "typeTeleport None never lets the player go"},
        {"a zone without its finish",
         R"({"name": "Z", "components": [{"type": "BoxGreenLightRedLight", "boss": "Z", "targetLaserBoss": "Z"}]})",
         "/objects/0/components/0", "boxWinGreenLightRedLight is not set"},
        {"a take-me figure past the catalogue",
         R"({"name": "T", "components": [{"type": "ItemTakeSkinCharacter", "idSkin": 40}]})",
         "/objects/0/components/0/idSkin", "idSkin 40 is no skin of the catalogue"},
        {"a lever without its handle",
         R"({"name": "L", "components": [{"type": "ItemButtonPushing", "typeButton": "Lever"}]})",
         "/objects/0/components/0", "lever is not set"},
        {"a move button with nothing to move",
         R"({"name": "B", "components": [{"type": "ItemButtonPushing", "typeButton": "ButtonCircle", "meshButton": "B/Cap",
             "typeActiveButton": "MoveObject", "objectMove": "B"}], "children": [{"name": "Cap",
             "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]}]})",
         "/objects/0/components/0", "targetMove is not set"},
        {"a door that opens in no time", R"({"name": "D", "components": [{"type": "ItemDoor", "timeOpen": 0}]})",
         "/objects/0/components/0/timeOpen", "timeOpen must be above 0"},
        {"a saw without its track", R"({"name": "S", "components": [{"type": "Saw", "saw": "S", "pointA": "S"}]})",
         "/objects/0/components/0", "pointB is not set"},
        {"a saw spinning both ways",
         R"({"name": "S", "components": [{"type": "Saw", "saw": "S", "pointA": "S", "pointB": "S", "rotateDirection": 2}]})",
         "/objects/0/components/0/rotateDirection", "rotateDirection is +1 or -1"},
        {"a drop tower without its carriage",
         R"({"name": "T", "components": [{"type": "ItemDropTower", "targetSitDropTower": "T", "targetMoveDropTower": "T"}]})",
         "/objects/0/components/0", "dropTower is not set"},
        {"a jump scare without its monster",
         R"({"name": "J", "components": [{"type": "BoxJumpscare", "targetStart": "J", "targetEnd": "J"}]})",
         "/objects/0/components/0", "enemyJumpscare is not set"},
        {"a coin worth less than nothing", R"({"name": "C", "components": [{"type": "Coin", "valueCoin": -5}]})",
         "/objects/0/components/0/valueCoin", "valueCoin must be 0 or more"},
        {"a spot area without its boss", R"({"name": "A", "components": [{"type": "BoxEnemyChase", "TypeBoss": "BossOnSpot"}]})",
         "/objects/0/components/0", "enemyAttackSpot is not set"},
        {"a bazooka pickup with no target",
         R"({"name": "B", "components": [{"type": "ItemBazooka", "bazookaPickUp": true}]})", "/objects/0/components/0",
         "targetEnemy is not set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ContentError> errors = Check(c.objects);
        // ASSERT leaves the whole test here, so the rows after a failing one do not run; going on
        // would read errors[0] of a list that may be empty. The text shows up to two errors, and
        // the trace above names the row.
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? std::string("no error") : errors[0].what()) << " / "
                                     << (errors.size() > 1 ? errors[1].what() : "");
        EXPECT_EQ(errors[0].file(), "broken.json");
        // Only as many characters as c.path has are compared, since an error may add the field in
        // brackets after the component, as in "/objects/0/components/0 (objectMove)".
        EXPECT_EQ(errors[0].jsonPath().substr(0, c.path.size()), c.path) << errors[0].what();
        EXPECT_NE(std::string(errors[0].what()).find(c.what), std::string::npos) << errors[0].what();
    }
}

// A field left as the prefab wrote it is reported in the prefab's file; one the scene's copy
// changed, in the scene.
TEST_F(LevelValidatorTest, AnErrorNamesTheFileWhereTheValueWasWritten) {
    // The scene's copy sets only typeTeleport and leaves the helicopter's links to the prefab. The
    // single error is therefore the Teleport value, written in broken.json.
    auto inScene = Check(R"({"prefab": "Level/ItemHelicopter", "name": "H",
        "components": [{"type": "ItemHelicopter", "typeTeleport": "Teleport"}]})");
    ASSERT_EQ(inScene.size(), 1u);
    EXPECT_EQ(inScene[0].file(), "broken.json");
    EXPECT_EQ(inScene[0].jsonPath(), "/objects/0/components/0/typeTeleport");
    // RotateObject needs an objectMove, and the scene's copy of the lever gives none. The lever is
    // child 0 of Holder, so its path runs through /objects/0/children/0.
    auto inPrefab = Check(R"({"name": "Holder", "children": [{"prefab": "Level/ButtonLever", "name": "L",
        "components": [{"type": "ItemButtonPushing", "typeActiveButton": "RotateObject"}]}]})");
    ASSERT_EQ(inPrefab.size(), 1u);
    // With no written value to point at, the path ends at the component and the missing field
    // follows in brackets.
    EXPECT_EQ(inPrefab[0].jsonPath(), "/objects/0/children/0/components/0 (objectMove)") << inPrefab[0].what();
}

// An unknown component type comes back as an ordinary error at the "type" value, so callers handle
// it like the others.
TEST_F(LevelValidatorTest, ADocumentThatDoesNotBuildIsOneError) {
    auto errors = Check(R"({"name": "X", "components": [{"type": "NoSuchThing"}]})");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].jsonPath(), "/objects/0/components/0/type");
    // The check must leave the runtime's own scene active, even when the document cannot be built.
    EXPECT_EQ(SceneManager::GetActiveScene(), rt().activeScene());
}

// Alone, a prefab lacks only the links a scene gives it: what its buttons move or show and
// what the bazooka's rockets fly at.
TEST_F(LevelValidatorTest, EveryLevelPrefabPassesOnItsOwnSaveTheLinksTheSceneGives) {
    // Each entry is an object name and a field as they stand together in the message. The same
    // field missing on another object is still a failure. An entry permits its error without
    // demanding it, so a prefab that gains the link passes too.
    const std::vector<std::string> sceneLinks = {"ButtonCircle: objectActive", "ButtonLever: objectMove",
                                                 "ButtonLever: targetMove", "ItemBazooka: targetEnemy"};
    // The folder is listed at run time, so a prefab added to Level is checked without a change
    // here.
    for (const std::string& path : Resources::ListFolder("Level")) {
        // Paths under Materials are left out because the loop wraps each path as a prefab.
        if (path.find("/Materials/") != std::string::npos) continue;
        SCOPED_TRACE(path);
        for (const auto& e : Check("{\"prefab\": \"" + path + "\"}")) {
            bool expected = false;
            for (const auto& link : sceneLinks) expected = expected || std::string(e.what()).find(link) != std::string::npos;
            // ADD_FAILURE does not stop the loop, so one run reports the unexpected errors of all
            // the prefabs.
            if (!expected) ADD_FAILURE() << e.what();
        }
    }
}

// The name must be an M, then at least one digit, then nothing more: "M" has no digit, "Menu" has
// letters after the M, and "M1a" ends in one.
TEST_F(LevelValidatorTest, ModeScenesAreTheMNumberScenes) {
    EXPECT_TRUE(LevelValidator::IsModeScene("M0"));
    EXPECT_TRUE(LevelValidator::IsModeScene("M12"));
    EXPECT_FALSE(LevelValidator::IsModeScene("M"));
    EXPECT_FALSE(LevelValidator::IsModeScene("Menu"));
    EXPECT_FALSE(LevelValidator::IsModeScene("M1a"));
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// A mode scene is checked as it loads: its level problems are logged, and it plays on.
class ModeSceneLoadTest : public test::EngineTest {};

TEST_F(ModeSceneLoadTest, LoadingAModeSceneLogsItsLevelProblems) {
    // typeTeleport is left out and so counts as None, which is the fault looked for. The car, its
    // seat target and its one waypoint all link to the same node, so none of them is missing.
    const char* broken = R"({"objects": [{"name": "Car", "components": [{"type": "ItemCar", "car": "Car",
        "targetTele": "Car", "listTargetMove": ["Car"]}]}]})";
    // Both scenes hold the same broken car, so only the name decides whether it is reported.
    content().Write("scenes/M7.json", broken);
    content().Write("scenes/Course.json", broken);
    // Only the level check's hook: the game's others want the build's content.
    for (StartupPhase phase : {StartupPhase::BeforeSceneLoad, StartupPhase::AfterSceneLoad})
        for (const StartupHook* h : StartupHooks::InOrder(phase))
            if (h->name != "LevelValidator") StartupHooks::SetEnabled(h->name, false);
    const bool booted = rt().Boot();
    // The switches belong to StartupHooks and not to this fixture. They go back on before the
    // ASSERT, so a failed boot cannot leave them off for later tests.
    StartupHooks::SetAllEnabled(true);
    ASSERT_TRUE(booted);
    LogCapture cap;
    // Course has to load first. The capture keeps what it has seen, so after M7 its message would
    // be there and the check for silence would fail.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Course"));
    EXPECT_FALSE(cap.Contains("never lets the player go")) << "only mode scenes are checked on load";
    ASSERT_TRUE(SceneManager::LoadSceneNow("M7"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "M7.json: /objects/0/components/0 (typeTeleport): Car: a car with typeTeleport None"));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "M7");
}

}  // namespace
}  // namespace vorn
