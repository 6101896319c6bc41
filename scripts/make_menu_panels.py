#!/usr/bin/env python3
"""Writes the menu and settings panel templates and adds the leaderboard card, the boss bar and
the Escape key of the settings button to the HUD template (idempotent; standard library only).
   scripts/make_menu_panels.py"""
import json
import os

PANELS = os.path.join(os.path.dirname(__file__), "..", "content", "resources", "Panels")

NAVY = [0.137, 0.192, 0.322, 0.94]
NAVY_DEEP = [0.106, 0.145, 0.259, 1.0]
GREEN = [0.235, 0.769, 0.42, 1.0]
PURPLE = [0.557, 0.361, 0.969, 1.0]
GREY = [0.604, 0.639, 0.698, 1.0]
GOLD = [0.949, 0.698, 0.2, 1.0]
RED = [0.91, 0.282, 0.231, 1.0]
FOCUS = [0.949, 0.761, 0.188, 1.0]
WHITE = [1, 1, 1, 1]
SOFT = [0.85, 0.9, 1, 1]
CLEAR = [1, 1, 1, 0]


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=(0, 0), pos=(0, 0)):
    return rect(pos, (-inset[0], -inset[1]), (0, 0), (1, 1))


def node(name, r, comps=(), children=(), active=True):
    n = {"name": name, "components": [r] + list(comps)}
    if children:
        n["children"] = list(children)
    if not active:
        n["active"] = False
    return n


def image(color, sprite=None, ray=True):
    c = {"type": "Image", "color": list(color)}
    if sprite:
        c["sprite"] = {"resource": sprite}
    if not ray:
        c["raycastTarget"] = False
    return c


def text(t, size, color=WHITE, align="MiddleCenter", extra=None):
    c = {"type": "Text", "text": t, "fontSize": size, "color": list(color), "alignment": align, "raycastTarget": False}
    c.update(extra or {})
    return c


def icon(name, size, pos=(0, 0), color=WHITE, anchor=(0.5, 0.5)):
    return node("Icon", rect(pos, (size, size), anchor), [image(color, "Sprites/Icons/" + name, False)])


def label(name, t, size, pos, box, color=WHITE, align="MiddleCenter", anchor=(0.5, 0.5), extra=None):
    # Left- and right-aligned labels are placed by the edge they align to.
    pivot = (0, 0.5) if align.endswith("Left") else (1, 0.5) if align.endswith("Right") else (0.5, 0.5)
    return node(name, rect(pos, box, anchor, pivot=pivot), [text(t, size, color, align, extra)])


def shadow(size, pos=(0, -10), radius_sprite="Sprites/Rounded", alpha=0.35):
    return node("Shadow", rect((pos[0], pos[1]), (size[0] + 16, size[1] + 16)), [image([0, 0, 0, alpha], radius_sprite, False)])


# ---------------------------------------------------------------- menu
def menu_button(name, ic, caption, color, pos, keys=None):
    comps = [image(color, "Sprites/Rounded"), {"type": "Button"}]
    if keys:
        comps.append({"type": "KeyboardTouch", "keys": keys})
    return node(name, rect(pos, (150, 136), (1, 1)), comps, [
        icon(ic, 68, (0, 16)),
        label("Label", "<b>%s</b>" % caption, 24, (0, -44), (150, 34)),
    ])


