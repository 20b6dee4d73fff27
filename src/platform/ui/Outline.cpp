/*
 * Exposes the outline's colour and offset to reflection by name.
 */
#include "platform/ui/Outline.h"

#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(Outline) {
    t.field("effectColor", &Outline::effectColor);
    t.field("effectDistance", &Outline::effectDistance);
}
