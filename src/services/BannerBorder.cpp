/*
 * Makes the two border rectangles and the static instance reachable by name through reflection.
 */
#include "services/BannerBorder.h"

#include "platform/reflect/Reflect.h"
#include "platform/ui/RectTransform.h"

REFLECT_COMPONENT(BannerBorder) {
    t.field("RedBorder", &BannerBorder::RedBorder);
    t.field("BlackBorder", &BannerBorder::BlackBorder);
    t.staticField("instance", &BannerBorder::instance);
}
