#include "game/ui/SettingsPanel.h"

namespace vorn {

VORN_COMPONENT(SettingsPanel)

}  // namespace vorn
