/*
 * Exposes the image's settings to reflection and fits its rectangle to its sprite.
 */
#include "platform/ui/Image.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

REFLECT_ENUM(ImageType, {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}});
REFLECT_ENUM(FillMethod, {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});

REFLECT_COMPONENT(Image) {
    t.field("color", &Image::color);
    t.field("raycastTarget", &Image::raycastTarget);
    t.field("touchMargin", &Image::touchMargin);
    t.field("sprite", &Image::sprite);
    t.field("type", &Image::type);
    t.field("fillMethod", &Image::fillMethod);
    t.field("fillOrigin", &Image::fillOrigin);
    t.field("fillAmount", &Image::fillAmount);
    t.field("fillClockwise", &Image::fillClockwise);
    t.field("preserveAspect", &Image::preserveAspect);
    t.handler("setNativeSize", &Image::setNativeSize);
}

void Image::setNativeSize() {
    const Sprite* s = sprite.get();
    auto* rt = gameObject()->getComponent<RectTransform>();
    if (!s || !rt) return;
    // Equal anchors span nothing, so sizeDelta alone is the size afterwards.
    rt->anchorMax = rt->anchorMin;
    // A 200 x 80 pixel sprite gives 200 x 80 units at 100 pixels per unit, and 400 x 160 at 50.
    rt->sizeDelta = s->pixelSize() * (100.0f / s->pixelsPerUnit());
}
