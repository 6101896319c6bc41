"""Panel templates of the shop's screens (called by make_shop_content.py): ShopPanel,
TakeMePanel and LuckyWheelPanel, laid out on the 1920x1080 reference canvas."""
import json
import math
import os

NAVY = [0.137, 0.192, 0.322, 0.92]
NAVY_LIGHT = [0.18, 0.255, 0.44, 1]
NAVY_DEEP = [0.086, 0.122, 0.224, 1]
GREEN = [0.235, 0.769, 0.42, 1]
PURPLE = [0.557, 0.361, 0.969, 1]
GREY = [0.604, 0.639, 0.698, 1]
GOLD = [0.949, 0.698, 0.2, 1]
RED = [0.91, 0.282, 0.231, 1]
BLUE = [0.227, 0.482, 0.835, 1]
CYAN = [0.208, 0.816, 0.91, 1]
WHITE = [1, 1, 1, 1]
SOFT = [0.85, 0.9, 1, 1]
DIM = [0.05, 0.07, 0.12, 0.6]
# The full screens (shop, wheel) hide the play under them more.
DIM_DEEP = [0.05, 0.07, 0.12, 0.78]
OPAQUE = [0.137, 0.192, 0.322, 0.97]


def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def full():
    return rect((0, 0), (0, 0), (0, 0), (1, 1))


def image(color, sprite="Sprites/Rounded", raycast=True, **kw):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = {"resource": sprite}
    if not raycast:
        c["raycastTarget"] = False
    c.update(kw)
    return c


def text(t, size, color=WHITE, align="MiddleCenter", **kw):
    c = {"type": "Text", "text": t, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False}
    c.update(kw)
    return c


def node(name, comps, children=None, **kw):
    n = {"name": name, "components": comps}
    if children:
        n["children"] = children
    n.update(kw)
    return n


def label(name, t, size, pos=(0, 0), box=(400, 80), color=WHITE, align="MiddleCenter", **kw):
    return node(name, [rect(pos, box), text(t, size, color, align, **kw)])


def key_hint(t, y=20):
    return node("Key", [rect((0, y), (0, 30), (0, 0), (1, 0)), text(t, 22, [1, 1, 1, 0.75])])


def ad_badge(x=56, color=PURPLE):
    return node("AdBadge", [rect((x, 6), (64, 44), (0, 0.5), (0, 0.5)), image([1, 1, 1, 0.95], raycast=False)],
                [node("Text", [full(), text("<b>AD</b>", 24, color)])])


def button(name, path, pos, size, color, caption, keys=None, hint=None, extra=None, caption_size=44, caption_x=0):
    comps = [rect(pos, size), image(color), {"type": "Button", "targetGraphic": path}]
    if keys:
        comps.append({"type": "KeyboardTouch", "keys": keys})
    kids = [node("Label", [rect((caption_x, 8 if hint else 0), (-40, -30 if hint else 0), (0, 0), (1, 1)),
                           text("<b>" + caption + "</b>", caption_size)])]
    if hint:
        kids.append(key_hint(hint))
    kids += extra or []
    return node(name, comps, kids)


def camera_stage(name, panel, stand_path, cam_pos, fov, texture, spot, display, tilt):
    """A far-off stand for a skin model with its own camera on the preview layer."""
    return node(name, [{"type": "SkinPreview3D", "parentSkin": panel + "/" + name + "/Stand",
                        "previewCamera": panel + "/" + name + "/Camera", "display": display,
                        "textureSize": texture, "stagePosition": spot}],
                [node("Stand", [], position=[0, 0, 0]),
                 node("Pedestal", [{"type": "MeshFilter", "primitive": "Cylinder"},
                                   {"type": "MeshRenderer", "color": [0.27, 0.36, 0.58, 1]}],
                      position=[0, -0.03, 0], scale=[1.5, 0.03, 1.5], layer="SkinPreview3D"),
                 node("Camera", [{"type": "Camera", "fieldOfView": fov, "clearFlags": "SolidColor",
                                  "backgroundColor": [0, 0, 0, 0], "depth": -10, "nearClipPlane": 0.1,
                                  "farClipPlane": 50, "cullingMask": "SkinPreview3D"}],
                      position=cam_pos, rotation=[tilt, 180, 0])],
                # The front of the model faces the sun of the courses and the menu.
                rotation=[0, 180, 0])


