// The shop pressed through the pointer routing and the keys: which action each skin shows,
// buying at exactly the price, the free skin behind a rewarded advertisement, Back through the
// interstitial, the row rebuilt on every show, and the 3D preview on its own layer.
#include "game/ui/ShopPanel.h"

#include "engine/core/Layers.h"
#include "engine/render/Renderer.h"
#include "game/ui/LuckyWheelPanel.h"
#include "game/ui/MenuPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/ShopFixture.h"

namespace vorn {
namespace {

// Opens the shop over running play, selects skins by tapping their cards or by keys, and presses
// the action button that the selected skin offers. Results are read from three places that must
// agree: the shop profile and coins, the cards and buttons on screen, and the model the player
// wears. Skin ids index the cards, the catalogue and the unlocked list alike. Tests set coins and
// unlocked skins before opening the shop, since the panel works out its buttons from them. Where a
// test changes a catalogue price, it puts the old one back at its end.
class ShopPanelTest : public test::ShopTest {
protected:
    ShopPanel* Open() {
        auto* shop = UIManager::ShowPanel<ShopPanel>(0);
        Frames(2);
        return shop;
    }
    // Throws for an id without a card, so a missing card ends the test instead of reading past the
    // list.
    static SkinShop* Card(ShopPanel* shop, int id) { return shop->ListSkin.at(id).get(); }
    // Looks for a child of the player's skin parent whose name starts with "Player" and the id, so
    // extra text after the number is allowed. A model already marked for destruction is passed
    // over, because the old skin may still hang there when the new one is put on.
    static bool Wears(int id) {
        const Transform* parent = Controller()->parentSkin.get();
        const std::string want = "Player" + std::to_string(id);
        for (Transform* c : parent->children())
            if (!c->gameObject()->IsDestroyRequested() && c->gameObject()->name().rfind(want, 0) == 0) return true;
        return false;
    }
    // The four action buttons as one value, so a single comparison checks both the button that
    // should show and the three that should not.
    struct Visible {
        bool ads, coin, equip, equipped;
        friend bool operator==(const Visible&, const Visible&) = default;
    };
    // Counts a button only if its parents are active too; with the shop hidden all four are false.
    static Visible Actions(ShopPanel* s) {
        return {Shown(s->btnClaimAds.get()), Shown(s->btnClaimCoin.get()), Shown(s->btnEquip.get()), Shown(s->btnEquipped.get())};
    }
};

TEST_F(ShopPanelTest, EachSkinShowsOnlyTheActionItsStateAllows) {
    // Skin 3 made free for this test: a free skin is claimed with an advertisement.
    const int cost3 = Skins()[3]->CostSkin;
    Skins()[3]->CostSkin = 0;
    Shop().ListSkinUnlocked[2] = true;
    Coins() = 100;
    auto* shop = Open();
    ASSERT_EQ(shop->ListSkin.size(), Skins().size());
    EXPECT_EQ(Game()->GameState, GameState::Pause);
    const struct {
        int id;
        Visible shows;
    } cases[] = {
        {0, {false, false, false, true}},  // owned and worn: the marker only
        {1, {false, true, false, false}},  // priced and locked: buy only
        {2, {false, false, true, false}},  // owned, not worn: equip only
        {3, {true, false, false, false}},  // free and locked: the advertisement only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The selected card's button is off, so the skin chosen on opening is checked without a
        // tap.
        if (c.id != shop->numberSelectedSkin) Tap(Card(shop, c.id));
        EXPECT_EQ(shop->numberSelectedSkin, c.id);
        EXPECT_EQ(Actions(shop), c.shows);
        EXPECT_FALSE(Card(shop, c.id)->btnSelectSkin->interactable) << "the selected card cannot be pressed again";
        EXPECT_EQ(Card(shop, c.id)->bgSkin->sprite.get(), Card(shop, c.id)->spriteSelected.get());
    }
    Tap(Card(shop, 1));
    EXPECT_EQ(shop->txtCoinSkin->text, std::to_string(Skins()[1]->CostSkin));
    EXPECT_FALSE(shop->btnClaimCoin->interactable) << "100 coins do not reach the price";
    // With a price of 500 and 100 coins, the hint asks for 400 more.
    EXPECT_EQ(shop->txtHint->text, "You need " + std::to_string(Skins()[1]->CostSkin - 100) + " more coins.");
    EXPECT_EQ(shop->txtCharacter->text, "Ninja Red");
    EXPECT_TRUE(Card(shop, 0)->bgSelectedOutline->activeSelf()) << "the worn skin's card carries the outline";
    EXPECT_FALSE(Card(shop, 1)->bgSelectedOutline->activeSelf());
    // Each card carries exactly one mark. Skin 0 is owned as well as worn, yet shows only the
    // outline, not the owned tag.
    const struct {
        int id;
        bool worn, owned, price;
    } tags[] = {{0, true, false, false}, {1, false, false, true}, {2, false, true, false}};
    for (const auto& t : tags) {
        SCOPED_TRACE(t.id);
        EXPECT_EQ(Card(shop, t.id)->bgSelectedOutline->activeSelf(), t.worn);
        EXPECT_EQ(Card(shop, t.id)->ownedTag->activeSelf(), t.owned);
        EXPECT_EQ(Card(shop, t.id)->priceTag->activeSelf(), t.price);
    }
    Skins()[3]->CostSkin = cost3;
}

TEST_F(ShopPanelTest, BuyingASkinCostingExactlyTheCoinsLeavesNoneAndWearsItAtOnce) {
    const int price = Skins()[1]->CostSkin;
    // One coin below the price and then the price itself, so both sides of the limit are checked.
    Coins() = price - 1;
    auto* shop = Open();
    Tap(Card(shop, 1));
    Tap(shop->btnClaimCoin.get());
    EXPECT_EQ(Coins(), price - 1) << "one coin short buys nothing";
    EXPECT_FALSE(Shop().ListSkinUnlocked[1]);
    // Closed before the coins change, so that the next opening works from the new amount.
    shop->OnHide();

    Coins() = price;
    shop = Open();
    Tap(Card(shop, 1));
    ASSERT_TRUE(shop->btnClaimCoin->interactable);
    Tap(shop->btnClaimCoin.get());
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(Shop().ListSkinUnlocked[1]);
    EXPECT_EQ(Shop().SkinCurrent, 1);
    EXPECT_EQ(Actions(shop), (Visible{false, false, false, true}));
    EXPECT_TRUE(Card(shop, 1)->bgSelectedOutline->activeSelf());
    EXPECT_FALSE(Card(shop, 1)->priceTag->activeSelf());
    EXPECT_TRUE(Logged("shop_claim_coin"));
    // Gives the player's model time to be swapped before it is looked for.
    Frames(2);
    EXPECT_TRUE(Wears(1));
    // Long enough for the coin labels to finish counting down to the new amount.
    Seconds(0.6);
    EXPECT_EQ(shop->textCoin->text, "0");
    EXPECT_EQ(Hud()->textCoin->text, "0") << "the HUD's counter follows";
}

TEST_F(ShopPanelTest, AFreeSkinUnlocksOnlyOnAGrantedReward) {
    const int cost4 = Skins()[4]->CostSkin;
    Skins()[4]->CostSkin = 0;
    auto* shop = Open();
    Tap(Card(shop, 4));
    // The order matters, because the granted reward hides the button that the other cases press.
    // An advertisement that is not loaded never calls back, and one that is loaded without a
    // reward calls back with false; neither may unlock the skin.
    const struct {
        bool loaded, reward, unlocks;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loaded << c.reward);
        ads_->loaded = c.loaded;
        ads_->reward = c.reward;
        ads_->rewarded.clear();
        Tap(shop->btnClaimAds.get());
        ASSERT_EQ(ads_->rewarded.size(), 1u);
        EXPECT_EQ(ads_->rewarded[0], "shop_btn_claim");
        EXPECT_EQ(Shop().ListSkinUnlocked[4], c.unlocks);
        EXPECT_EQ(Shown(shop->btnClaimAds.get()), !c.unlocks);
    }
    EXPECT_EQ(Shop().SkinCurrent, 4);
    EXPECT_TRUE(Logged("shop_claim_reward"));
    EXPECT_TRUE(ads_->interstitials.empty());
    Skins()[4]->CostSkin = cost4;
}

TEST_F(ShopPanelTest, EquipWearsAnOwnedSkinAndTheCardsFollow) {
    Shop().ListSkinUnlocked[2] = true;
    auto* shop = Open();
    Tap(Card(shop, 2));
    Tap(shop->btnEquip.get());
    EXPECT_EQ(Shop().SkinCurrent, 2);
    EXPECT_EQ(Actions(shop), (Visible{false, false, false, true}));
    EXPECT_TRUE(Card(shop, 2)->bgSelectedOutline->activeSelf());
    // The outline has to leave the old card as well as appear on the new one, since only one skin
    // is worn.
    EXPECT_FALSE(Card(shop, 0)->bgSelectedOutline->activeSelf());
    Frames(2);
    EXPECT_TRUE(Wears(2));
}

TEST_F(ShopPanelTest, ReopeningReselectsTheWornSkinReusesTheCardsAndScrollsBack) {
    auto* shop = Open();
    // Copies the references, not the cards, so the later comparison tells the same objects from
    // lookalikes built anew.
    const std::vector<Ref<SkinShop>> first = shop->ListSkin;
    Tap(Card(shop, 3));
    // Moved to the far end first, so that finding 0 after reopening proves a reset.
    shop->scrollRect->SetHorizontalNormalizedPosition(1);
    Press(KeyCode::Escape);
    EXPECT_FALSE(Shown(shop));
    shop = Open();
    EXPECT_EQ(shop->numberSelectedSkin, 0);
    EXPECT_EQ(shop->ListSkin, first) << "the same cards, in the same order";
    EXPECT_FLOAT_EQ(shop->scrollRect->horizontalNormalizedPosition(), 0);
    EXPECT_FALSE(Card(shop, 0)->btnSelectSkin->interactable);
    EXPECT_TRUE(Card(shop, 3)->btnSelectSkin->interactable);
    // Counts the cards really placed in the row: a second set left beside the first would not show
    // in ListSkin but would double this number.
    int cards = 0;
    for (Transform* c : shop->content->transform()->children()) cards += c->gameObject()->GetComponent<SkinShop>() ? 1 : 0;
    EXPECT_EQ(cards, static_cast<int>(Skins().size()));
}

TEST_F(ShopPanelTest, BackWaitsForTheInterstitialThenPlayGoesOn) {
    auto* shop = Open();
    // Turned on after opening, so only the Back button meets the interstitial.
    ads_->showInterstitial = true;
    Tap(shop->btnBack.get());
    ASSERT_EQ(ads_->interstitials.size(), 1u);
    EXPECT_EQ(ads_->interstitials[0], "shop_btn_back");
    EXPECT_TRUE(Shown(shop));
    // Play must stay paused while the advertisement is up, and resume only when its callback runs.
    EXPECT_EQ(Game()->GameState, GameState::Pause);
    ads_->CloseInterstitial();
    Frames(1);
    EXPECT_FALSE(Shown(shop));
    EXPECT_EQ(Game()->GameState, GameState::Playing);
}

TEST_F(ShopPanelTest, KeysPressTheShopNotTheHudItCovers) {
    auto* shop = Open();
    Tap(Card(shop, 2));
    // The player's place before the keys, to show that none of them moved the player behind the
    // shop.
    const Vector3 before = Pos();
    // A tap of a stick key would land the joystick's virtual finger on the card over it.
    for (KeyCode k : {KeyCode::D, KeyCode::W, KeyCode::A}) Press(k);
    EXPECT_EQ(shop->numberSelectedSkin, 2) << "the stick's key touch does not land on a card";
    Press(KeyCode::Escape);
    EXPECT_FALSE(Shown(shop));
    // The settings panel may not exist yet, so null counts as not shown.
    const SettingsPanel* settings = UIManager::Panel<SettingsPanel>();
    EXPECT_FALSE(settings && Shown(settings)) << "Escape closed the shop only, not also the HUD's settings";
    EXPECT_LT((Pos() - before).magnitude(), 0.05f);
}

TEST_F(ShopPanelTest, ArrowsChooseTheSkinAndEnterBuysIt) {
    // Enough for the price, so that Return is able to buy.
    Coins() = 10000;
    auto* shop = Open();
    Press(KeyCode::RightArrow);
    EXPECT_EQ(shop->numberSelectedSkin, 1);
    Press(KeyCode::LeftArrow);
    // From 1 the first press goes to 0 and this one to the last skin. The two Tabs below then go
    // from the last to 0 and on to 1.
    Press(KeyCode::LeftArrow);
    EXPECT_EQ(shop->numberSelectedSkin, static_cast<int>(Skins().size()) - 1) << "the selection wraps round";
    Press(KeyCode::Tab);
    Press(KeyCode::Tab);
    EXPECT_EQ(shop->numberSelectedSkin, 1);
    Press(KeyCode::Return);
    EXPECT_TRUE(Shop().ListSkinUnlocked[1]);
    EXPECT_EQ(Coins(), 10000 - Skins()[1]->CostSkin);
    // After the purchase the skin is worn, so a second Return must not charge the price again.
    Press(KeyCode::Return);
    EXPECT_EQ(Coins(), 10000 - Skins()[1]->CostSkin) << "Enter on the worn marker does nothing more";
}

TEST_F(ShopPanelTest, ThePreviewDrawsTheSelectedSkinOnItsOwnLayerIntoThePanelsPicture) {
    auto* shop = Open();
    Tap(Card(shop, 2));
    Frames(1);
    SkinPreview3D* preview = shop->skinPreview.get();
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->model(), nullptr);
    // Selecting another skin must remove the model before it, or both would be drawn in the same
    // picture.
    EXPECT_EQ(preview->parentSkin->childCount(), 1) << "the previous model is gone";
    const int layer = Layers::NameToLayer("SkinPreview3D");
    ASSERT_GE(layer, 0);
    // Only the root's children are moved to the preview layer, so they are what the preview camera
    // sees.
    for (Transform* part : preview->model()->transform()->children()) EXPECT_EQ(part->gameObject()->layer(), layer);
    EXPECT_NE(preview->model()->layer(), layer) << "the copy's root keeps its layer";
    vorn::Camera* cam = shop->cameraCharacter.get();
    ASSERT_NE(cam, nullptr);
    // Exactly one bit: layer 8, for example, would be 256. Any further bit would let parts of the
    // game into the picture.
    EXPECT_EQ(cam->cullingMask.value, 1 << layer);
    ASSERT_NE(cam->targetTexture(), nullptr);
    // The picture on the panel must be the very texture the camera draws into, or the preview
    // would not show the model.
    EXPECT_EQ(preview->display->texture.get(), cam->targetTexture());
    EXPECT_EQ(cam->transform()->localPosition(), Skins()[2]->PosCameraShop);
    ASSERT_NE(vorn::Camera::main(), nullptr);
    EXPECT_FALSE(LayerMask::Contains(vorn::Camera::main()->cullingMask, layer)) << "the main camera leaves the preview out";
    // Every preview model is drawn on the preview layer: a nested model would lose its parts.
    for (int id = 0; id < static_cast<int>(Skins().size()); ++id) {
        SCOPED_TRACE(id);
        // Called directly, which goes through every skin without depending on cards that may be
        // scrolled out of reach.
        preview->SetCharacter(id);
        // Only direct children with a renderer are counted, the same level that the layer change
        // was checked on above.
        int drawn = 0;
        for (Transform* part : preview->model()->transform()->children())
            drawn += part->gameObject()->GetComponent<Renderer>() ? 1 : 0;
        EXPECT_GT(drawn, 5);
    }
}

