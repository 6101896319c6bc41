#include "game/flow/ProfileShop.h"

#include <algorithm>

#include "game/flow/ProfileRules.h"

namespace vorn {

void ProfileShop::SetUnlockSkin(int idSkin) {
    if (!profile::InRange(ListSkinUnlocked, idSkin))
        return profile::OutOfRange("ProfileShop", "skin", idSkin, ListSkinUnlocked.size());
    ListSkinUnlocked[idSkin] = true;
}

void ProfileShop::FitToSkins(int skins) {
    skins = std::max(skins, 0);
    const auto n = static_cast<size_t>(skins);
    // A negative index from a damaged save would be as unusable as one past the end.
    if (SkinCurrent >= skins || SkinCurrent < 0) SkinCurrent = 0;
    if (ListSkinUnlocked.size() < n) ListSkinUnlocked.resize(n, false);
    if (ListShopData.size() < n) ListShopData.resize(n);
    for (size_t i = 0; i < n; ++i)
        if (!ListShopData[i]) ListShopData[i] = ShopData{};
    ListSkinUnlocked.resize(n);
}

}  // namespace vorn
