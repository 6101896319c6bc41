// The ad stand-in on screen: a full-screen ad with its countdown and close button, and the
// banner strip, drawn above every canvas. While a full-screen ad shows the game is suspended,
// so its input goes nowhere; taps on the ad reach the stand-in.
#pragma once

#include "engine/ui/Controls.h"

namespace vorn {

class AdOverlay {
public:
    AdOverlay();
    ~AdOverlay();
    // Builds the overlay in the current runtime (once) and keeps it updated.
    static AdOverlay& Install();

    GameObject* fullScreen() const { return fullScreen_.get(); }
    GameObject* banner() const { return banner_.get(); }
    Text* countdown() const { return countdown_.get(); }
    GameObject* closeButton() const { return close_.get(); }

private:
    void Update();
    Ref<GameObject> root_, fullScreen_, banner_, close_;
    Ref<Text> title_, countdown_;
    int system_ = 0;
    int shownFormat_ = -1;     // what the title says, -1 for nothing yet
    double shownSeconds_ = -1;  // what the countdown says
};

}  // namespace vorn
