/*
 * Builds the ad screens out of UI objects and keeps them in step with what the ads SDK reports.
 * The constructor creates the full-screen panel and the banner, both hidden, and registers Update
 * as a frame system; the destructor takes that system out again. Update polls the SDK, shows or
 * hides each part and sends presses on a full-screen ad back. shownFormat_ and shownSeconds_
 * remember what the labels say, so unchanged texts are not rewritten.
 */
#include "app/AdOverlay.h"

#include <cstdio>

#include "engine/input/Input.h"
#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "sdk/ads/AdsSdk.h"

namespace vorn {
namespace {

// With equal anchors, size is the element's own size; with anchors from {0, 0} to {1, 1} it is
// added to the parent's, so a zero size fills the parent.
GameObject* Element(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                    Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return go;
}

Text* Label(Transform* parent, const std::string& text, float size) {
    GameObject* go = Element("Label", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    return t;
}

// A press this frame (mouse or touch), in screen pixels.
bool PressedAt(Vector2& where) {
    if (Input::GetMouseButtonDown(0)) {
        where = Vector2(Input::mousePosition());
        return true;
    }
    for (const Touch& t : Input::touches())
        if (t.phase == TouchPhase::Began) {
            where = t.position;
            return true;
        }
    return false;
}

}  // namespace

AdOverlay& AdOverlay::Install() { return Runtime::Current().Module<AdOverlay>(); }

AdOverlay::AdOverlay() {
    GameObject* root = GameObject::Create("Ads Overlay");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 32000;
    root->AddComponent<CanvasScaler>()->referenceResolution = {1920, 1080};
    // The overlay is built once, so it has to outlive the scene it was created in.
    KeepAcrossLoads(root);
    root_ = root;

    GameObject* full = Element("FullScreenAd", root->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    full->AddComponent<Image>()->color = Color(0.06f, 0.07f, 0.1f, 0.96f);
    title_ = Label(Element("Title", full->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {1200, 120})->transform(),
                   "Advertisement", 72);
    countdown_ = Label(
        Element("Countdown", full->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {800, 80})->transform(),
        "", 44);
    // Pinned 40 units in from the top right corner: on a 1920 x 1080 canvas it covers x 1770 to
    // 1880 and y 930 to 1040. It has no Button, because Update tests presses against its rectangle
    // itself.
    GameObject* close = Element("Close", full->transform(), {1, 1}, {1, 1}, {1, 1}, {-40, -40}, {110, 110});
    close->AddComponent<Image>()->color = Color(1, 1, 1, 0.9f);
    Label(close->transform(), "X", 56)->color = Color(0.1f, 0.1f, 0.1f, 1);
    full->SetActive(false);
    fullScreen_ = full;
    close_ = close;

    GameObject* banner = Element("Banner", root->transform(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {800, 100});
    banner->AddComponent<Image>()->color = Color(0.2f, 0.2f, 0.24f, 0.95f);
    banner->AddComponent<Button>()->onClick.AddListener([] { sdk::ads::ClickAd(sdk::ads::AdFormat::Banner); });
    Label(banner->transform(), "Banner ad", 40);
    banner->SetActive(false);
    banner_ = banner;

    system_ = Runtime::Current().AddSystem(FramePhase::Platform, 0, [this] { Update(); });
}

AdOverlay::~AdOverlay() {
    // The system's callback holds this, so it must not outlive the object.
    if (Runtime* rt = Runtime::TryCurrent()) rt->RemoveSystem(system_);
}

void AdOverlay::Update() {
    if (!root_) return;
    const auto ad = sdk::ads::CurrentFullScreenAdTiming();
    if (GameObject* full = fullScreen_.get()) {
        if (full->activeSelf() != ad.has_value()) full->SetActive(ad.has_value());
        if (!ad) shownFormat_ = -1, shownSeconds_ = -1;
        if (ad) {
            // The texts change once a second at most: made only then.
            if (static_cast<int>(ad->format) != shownFormat_) {
                shownFormat_ = static_cast<int>(ad->format);
                title_->text = std::string(sdk::ads::FormatName(ad->format)) + " ad";
            }
            // Rounded up, so 4.2 s left reads as 5, and 0 appears only when no time remains.
            const double seconds = std::ceil(ad->remainingSeconds);
            if (seconds != shownSeconds_) {
                shownSeconds_ = seconds;
                // Written into the text's own storage: no new string each second.
                char line[48];
                std::snprintf(line, sizeof line, "Closes in %.0f s", seconds);
                countdown_->text = std::string_view(line);
            }
            if (close_->activeSelf() != ad->closeButton) close_->SetActive(ad->closeButton);
            Vector2 p;
            if (PressedAt(p)) {
                auto* closeRect = close_->GetComponent<RectTransform>();
                // A press inside the visible close box closes the ad; elsewhere, or in that spot
                // while the box is hidden, it counts as a click on the ad.
                if (ad->closeButton && RectTransformUtility::RectangleContainsScreenPoint(closeRect, p))
                    sdk::ads::CloseFullScreenAd();
                else
                    sdk::ads::ClickAd(ad->format);
            }
        }
    }
    if (GameObject* b = banner_.get()) {
        const auto view = sdk::ads::CurrentBannerLayout();
        const bool show = view && view->visible && view->loaded;
        if (b->activeSelf() != show) b->SetActive(show);
        if (show) {
            auto* rt = b->GetComponent<RectTransform>();
            // Relies on the enum listing its top placements first, up to TopRight; an entry added
            // before that point is treated as top.
            const bool top = static_cast<int>(view->position) <= static_cast<int>(sdk::ads::BannerPlacement::TopRight);
            // Anchor and pivot share the same y, so with its zero offset the strip lies flush
            // against the chosen edge.
            rt->SetAnchors({0.5f, top ? 1.0f : 0.0f}, {0.5f, top ? 1.0f : 0.0f});
            rt->SetPivot({0.5f, top ? 1.0f : 0.0f});
            if (rt->sizeDelta().x != view->width) rt->SetSizeDelta({view->width, 100});
        }
    }
}

}  // namespace vorn
