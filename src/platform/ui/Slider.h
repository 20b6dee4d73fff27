#pragma once
// A horizontal slider: a track (the Image on its object) and a fill image that shows the value.
// A finger sets it where it touches and drags it; with the focus on it, left and right step it.
// onValueChanged handlers get the value in whole percent (0..100).

#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerHandler.h"

#include <vector>

class Slider : public Component, public PointerHandler {
public:
    float value = 1;               // 0..1
    float step = 0.1f;             // one left or right press
    bool interactable = true;
    Ref<Image> fill;               // a Filled, Horizontal image: its fill shows the value
    std::vector<HandlerCall> onValueChanged;

    void lateUpdate() override;
    /// Sets the value (clamped); handlers run when it changed and `notify`.
    void setValue(float v, bool notify = true);
    int percent() const;
    /// Handler: sets the value to p percent.
    void setPercent(int p) { setValue(float(p) / 100.0f); }
    bool isInteractable() const;

    bool acceptsPointer() const override { return isInteractable(); }
    void pointerDown(const PointerEvent& e) override { dragTo(e.position); }
    void pointerHeld(const PointerEvent& e) override { dragTo(e.position); }

private:
    void dragTo(glm::vec2 screen);
};
