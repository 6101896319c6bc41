// LevelValidator: the content checks of level objects that one field's range cannot express:
// indices that must name something (a light door's buttonIndex, a scrolling texture's
// numberMaterial, a take-me figure's idSkin), links that must be set (a spot area's boss, a
// vehicle's waypoints, a zone's boss and muzzle) and rides that must end (no vehicle that never
// releases the player; a car and its waypoints under one parent).
//
// It builds the document as templates (nothing wakes) and reports every problem as a
// ContentError naming the file and the JSON path where the value was written: the scene, or
// the prefab file when a prefab copy did not change that field.
//   for (const ContentError& e : LevelValidator::CheckScene("M0")) Log::Error(e.what());
// Mode scenes ("M" + number) are checked each time one loads; their problems are logged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ContentError.h"
#include "engine/core/Reflection.h"

namespace vorn {

class LevelValidator {
public:
    // The scene content/scenes/<name>.json; a document that does not build is one error.
    static std::vector<ContentError> CheckScene(std::string_view sceneName);
    static std::vector<ContentError> CheckDocument(const Json& doc, const std::string& file);
    // Whether the scene is a mode scene, checked when it loads.
    static bool IsModeScene(std::string_view sceneName);
};

}  // namespace vorn