TEST_F(ShopPanelTest, TheMenusButtonsOpenTheShopAndTheWheelAndABuyRefreshesTheMenusCoins) {
    auto* menu = UIManager::ShowPanel<MenuPanel>(0);
    ASSERT_NE(menu, nullptr);
    Frames(3);
    // The extra 100 is what must remain after the purchase, whatever the skin costs.
    Coins() = Skins()[1]->CostSkin + 100;
    menu->OnChangedTextCoin();
    // Lets the first count finish, so that the label read after the purchase comes from the
    // purchase.
    Seconds(0.6);
    Tap(menu->btnShop.get());
    auto* shop = UIManager::Panel<ShopPanel>();
    ASSERT_TRUE(Shown(shop));
    Frames(1);
    Tap(Card(shop, 1));
    Tap(shop->btnClaimCoin.get());
    Seconds(0.6);
    // The purchase is made in the shop, so the menu's label under it must be refreshed without the
    // menu being shown again.
    EXPECT_EQ(menu->textCoin->text, "100");
    Press(KeyCode::Escape);
    EXPECT_FALSE(Shown(shop));
    EXPECT_TRUE(Shown(menu));
    Tap(menu->btnLuckyWheel.get());
    auto* wheel = UIManager::Panel<LuckyWheelPanel>();
    ASSERT_TRUE(Shown(wheel));
    Frames(1);
    Press(KeyCode::Escape);
    EXPECT_FALSE(Shown(wheel));
    const SettingsPanel* settings = UIManager::Panel<SettingsPanel>();
    EXPECT_FALSE(settings && Shown(settings)) << "the menu's Escape waits while the wheel is on top";
}

}  // namespace
}  // namespace vorn
