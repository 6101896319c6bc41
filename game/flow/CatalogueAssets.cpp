// Reflection of the catalogue's asset records.
#include "game/flow/ModeData.h"
#include "game/flow/SkinCharacterData.h"
#include "game/flow/SkinEnemyData.h"

namespace vorn {

// Each string is the name the reflector is given for a member. Renaming only the C++ member leaves
// that name as it was, and a member added to ModeData is not reflected until it gets a line here.
void ModeData::Reflect(Reflector& r) {
    r.Field("NameMode", &ModeData::NameMode);
    r.Field("SpriteBGMode", &ModeData::SpriteBGMode);
    r.Field("SpriteMode", &ModeData::SpriteMode);
    r.Field("SpriteLoadScene", &ModeData::SpriteLoadScene);
    r.Field("Checkpoint", &ModeData::Checkpoint);
    r.Field("NumberCoin", &ModeData::NumberCoin);
    r.Field("IsComingSoon", &ModeData::IsComingSoon);
    r.Field("Music", &ModeData::Music);
}

// Unlike the components, these records call no base Reflect first, so the fields listed here are
// all that this function passes on.
void SkinCharacterData::Reflect(Reflector& r) {
    r.Field("NameSkin", &SkinCharacterData::NameSkin);
    r.Field("RenderTexture", &SkinCharacterData::RenderTexture);
    r.Field("SkinBaseCharacter", &SkinCharacterData::SkinBaseCharacter);
    r.Field("SkinBaseBot", &SkinCharacterData::SkinBaseBot);
    r.Field("SkinTakeMe", &SkinCharacterData::SkinTakeMe);
    r.Field("SpriteSkin", &SkinCharacterData::SpriteSkin);
    r.Field("PosCameraTakeMe", &SkinCharacterData::PosCameraTakeMe);
    r.Field("PosCameraShop", &SkinCharacterData::PosCameraShop);
    r.Field("CostSkin", &SkinCharacterData::CostSkin);
}

void SkinEnemyData::Reflect(Reflector& r) {
    r.Field("NameSkin", &SkinEnemyData::NameSkin);
    r.Field("MeshSkin", &SkinEnemyData::MeshSkin);
    r.Field("ListMaterSkin", &SkinEnemyData::ListMaterSkin);
}

// Asset records use this macro where components use VORN_COMPONENT; each record with a Reflect
// above has its own line.
VORN_ASSET(ModeData)
VORN_ASSET(SkinCharacterData)
VORN_ASSET(SkinEnemyData)

}  // namespace vorn