def preview_area(name, pos, size, panel_path):
    return node(name, [rect(pos, size), image(NAVY_LIGHT, raycast=False)],
                [node("Glow", [rect((0, 40), (size[0] * 0.8, size[1] * 0.9)),
                               image([0.55, 0.7, 1, 0.16], "Sprites/Circle", raycast=False)]),
                 node("Preview", [rect((0, 0), (0, 0), (0, 0), (1, 1)),
                                  {"type": "RawImage", "color": WHITE, "raycastTarget": False}])])


def panel_root(name, comp, children):
    # Authored inactive: the panel's creation hooks run at its first show.
    return {"gameObject": node(name, [full(), {"type": "CanvasGroup"}, comp], children, active=False)}


# ------------------------------------------------------------------------------------------ shop
def shop():
    P = "ShopPanel"
    W = P + "/Window"
    card_w, card_h = 236, 272
    card = node("CardTemplate", [
        rect((0, 0), (card_w, card_h)),
        image(WHITE, "Sprites/CardNormal"),
        # The selected card cannot be pressed again but keeps its colours.
        {"type": "Button", "targetGraphic": W + "/CardTemplate", "disabledColor": [1, 1, 1, 1]},
        {"type": "LayoutElement", "preferredWidth": card_w, "preferredHeight": card_h},
        {"type": "SkinShop", "bgSkin": W + "/CardTemplate", "imageSkin": W + "/CardTemplate/Picture",
         "bgSelectedOutline": W + "/CardTemplate/Worn", "spriteSelected": {"resource": "Sprites/CardSelected"},
         "spriteNotSelected": {"resource": "Sprites/CardNormal"}, "btnSelectSkin": W + "/CardTemplate",
         "priceTag": W + "/CardTemplate/Price", "txtPrice": W + "/CardTemplate/Price/Value",
         "ownedTag": W + "/CardTemplate/Owned"}],
        [node("Picture", [rect((0, 18), (144, 180)), image(WHITE, "Sprites/Skins/Skin0", raycast=False)]),
         node("Worn", [rect((0, -104), (190, 46)), image(GREEN, raycast=False)],
              [node("Text", [full(), text("<b>WORN</b>", 26)])]),
         node("Owned", [rect((0, -104), (190, 46)), image([0.29, 0.36, 0.52, 1], raycast=False)],
              [node("Text", [full(), text("<b>OWNED</b>", 26, [0.8, 0.95, 0.85, 1])])]),
         node("Price", [rect((0, -104), (190, 46)), image(NAVY_DEEP, raycast=False)],
              [node("Coin", [rect((-62, 0), (36, 36)), image(WHITE, "Sprites/Icons/Coin", raycast=False)]),
               node("Value", [rect((16, 0), (120, 46)), text("<b>500</b>", 28, GOLD)])])],
        active=False)
    row = node("Row", [rect((0, -330), (1720, 300)), image([0.09, 0.13, 0.24, 0.6], raycast=True),
                       {"type": "ScrollRect", "content": W + "/Row/Content", "horizontal": True, "vertical": False,
                        "movementType": "Elastic"},
                       {"type": "RectMask2D"}],
               [node("Content", [rect((0, 0), (0, 0), (0, 0), (0, 1), (0, 0.5)),
                                 {"type": "HorizontalLayoutGroup", "padding": {"left": 24, "right": 24, "top": 14, "bottom": 14},
                                  "spacing": 22, "childAlignment": "MiddleLeft", "childControlWidth": False,
                                  "childControlHeight": False, "childForceExpandWidth": False, "childForceExpandHeight": False},
                                 {"type": "ContentSizeFitter", "horizontalFit": "PreferredSize"}])])
    x = 450
    actions = [
        button("ClaimCoin", W + "/Actions/ClaimCoin", (0, 0), (560, 140), GOLD, "BUY", ["Return"], "[Enter]",
               [node("Coin", [rect((-150, 8), (72, 72)), image(WHITE, "Sprites/Icons/Coin", raycast=False)]),
                node("Price", [rect((60, 8), (300, 90)), text("<b>500</b>", 56)])], caption_size=1),
        button("ClaimAds", W + "/Actions/ClaimAds", (0, 0), (560, 140), PURPLE, "FREE", ["Return"], "[Enter]",
               [ad_badge(64)], caption_size=56, caption_x=24),
        button("Equip", W + "/Actions/Equip", (0, 0), (560, 140), GREEN, "EQUIP", ["Return"], "[Enter]", caption_size=56),
        node("Equipped", [rect((0, 0), (560, 140)), image([0.29, 0.36, 0.52, 1]), {"type": "Button", "targetGraphic": W + "/Actions/Equipped"}],
             [node("Label", [full(), text("<b>EQUIPPED</b>", 52, [0.8, 0.95, 0.85, 1])])]),
    ]
    # The BUY caption sits in the price row: hide the generic label.
    actions[0]["children"][0]["components"][1]["text"] = ""
    window = node("Window", [rect((0, 0), (1800, 1000)), image(OPAQUE)], [
        label("Title", "<b>SHOP</b>", 72, (-560, 420), (600, 100), align="MiddleLeft"),
        node("Coins", [rect((470, 420), (300, 92)), image(NAVY_DEEP, raycast=False)],
             [node("Icon", [rect((-100, 0), (64, 64)), image(WHITE, "Sprites/Icons/Coin", raycast=False)]),
              node("Value", [rect((30, 0), (190, 80)), text("<b>0</b>", 48, GOLD, "MiddleLeft")])]),
        button("Back", W + "/Back", (740, 420), (220, 104), GREY, "BACK", ["Escape"], "[Esc]", caption_size=40),
        preview_area("PreviewArea", (-430, 105), (800, 530), P),
        label("Name", "<b>Classic</b>", 72, (x, 250), (800, 110)),
        label("Hint", "Pick a skin below, then buy it or wear it.", 32, (x, 165), (800, 60), SOFT),
        node("Actions", [rect((x, 10), (560, 140))], actions),
        label("Keys", "[Left] [Right] choose a skin     [Enter] buy or wear     [Esc] back", 24, (x, -110), (900, 40),
              [0.75, 0.8, 0.9, 1]),
        row,
        card,
    ])
    comp = {"type": "ShopPanel", "btnEquip": W + "/Actions/Equip", "btnEquipped": W + "/Actions/Equipped",
            "btnClaimAds": W + "/Actions/ClaimAds", "btnClaimCoin": W + "/Actions/ClaimCoin",
            "txtCharacter": W + "/Name", "txtCoinSkin": W + "/Actions/ClaimCoin/Price",
            "skinPreview3D": W + "/PreviewArea", "cameraCharacter": P + "/Stage/Camera", "skinPreview": P + "/Stage",
            "btnBack": W + "/Back", "scrollRect": W + "/Row", "skinShopTemplate": W + "/CardTemplate",
            "content": W + "/Row/Content", "textCoin": W + "/Coins/Value", "txtHint": W + "/Hint"}
    stage = camera_stage("Stage", P, None, [0, 1.2, 3.6], 40, [800, 530], [0, -2000, 0], W + "/PreviewArea/Preview", 3)
    return panel_root(P, comp, [node("Dim", [full(), image(DIM_DEEP, None)]), window, stage])


