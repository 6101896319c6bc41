// Vibrate: one short vibration through the platform, when the settings allow it.
#pragma once

namespace vorn {

class Vibrate {
public:
    static void PlayVibrate();
};

}  // namespace vorn
