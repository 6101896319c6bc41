// ProfileShop ("shop_data"): skins owned and worn, lists indexed by the skin index.
// Ownership is ListSkinUnlocked; ListShopData holds one name-keyed record per skin that only
// a design-time command marks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/data/DataUtility.h"

namespace vorn {

struct ShopData {
    std::string NameSkin;  // empty until named
    bool isUnlocked = false;

    template <class V>
    static void Fields(V& v) {
        v("NameSkin", &ShopData::NameSkin)("isUnlocked", &ShopData::isUnlocked);
    }
};

struct ProfileShop {
    int SkinCurrent = 0;                                // the skin the player wears
    std::vector<bool> ListSkinUnlocked{true};           // per skin: owned; skin 0 from the start
    std::vector<std::optional<ShopData>> ListShopData;  // per skin; null entries are mended by fitting

    template <class V>
    static void Fields(V& v) {
        v("SkinCurrent", &ProfileShop::SkinCurrent)("ListSkinUnlocked", &ProfileShop::ListSkinUnlocked)(
            "ListShopData", &ProfileShop::ListShopData);
    }

    void SetUnlockSkin(int idSkin);

    // A worn skin the catalogue no longer has becomes skin 0; ListSkinUnlocked gets exactly one
    // entry per skin (new skins not owned); ListShopData at least one non-null entry per skin
    // and is never shortened.
    void FitToSkins(int skins);
};

class UtilityShop : public DataUtility<ProfileShop> {
public:
    using DataUtility::DataUtility;
};

}  // namespace vorn
