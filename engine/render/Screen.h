// Screen: the size of the game's view in pixels. Headless it is 1920x1080; the window back
// end updates it on every resize.
#pragma once

namespace vorn {

enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static void SetResolution(int width, int height);
    static void SetDpi(float dpi);
    static ScreenOrientation orientation() { return ScreenOrientation::LandscapeLeft; }
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;
};

}  // namespace vorn
