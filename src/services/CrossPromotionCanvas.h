#pragma once
// Fits the cross-promotion canvas to the screen: one canvas unit is one screen pixel, so the
// panels' grid, laid out in pixels, fills the screen at any size.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Canvas;

class CrossPromotionCanvas : public Component {
public:
    Ref<Canvas> _canvas;

    void awake() override;
    void start() override;
};
