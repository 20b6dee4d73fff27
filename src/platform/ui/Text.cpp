/*
 * Exposes the label's fields to reflection, among them the colour and touch settings that Text
 * does not declare itself.
 */
#include "platform/ui/Text.h"

REFLECT_COMPONENT(Text) {
    t.field("color", &Text::color);
    t.field("raycastTarget", &Text::raycastTarget);
    t.field("touchMargin", &Text::touchMargin);
    t.field("text", &Text::text);
    t.field("font", &Text::font);
    t.field("fontSize", &Text::fontSize);
    t.field("alignment", &Text::alignment);
    t.field("wrap", &Text::wrap);
}