# ------------------------------------------------------------------------------------- take me
def take_me():
    P = "TakeMePanel"
    W = P + "/Window"
    window = node("Window", [rect((0, 0), (1100, 820)), image(NAVY)], [
        label("Title", "<b>NEW SKIN!</b>", 72, (0, 330), (1000, 100)),
        label("Name", "<b>Classic</b>", 44, (0, 255), (1000, 64), GOLD),
        preview_area("PreviewArea", (0, 20), (600, 400), P),
        label("Body", "Wear it right now for the rest of the run.", 32, (0, -212), (1000, 50), SOFT),
        button("TakeNow", W + "/TakeNow", (-250, -322), (440, 124), PURPLE, "TAKE IT", ["Return"], "[Enter]",
               [ad_badge(56)], caption_x=18),
        button("Later", W + "/Later", (250, -322), (440, 124), GREY, "LATER", ["Escape"], "[Esc]"),
    ])
    comp = {"type": "TakeMePanel", "SkinPreview3D": P + "/Stage", "cameraView3D": P + "/Stage/Camera",
            "btnLater": W + "/Later", "btnTakeNow": W + "/TakeNow", "txtNameSkin": W + "/Name"}
    stage = camera_stage("Stage", P, None, [0, 1.3, 3.2], 46, [600, 400], [60, -2000, 0], W + "/PreviewArea/Preview", 7)
    return panel_root(P, comp, [node("Dim", [full(), image(DIM, None)]), window, stage])