def mode_card():
    p = "MenuPanel/Cards/Card/"
    return node("Card", rect((0, 0), (400, 580)), [
        image(WHITE, "Sprites/Rounded"),
        {"type": "Button"},
        {"type": "ChooseMode", "txtMode": p + "Name", "txtProgressCheckpoint": p + "Progress/Value",
         "txtOnline": p + "Online", "imageBGMode": "MenuPanel/Cards/Card", "imageMode": p + "Picture",
         "comingSoon": p + "ComingSoon", "bgPlayer": p + "Play"},
    ], [
        node("Picture", rect((0, -24), (352, 228), (0.5, 1), pivot=(0.5, 1)), [image(WHITE, None, False)]),
        label("Name", "<b>Mode</b>", 44, (0, 4), (380, 60)),
        node("Progress", rect((0, -54), (340, 48)), [image([0, 0, 0, 0.22], "Sprites/Rounded", False)], [
            label("Caption", "CHECKPOINTS", 24, (18, 0), (220, 40), SOFT, "MiddleLeft", (0, 0.5)),
            label("Value", "0/0", 34, (-18, 0), (120, 44), WHITE, "MiddleRight", (1, 0.5)),
        ]),
        node("Online", rect((0, -108), (340, 40)), [text("500 Online", 26, [0.6, 0.95, 0.7, 1])], [
            node("Dot", rect((-116, 0), (16, 16)), [image([0.235, 0.9, 0.45, 1], "Sprites/Circle", False)]),
        ]),
        node("Play", rect((0, 78), (320, 112), (0.5, 0)), [image(GREEN, "Sprites/Rounded", False)], [
            icon("Play", 52, (-66, 0)),
            label("Label", "<b>PLAY</b>", 44, (28, 0), (180, 60)),
        ]),
        node("ComingSoon", rect((0, 78), (340, 112), (0.5, 0)), [image(GREY, "Sprites/Rounded", False)], [
            label("Label", "<b>COMING SOON</b>", 34, (0, 0), (330, 60)),
        ], active=False),
    ])


def menu_panel():
    m = "MenuPanel/"
    return {"gameObject": node("MenuPanel", stretch(), [
        {"type": "CanvasGroup"},
        {"type": "MenuPanel", "btnSettings": m + "Settings", "btnShop": m + "Shop", "btnLuckyWheel": m + "LuckyWheel",
         "textCoin": m + "Coins/Value", "chooseModeTemplate": m + "Cards/Card", "content": m + "Cards",
         "keyFocus": "MenuPanel"},
        {"type": "KeyFocus", "items": [m + "LuckyWheel", m + "Shop", m + "Settings"], "highlight": m + "Focus"},
    ], [
        # Tray and cards follow the screen's width (4:3 too): the row is scaled to the cards' area.
        node("Tray", rect((0, -36), (-120, 640), (0, 0.5), (1, 0.5)), [image([0.106, 0.145, 0.259, 0.92], "Sprites/Rounded", False)]),
        node("Focus", rect((0, 0), (100, 100)), [image(FOCUS, "Sprites/Rounded", False)], active=False),
        node("TitlePlate", rect((48, -44), (640, 156), (0, 1), pivot=(0, 1)), [image(NAVY, "Sprites/Rounded", False)], [
            label("Title", "<b>VORN RUN</b>", 80, (40, 22), (600, 96), WHITE, "MiddleLeft", (0, 0.5)),
            label("Subtitle", "Pick a course and reach the end", 28, (44, -44), (600, 40), SOFT, "MiddleLeft", (0, 0.5)),
        ]),
        node("Coins", rect((-562, -120), (300, 96), (1, 1), pivot=(1, 0.5)), [image(NAVY, "Sprites/Rounded", False)], [
            node("Icon", rect((52, 0), (60, 60), (0, 0.5)), [image(GOLD, "Sprites/Circle", False)], [
                label("Mark", "<b>$</b>", 36, (0, 0), (60, 60), [0.137, 0.192, 0.322, 1]),
            ]),
            label("Value", "0", 44, (-28, 0), (190, 70), WHITE, "MiddleRight", (1, 0.5)),
        ]),
        menu_button("LuckyWheel", "Wheel", "SPIN", PURPLE, (-446, -120)),
        menu_button("Shop", "Cart", "SHOP", GOLD, (-279, -120)),
        menu_button("Settings", "Gear", "SETTINGS", NAVY, (-112, -120), ["Escape"]),
        node("Cards", rect((0, -36), (-160, 600), (0, 0.5), (1, 0.5)), [], [mode_card()]),
        node("Keys", rect((0, 64), (1180, 56), (0.5, 0)), [image([0.137, 0.192, 0.322, 0.8], "Sprites/Rounded", False)], [
            label("Label", "Click a card or press its number  \u2022  Tab / arrows + Return  \u2022  Esc: settings", 26,
                  (0, 0), (1160, 50), SOFT),
        ]),
    ])}


