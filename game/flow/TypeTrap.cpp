/*
 * Finds a trap's text by searching the enum's reflected name list.
 */
#include "game/flow/TypeTrap.h"

namespace vorn {

std::string_view TypeTrapName(TypeTrap t) {
    for (const auto& [name, value] : EnumNames<TypeTrap>::List())
        if (value == t) return name;
    return "none";
}

}  // namespace vorn
