/*
 * Holds the process-wide screen size and dpi, keeping them positive: SetResolution(0, 0) reads
 * back as 1 x 1, and a dpi of 0 becomes 96.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace vorn {
namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
float g_dpi = 96;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpi() { return g_dpi; }
void Screen::SetResolution(int width, int height) {
    g_width = std::max(1, width);
    g_height = std::max(1, height);
}
void Screen::SetDpi(float dpi) { g_dpi = dpi > 0 ? dpi : 96; }

}  // namespace vorn
