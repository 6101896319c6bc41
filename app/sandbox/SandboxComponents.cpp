/*
 * Passes the sandbox components to VORN_COMPONENT; their code is in the header.
 */
#include "app/sandbox/SandboxComponents.h"

namespace vorn {
VORN_COMPONENT(Spinner)
VORN_COMPONENT(Bouncer)
VORN_COMPONENT(Spawner)
}  // namespace vorn
