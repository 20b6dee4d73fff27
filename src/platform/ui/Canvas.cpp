/*
 * Works out how many screen pixels one canvas unit covers. Canvas asks the CanvasScaler on its own
 * object, passing the current screen size, and uses 1 when there is none or it is disabled.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Screen.h"

#include <cmath>

REFLECT_ENUM(RenderMode, {{"ScreenSpaceOverlay", 0}, {"WorldSpace", 1}});
REFLECT_ENUM(ScaleMode, {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});

REFLECT_COMPONENT(Canvas) {
    t.field("renderMode", &Canvas::renderMode);
    t.field("sortingOrder", &Canvas::sortingOrder);
}

REFLECT_COMPONENT(CanvasScaler) {
    t.field("uiScaleMode", &CanvasScaler::uiScaleMode);
    t.field("scaleFactor", &CanvasScaler::scaleFactor);
    t.field("referenceResolution", &CanvasScaler::referenceResolution);
    t.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

REFLECT_COMPONENT(CanvasGroup) {
    t.field("alpha", &CanvasGroup::alpha);
    t.field("interactable", &CanvasGroup::interactable);
    t.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

float Canvas::scaleFactor() const {
    auto* scaler = gameObject()->getComponent<CanvasScaler>();
    if (!scaler || !scaler->isActiveAndEnabled()) return 1;
    return scaler->scaleFor(Screen::size());
}

float CanvasScaler::scaleFor(glm::vec2 screen) const {
    // A factor of zero or less counts as 1, so the result stays positive.
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    // The logarithms below need positive ratios, so an empty screen or reference size gives 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Blending in log space keeps a 2x wider and a 2x taller screen symmetric around match 0.5.
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With a 1920x1080 reference and a 3840x1080 screen, lw is 1 and lh is 0: match 0 gives 2,
    // match 1 gives 1, and 0.5 gives about 1.41.
    float lw = std::log2(screen.x / referenceResolution.x), lh = std::log2(screen.y / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}
