#include "game/ui/GamePlayPanel.h"

#include "game/audio/ManagerAudio.h"

namespace vorn {

void GamePlayPanel::Reflect(Reflector& r) {
    BaseUI::Reflect(r);
    r.Field("Shield", &GamePlayPanel::Shield);
}

void GamePlayPanel::SetInfo() { ManagerAudio::PlayMusic("BGIngame"); }

VORN_COMPONENT(GamePlayPanel)

}  // namespace vorn
