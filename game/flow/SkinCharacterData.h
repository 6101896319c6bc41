// SkinCharacterData: one character skin (folder "SkinCharacterData"); its place in the loaded
// list is the skin index (skin 0 is owned from the start).
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/math/Geometry.h"
#include "engine/ui/Sprite.h"

namespace vorn {

class SkinCharacterData final : public Asset {
public:
    std::string NameSkin;
    Ref<vorn::RenderTexture> RenderTexture;  // preview target (not used by the game code)
    Ref<GameObject> SkinBaseCharacter;
    Ref<GameObject> SkinBaseBot;
    Ref<GameObject> SkinTakeMe;
    Ref<Sprite> SpriteSkin;
    Vector3 PosCameraTakeMe;
    Vector3 PosCameraShop;
    int CostSkin = 0;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
