/*
 * Gives the canvas a scaler, added if absent, whose reference resolution is the screen's own size,
 * which makes the scale factor 1.
 */
#include "services/CrossPromotionCanvas.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"

REFLECT_COMPONENT(CrossPromotionCanvas) {
    t.field("_canvas", &CrossPromotionCanvas::_canvas);
}

void CrossPromotionCanvas::awake() {
    _canvas = getComponent<Canvas>();
}

void CrossPromotionCanvas::start() {
    CanvasScaler* scaler = getComponent<CanvasScaler>();
    if (!scaler) scaler = gameObject()->addComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    // Read once, at start; the scale is 1 for that size.
    scaler->referenceResolution = Screen::size();
    scaler->matchWidthOrHeight = 0; // on width
}
