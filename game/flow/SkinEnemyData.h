// SkinEnemyData: an enemy skin (folder "SkinEnemyData"); loaded, not used by the game code.
#pragma once

#include <vector>

#include "engine/core/Asset.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace vorn {

class SkinEnemyData final : public Asset {
public:
    std::string NameSkin;
    Ref<Mesh> MeshSkin;
    std::vector<Ref<Material>> ListMaterSkin;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
