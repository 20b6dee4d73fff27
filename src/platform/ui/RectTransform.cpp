/*
 * Exposes the rectangle's layout fields to reflection and sets its size.
 */
#include "platform/ui/RectTransform.h"

#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(RectTransform) {
    t.field("anchorMin", &RectTransform::anchorMin);
    t.field("anchorMax", &RectTransform::anchorMax);
    t.field("pivot", &RectTransform::pivot);
    t.field("anchoredPosition", &RectTransform::anchoredPosition);
    t.field("sizeDelta", &RectTransform::sizeDelta);
}

void RectTransform::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

void RectTransform::setSize(glm::vec2 size) {
    // The span the anchors give is the laid-out size less sizeDelta.
    glm::vec2 span = rectSize_ - sizeDelta;
    // Point anchors have no span, so this case needs no layout. Stretched: size 360 with sizeDelta
    // -40 means span 400, and setSize(300) stores -100.
    if (anchorMin == anchorMax) span = {0, 0};
    sizeDelta = size - span;
}
