// The run-end and offer popups: win, lose, revive, checkpoint, new chapter, the jetpack and
// shield offers, and the rating request. Each pauses the game when shown. A button that grants
// something acts only on a granted rewarded advertisement; one that just moves on goes
// through an interstitial first (at once when none is shown). Every button reports its
// analytics event.
#pragma once

#include <string>

#include "engine/ui/Controls.h"
#include "framework/ui/BaseUI.h"

namespace vorn {

class WinPanel : public BaseUI {
public:
    Ref<Button> btnPlayAgain;
    Ref<Button> btnHome;
    Ref<Text> txtYourRecord;
    void Awake() override;
    void SetInfo() override;
    void OnClickPlayAgain();
    void OnClickHome();
    static void Reflect(Reflector& r);
};

class LosePanel : public BaseUI {
public:
    Ref<Button> btnSkip;
    Ref<Button> btnNoThanks;
    void Awake() override;
    void SetInfo() override;
    void OnClickSkip();
    void OnClickNoThanks();
    static void Reflect(Reflector& r);
};

class RevivePanel : public BaseUI {
public:
    Ref<Button> btnRevive;
    Ref<Button> btnNoThanks;
    void Awake() override;
    void SetInfo() override;
    void OnClickRevive();
    void OnClickNoThanks();
    static void Reflect(Reflector& r);
};

class CheckPointPanel : public BaseUI {
public:
    Ref<Button> btnContinue;
    void Awake() override;
    void SetInfo() override;
    void OnClickContinue();
    static void Reflect(Reflector& r);
};

class NewChapterPanel : public BaseUI {
public:
    Ref<Button> btnHome;
    Ref<Button> btnTeleport;
    Ref<GameObject> iconAdsTeleport;
    bool rewardBtnTeleport = false;
    void Awake() override;
    void SetInfo() override;
    void OnClickHome();
    void OnClickTeleport();
    static void Reflect(Reflector& r);

private:
    void Teleport();
};

// The jetpack and shield offers are twins; closing either records the game time the booster
// zone's cool-down counts from.
class JetpackPanel : public BaseUI {
public:
    Ref<Button> btnGetIt;
    Ref<Button> btnLater;
    void Awake() override;
    void SetInfo() override;
    void OnClickGetIt();
    void OnClickLater();
    void Close();
    static void Reflect(Reflector& r);
};

class ShieldPanel : public BaseUI {
public:
    Ref<Button> btnGetIt;
    Ref<Button> btnLater;
    void Awake() override;
    void SetInfo() override;
    void OnClickGetIt();
    void OnClickLater();
    void Close();
    static void Reflect(Reflector& r);
};

class RatePanel : public BaseUI {
public:
    Ref<Button> btnClose;
    Ref<Button> btn13Star;
    Ref<Button> btn45Star;
    void Awake() override;
    void SetInfo() override;
    void OnClickClose();
    void OnClick13Star();
    void OnClick45Star();
    void Close();
    // The store page of this application: /store/apps/details?id=<identifier, URL-encoded>.
    static std::string StoreUrl();
    static void Reflect(Reflector& r);
};

}  // namespace vorn
