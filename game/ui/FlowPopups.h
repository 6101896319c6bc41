// The popups the flow opens: checkpoint, rate, revive, lose, win and new chapter.
// Stand-ins for the flow: each pauses the game when shown and offers one plain way on, so a
// run can be played through; the popups' own work replaces them (with their advertisements,
// analytics and looks).
#pragma once

#include "engine/ui/Controls.h"
#include "framework/ui/BaseUI.h"

namespace vorn {

// Shown: Pause. btnContinue: hide, Playing.
class CheckPointPanel : public BaseUI {
public:
    Ref<Button> btnContinue;
    void Awake() override;
    void SetInfo() override;
    void OnClickContinue();
    static void Reflect(Reflector& r);
};

class RatePanel : public BaseUI {
public:
    Ref<Button> btnContinue;
    void Awake() override;
    void SetInfo() override;
    void OnClickContinue();
    static void Reflect(Reflector& r);
};

// btnContinue: restart at the last checkpoint.
class RevivePanel : public BaseUI {
public:
    Ref<Button> btnContinue;
    void Awake() override;
    void SetInfo() override;
    void OnClickContinue();
    static void Reflect(Reflector& r);
};

// btnContinue: restart at the last checkpoint.
class LosePanel : public BaseUI {
public:
    Ref<Button> btnContinue;
    void Awake() override;
    void SetInfo() override;
    void OnClickContinue();
    static void Reflect(Reflector& r);
};

// btnContinue: back to the menu.
class WinPanel : public BaseUI {
public:
    Ref<Button> btnContinue;
    void Awake() override;
    void SetInfo() override;
    void OnClickContinue();
    static void Reflect(Reflector& r);
};

// btnContinue: on to the next checkpoint.
class NewChapterPanel : public BaseUI {
public:
    Ref<Button> btnContinue;
    void Awake() override;
    void SetInfo() override;
    void OnClickContinue();
    static void Reflect(Reflector& r);
};

}  // namespace vorn