# ---------------------------------------------------------------- settings
def switch(name, ic, caption, x):
    s = "SettingsPanel/Card/PanelOnOff/" + name + "/Switch"
    return node(name, rect((x, 100), (290, 260)), [image(NAVY_DEEP, "Sprites/Rounded", False)], [
        icon(ic, 76, (0, 74)),
        label("Label", "<b>%s</b>" % caption, 32, (0, 6), (280, 44)),
        node("Switch", rect((0, -70), (200, 96)), [image(CLEAR), {"type": "Button"}], [
            node("Off", stretch(), [image([0.353, 0.388, 0.471, 1], "Sprites/Rounded", False)], [
                node("Knob", rect((-52, 0), (76, 76)), [image(WHITE, "Sprites/Circle", False)]),
                label("Label", "<b>OFF</b>", 28, (38, 0), (100, 40)),
            ], active=False),
            node("On", stretch(), [image(GREEN, "Sprites/Rounded", False)], [
                node("Knob", rect((52, 0), (76, 76)), [image(WHITE, "Sprites/Circle", False)]),
                label("Label", "<b>ON</b>", 28, (-38, 0), (100, 40)),
            ]),
        ]),
    ])


def wide_button(name, ic, caption, color, x):
    return node(name, rect((x, -290), (340, 112)), [image(color, "Sprites/Rounded"), {"type": "Button"}], [
        icon(ic, 56, (-112, 0)),
        label("Label", "<b>%s</b>" % caption, 40, (30, 0), (220, 60)),
    ])


def settings_panel():
    c = "SettingsPanel/Card/"
    o = c + "PanelOnOff/"
    return {"gameObject": node("SettingsPanel", stretch(), [
        {"type": "CanvasGroup"},
        {"type": "SettingsPanel", "btnBack": c + "Back", "btnResetGame": c + "Reset", "btnHome": c + "Home",
         "rectPanelOnOff": c + "PanelOnOff", "posPanelOnOff": [0, -80],
         "btnSound": o + "Sound/Switch", "btnMusic": o + "Music/Switch", "btnVibrate": o + "Vibrate/Switch",
         "sliderSensitivity": o + "Sensitivity/Slider"},
        {"type": "KeyFocus", "items": [o + "Sound/Switch", o + "Music/Switch", o + "Vibrate/Switch", o + "Sensitivity/Slider",
                                       c + "Home", c + "Reset", c + "Back"], "highlight": c + "Focus"},
    ], [
        node("Dim", stretch(), [image([0.02, 0.03, 0.08, 0.68])]),
        shadow((1080, 760)),
        node("Card", rect((0, 0), (1080, 760)), [image([0.137, 0.192, 0.322, 0.98], "Sprites/Rounded")], [
            node("Focus", rect((0, 0), (100, 100)), [image(FOCUS, "Sprites/Rounded", False)], active=False),
            label("Title", "<b>SETTINGS</b>", 64, (0, 306), (700, 90)),
            node("Back", rect((464, 306), (112, 112)), [image(GREY, "Sprites/Circle"), {"type": "Button"},
                                                         {"type": "KeyboardTouch", "keys": ["Escape"]}], [icon("Close", 52)]),
            node("PanelOnOff", rect((0, 0), (1000, 420)), [], [
                switch("Sound", "Sound", "SOUND", -320),
                switch("Music", "Music", "MUSIC", 0),
                switch("Vibrate", "Vibrate", "VIBRATION", 320),
                node("Sensitivity", rect((0, -130), (1000, 130)), [], [
                    label("Label", "<b>CAMERA SENSITIVITY</b>", 32, (0, 40), (700, 44)),
                    node("Slider", rect((0, -24), (760, 96)), [
                        image(CLEAR),
                        {"type": "Slider", "fillRect": o + "Sensitivity/Slider/FillArea/Fill",
                         "handleRect": o + "Sensitivity/Slider/HandleArea/Handle", "minValue": 0.1, "maxValue": 1.0,
                         "value": 0.5},
                    ], [
                        node("Track", rect((0, 0), (0, 22), (0, 0.5), (1, 0.5)), [image(NAVY_DEEP, "Sprites/Rounded", False)]),
                        node("FillArea", rect((0, 0), (0, 22), (0, 0.5), (1, 0.5)), [], [
                            node("Fill", rect((0, 0), (0, 0), (0, 0), (0.5, 1)), [image(GREEN, "Sprites/Rounded", False)]),
                        ]),
                        node("HandleArea", rect((0, 0), (0, 0), (0, 0), (1, 1)), [], [
                            node("Handle", rect((0, 0), (72, 72), (0.5, 0.5)), [image(WHITE, "Sprites/Circle", False)]),
                        ]),
                    ]),
                ]),
            ]),
            wide_button("Home", "Home", "HOME", GREY, -186),
            wide_button("Reset", "Reset", "RESTART", GOLD, 186),
        ]),
    ])}


