// UIProgress: a slider with an optional label (value, percentage or fraction).
#pragma once

#include "engine/ui/Controls.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class UIProgress : public TickBehaviour {
public:
    bool showText = false;
    bool fractions = false;
    bool percent = false;
    Ref<Slider> slider;
    Ref<Text> text;
    Ref<Image> imgFill;
    Ref<Image> imgFillArea;
    Color colorFill{0, 1, 0, 1};
    Color colorBackground{0.5f, 0.5f, 0.5f, 1};
    float progress = 0;

    float Progress() const { return progress; }
    void SetProgress(float value) {
        progress = value;
        UpdateProgress();
    }
    void UpdateProgress();
    void SetColor(const Color& c);
    void SetMin(float v);
    void SetMax(float v);

    static void Reflect(Reflector& r);
};

namespace UIUtilities {
// Press-shrink: the button goes to 0.95 of its scale while pressed.
void AddResizeEffect(Button* button);
void AddResizeEffect(EventTrigger* trigger);
// "NINJA_red" -> "Ninja Red"; empty pieces between underscores stay (two spaces).
std::string ToTitleCaseWithUnderscore(std::string_view input);
}  // namespace UIUtilities

}  // namespace vorn
