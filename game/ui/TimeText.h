// The time-played text: MM:SS under an hour, HH:MM:SS from an hour on, each part at least two
// digits (75 s -> "01:15", 3725 s -> "01:02:05").
#pragma once

#include <string>

namespace vorn {

std::string IntoTimeCountDownLimitedHours(double seconds);

}  // namespace vorn
