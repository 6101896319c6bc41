// SettingsPanel: stand-in so that the HUD's button can name it; the screen itself replaces it.
#pragma once

#include "framework/ui/BaseUI.h"

namespace vorn {

class SettingsPanel : public BaseUI {
public:
    static void Reflect(Reflector& r) { BaseUI::Reflect(r); }
};

}  // namespace vorn
