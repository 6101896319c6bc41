#include "game/ui/ShopPanel.h"

namespace vorn {

VORN_COMPONENT(ShopPanel)

}  // namespace vorn