# ---------------------------------------------------------------- HUD additions
def leaderboard_card():
    return node("Leaderboard", rect((50, -236), (350, 360), (0, 1), pivot=(0, 1)), [
        image([0.137, 0.192, 0.322, 0.85], "Sprites/Rounded", False),
        {"type": "ManagerLeaderboard", "tmpLeaderboard": "GamePlayPanel/Leaderboard/List"},
    ], [
        icon("Trophy", 40, (40, -34), GOLD, (0, 1)),
        label("Title", "<b>RANKING</b>", 28, (76, -34), (200, 40), WHITE, "MiddleLeft", (0, 1)),
        node("List", rect((6, -22), (-40, -88), (0, 0), (1, 1)), [
            text("", 24, WHITE, "UpperLeft", {"lineSpacing": 1.0})]),
    ])


def boss_bar():
    b = "GamePlayPanel/PanelShootBazoka/HealthBoss"
    return node("HealthBoss", rect((0, 200), (760, 40)), [
        image([0.118, 0.106, 0.141, 0.8], "Sprites/Rounded", False),
        {"type": "Slider", "fillRect": b + "/FillArea/Fill", "minValue": 0, "maxValue": 1, "value": 1, "interactable": False},
        {"type": "HealthBossUI", "slider": b, "imgFill": b + "/FillArea/Fill", "progress": 1},
    ], [
        node("FillArea", stretch((8, 8)), [], [
            node("Fill", stretch(), [image(RED, "Sprites/Rounded", False)]),
        ]),
        label("Label", "<b>BOSS</b>", 30, (0, 44), (300, 40)),
    ])


def patch_hud(path):
    with open(path) as f:
        hud = json.load(f)
    root = hud["gameObject"]
    kids = [k for k in root["children"] if k["name"] != "Leaderboard"]
    at = next(i for i, k in enumerate(kids) if k["name"] == "HealthPlayer") + 1
    kids.insert(at, leaderboard_card())
    root["children"] = kids
    for k in kids:
        if k["name"] == "PanelShootBazoka":
            k["children"] = [c for c in k.get("children", []) if c["name"] != "HealthBoss"] + [boss_bar()]
        if k["name"] == "Settings":
            if not any(c["type"] == "KeyboardTouch" for c in k["components"]):
                k["components"].append({"type": "KeyboardTouch", "keys": ["Escape"]})
            k["children"] = [icon("Gear", 64)]
        if k["name"] == "TutDragToMove":
            k["components"][0]["anchorMin"] = [0.3, 0.5]
            k["components"][0]["anchorMax"] = [0.3, 0.5]
    with open(path, "w") as f:
        f.write(json.dumps(hud, indent=1, ensure_ascii=False) + "\n")


def write(name, doc):
    with open(os.path.join(PANELS, name + ".json"), "w") as f:
        f.write(json.dumps(doc, indent=1, ensure_ascii=False) + "\n")


def main():
    write("MenuPanel", menu_panel())
    write("SettingsPanel", settings_panel())
    patch_hud(os.path.join(PANELS, "GamePlayPanel.json"))


if __name__ == "__main__":
    main()