# ------------------------------------------------------------------------------------- wheel
def wheel():
    P = "LuckyWheelPanel"
    W = P + "/Window"
    WH = W + "/WheelArea/Wheel"
    d = 740
    slot = node("GiftTemplate", [rect((0, 0), (d, d)), {"type": "LuckyWheelGift", "imgIconGift": WH + "/GiftTemplate/Icon",
                                                         "txtNameValueGift": WH + "/GiftTemplate/Label",
                                                         "wedge": WH + "/GiftTemplate/Wedge"}],
                [node("Wedge", [rect((0, 0), (d - 8, d - 8)), image(GREEN, "Sprites/Circle", raycast=False, imageType="Filled",
                                                                  fillMethod="Radial360", fillOrigin=2)]),
                 node("Icon", [rect((0, 262), (80, 80)), image(WHITE, "Sprites/Icons/Coin", raycast=False)],
                      rotation=[0, 0, 45]),
                 node("Label", [rect((0, 178), (150, 56)), text("<b>x100</b>", 38, WHITE)],
                      rotation=[0, 0, 45])],
                active=False)
    bulbs = []
    for i in range(16):
        a = i * math.pi * 2 / 16
        bulbs.append(node("Bulb%d" % i, [rect((round(392 * math.sin(a), 1), round(392 * math.cos(a), 1)), (22, 22)),
                                        image([1, 0.97, 0.8, 1] if i % 2 == 0 else [1, 0.85, 0.45, 1], "Sprites/Circle", raycast=False)]))
    area = node("WheelArea", [rect((-350, -30), (820, 820))], [
        node("Shadow", [rect((10, -14), (820, 820)), image([0, 0, 0, 0.35], "Sprites/Circle", raycast=False)]),
        node("Rim", [rect((0, 0), (820, 820)), image([0.78, 0.52, 0.1, 1], "Sprites/Circle", raycast=False)]),
        node("RimInner", [rect((0, 0), (790, 790)), image(GOLD, "Sprites/Circle", raycast=False)]),
        *bulbs,
        node("Wheel", [rect((0, 0), (d, d)), image(NAVY_DEEP, "Sprites/Circle", raycast=False)],
             [node("Gifts", [rect((0, 0), (d, d))]), slot]),
        node("Hub", [rect((0, 0), (150, 150)), image([0.78, 0.52, 0.1, 1], "Sprites/Circle", raycast=False)],
             [node("Inner", [rect((0, 0), (120, 120)), image(GOLD, "Sprites/Circle", raycast=False)]),
              node("Dot", [rect((0, 0), (44, 44)), image(WHITE, "Sprites/Circle", raycast=False)])]),
        node("PointerBack", [rect((0, 372), (104, 124)), image(NAVY_DEEP, "Sprites/Triangle", raycast=False)]),
        node("Pointer", [rect((0, 378), (80, 100)), image(RED, "Sprites/Triangle", raycast=False)]),
    ])
    reward = node("Reward", [rect((0, 0), (500, 300)), image(NAVY_LIGHT, raycast=False)], [
        label("YouWon", "<b>YOU WON</b>", 36, (0, 112), (460, 56), SOFT),
        node("Icon", [rect((-110, -30), (80, 80)), image(WHITE, "Sprites/Icons/Coin", raycast=False)]),
        label("Value", "<b>x100</b>", 72, (100, -30), (260, 110), GOLD),
    ], active=False)
    right = node("Side", [rect((470, 0), (560, 1000))], [
        label("Title", "<b>LUCKY WHEEL</b>", 64, (0, 400), (560, 90)),
        label("Sub", "Spin and win a gift!", 32, (0, 325), (560, 50), SOFT),
        node("RewardSpot", [rect((0, 90), (500, 300))], [
            node("Waiting", [rect((0, 0), (500, 300)), image([0.18, 0.255, 0.44, 0.45], raycast=False)],
                 [label("Text", "Your gift shows here", 32, (0, 0), (460, 60), [0.75, 0.8, 0.9, 1])]),
            reward]),
        button("Spin", W + "/Side/Spin", (0, -160), (460, 140), GREEN, "SPIN", ["Return"], "[Enter]", caption_size=60),
        button("Close", W + "/Side/Close", (0, -340), (460, 112), GREY, "CLOSE", ["Escape"], "[Esc]"),
    ])
    window = node("Window", [rect((0, 0), (1640, 1000)), image(OPAQUE)], [area, right])
    gifts = [("Coin", 100, "Coin", 24), ("Shield", 1, "Shield", 10), ("Coin", 50, "Coin", 26), ("Jetpack", 1, "Jetpack", 8),
             ("Coin", 200, "Coin", 14), ("DoubleSpeed", 1, "DoubleSpeed", 10), ("Coin", 500, "Coin", 4), ("Skin", 1, "Skin", 4)]
    comp = {"type": "LuckyWheelPanel", "btnSpin": W + "/Side/Spin", "btnClose": W + "/Side/Close",
            "giftTemplate": WH + "/GiftTemplate", "currentReward": W + "/Side/RewardSpot/Reward",
            "imgIconCurrentReward": W + "/Side/RewardSpot/Reward/Icon", "txtValueReward": W + "/Side/RewardSpot/Reward/Value",
            "parentGifts": WH + "/Gifts", "wheel": WH,
            # Fast start, long slow stop: 1 - (1 - t)^3.
            "animCurve": [[0, 0, 3, 3], [1, 1, 0, 0]],
            "lstWheelGift": [{"NameGift": n, "ValueGift": v, "IconGift": {"resource": "Sprites/Icons/" + i}, "percentageGift": p}
                             for n, v, i, p in gifts],
            "numberOfGifts": 8, "timeRotate": 4.5, "numberCircleRotate": 5,
            "slotColors": [GREEN, PURPLE, BLUE, RED, [0.16, 0.65, 0.36, 1], [0.45, 0.28, 0.85, 1], [0.18, 0.4, 0.72, 1], [0.8, 0.22, 0.2, 1]]}
    return panel_root(P, comp, [node("Dim", [full(), image(DIM_DEEP, None)]), window])


def sprites(root):
    out = os.path.join(root, "Sprites")
    for name, data in {
        "CardNormal": {"shape": "roundedRect", "size": [96, 96], "tint": [0.2, 0.275, 0.46, 1]},
        "CardSelected": {"shape": "roundedRect", "size": [96, 96], "tint": [0.36, 0.52, 0.9, 1]},
        "Triangle": {"shape": "triangle", "size": [64, 64]},
    }.items():
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump({"asset": "Sprite", "data": data}, f)
            f.write("\n")


def main(root):
    sprites(root)
    for name, make in (("ShopPanel", shop), ("TakeMePanel", take_me), ("LuckyWheelPanel", wheel)):
        with open(os.path.join(root, "Panels", name + ".json"), "w") as f:
            json.dump(make(), f, indent=1)
            f.write("\n")
