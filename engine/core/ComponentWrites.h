// A count of component additions and removals on any object: lists of components gathered
// from a hierarchy stay valid while it and the hierarchy's version stand still.
#pragma once

#include <cstdint>

namespace vorn {

uint64_t ComponentWrites();

}  // namespace vorn
