#pragma once
// Two rectangles of the screen layout kept for the banner's frame; placed in the scene. It has no
// behaviour and its instance is never set.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class RectTransform;

class BannerBorder : public Component {
public:
    Ref<RectTransform> RedBorder;
    Ref<RectTransform> BlackBorder;
    static inline Ref<BannerBorder> instance;
};
