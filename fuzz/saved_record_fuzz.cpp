// Saved records as the settings store hands them back: the player profile and the shop
// profile read over their defaults, then written again.
#include "framework/data/JsonRecord.h"
#include "framework/data/PlayerProfile.h"
#include "fuzz/FuzzSupport.h"
#include "game/flow/ProfileShop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    fuzz::Quiet();
    const std::string_view text = fuzz::Text(data, size);
    PlayerProfile player;
    if (JsonRecord::Read(text, player, "fuzz").parsed) (void)JsonRecord::Write(player);
    ProfileShop shop;
    if (JsonRecord::Read(text, shop, "fuzz").parsed) (void)JsonRecord::Write(shop);
    return 0;
}
