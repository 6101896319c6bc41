/*
 * Parses text straight into the tree member, so malformed input ends in a null tree instead of an
 * exception.
 */
#include "framework/data/PlayerProfile.h"

#include "engine/core/Log.h"

namespace vorn {

JsonData::JsonData(std::string_view text) {
    std::string error;
    if (!JsonRecord::Parse(text, ObjectData, error)) {
        ObjectData = nullptr;
        Log::Warning("[VORN] |JsonData| " + error);
    }
}

}  // namespace vorn
