/*
 * Copies a progress value to an optional slider and label, and holds small UI helpers for press
 * feedback and title case. SetProgress stores the value and refreshes both; the range setters
 * change only the slider, so a fraction label shows a new maximum at the next UpdateProgress.
 */
#include "framework/ui/UIProgress.h"

#include "engine/text/Format.h"

namespace vorn {

void UIProgress::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("showText", &UIProgress::showText)
        .Field("fractions", &UIProgress::fractions)
        .Field("percent", &UIProgress::percent)
        .Field("slider", &UIProgress::slider)
        .Field("text", &UIProgress::text)
        .Field("imgFill", &UIProgress::imgFill)
        .Field("imgFillArea", &UIProgress::imgFillArea)
        .Field("colorFill", &UIProgress::colorFill)
        .Field("colorBackground", &UIProgress::colorBackground)
        .Field("progress", &UIProgress::progress);
}

void UIProgress::UpdateProgress() {
    if (slider) slider->SetValue(progress);
    if (!text) return;
    // Hidden text wins over percent, and percent wins over fractions. Casting to int cuts
    // decimals, so 0.756 shows "75%". As a fraction, 0.5 with a maximum of 2 shows "50/200";
    // without a slider the maximum is 1.
    if (!showText) {
        text->text.clear();
    } else if (percent) {
        text->text = std::to_string(static_cast<int>(progress * 100)) + "%";
    } else if (fractions) {
        const float max = slider ? slider->maxValue : 1.0f;
        text->text = std::to_string(static_cast<int>(progress * 100)) + "/" + std::to_string(static_cast<int>(max * 100));
    } else {
        text->text = FormatFloat(progress);
    }
}

void UIProgress::SetColor(const Color& c) {
    if (imgFill) imgFill->color = c;
}

void UIProgress::SetMin(float v) {
    if (slider) slider->minValue = v;
}

void UIProgress::SetMax(float v) {
    if (slider) slider->maxValue = v;
}

namespace UIUtilities {

namespace {
void AddEntries(EventTrigger* trigger, Transform* target, const Vector3& scale) {
    // The listeners hold a Ref and test it, since the target may be gone when an event arrives.
    Ref<Transform> t(target);
    // The scale is the one captured at setup, so repeated presses do not shrink the target
    // further. A scale changed later is put back to the captured one on release.
    trigger->AddListener(EventTriggerType::PointerDown, [t, scale](PointerEventData*) {
        if (t) t->SetLocalScale(scale * 0.95f);
    });
    trigger->AddListener(EventTriggerType::PointerUp, [t, scale](PointerEventData*) {
        if (t) t->SetLocalScale(scale);
    });
}
}  // namespace

void AddResizeEffect(Button* button) {
    if (!button) return;
    const Vector3 scale = button->transform()->localScale();
    auto* trigger = button->gameObject()->AddComponent<EventTrigger>();
    AddEntries(trigger, button->transform(), scale);
}

void AddResizeEffect(EventTrigger* trigger) {
    if (!trigger) return;
    AddEntries(trigger, trigger->transform(), trigger->transform()->localScale());
}

std::string ToTitleCaseWithUnderscore(std::string_view input) {
    if (input.empty()) return {};
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = input.find('_', start);
        std::string piece(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        // An empty piece has no first character to raise.
        if (!piece.empty()) {
            piece = ToLower(piece);
            piece[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(piece[0])));
        }
        // Every piece but the first gets a space before it, even an empty one: "_a" gives " A" and
        // "a_" gives "A ".
        if (start > 0) out += ' ';
        out += piece;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace UIUtilities

VORN_COMPONENT(UIProgress)

}  // namespace vorn
