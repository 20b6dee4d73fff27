/*
 * Keeps a value from 0 to 1 that touches, a percent handler and code outside can change. These go
 * through setValue, which clamps, rounds and tells the handlers, while lateUpdate copies the value
 * to the fill image.
 */
#include "platform/ui/Slider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

REFLECT_COMPONENT(Slider) {
    t.field("value", &Slider::value);
    t.field("step", &Slider::step);
    t.field("interactable", &Slider::interactable);
    t.field("fill", &Slider::fill);
    t.field("onValueChanged", &Slider::onValueChanged);
    t.handler("setPercent", &Slider::setPercent);
}

bool Slider::isInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // One active group with interactable off, here or on a parent, is enough to lock the slider.
    for (const Transform* t = transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->getComponent<CanvasGroup>(); g && g->isActiveAndEnabled() && !g->interactable) return false;
    return true;
}

int Slider::percent() const { return int(std::lround(std::clamp(value, 0.0f, 1.0f) * 100.0f)); }

void Slider::setValue(float v, bool notify) {
    // NaN would pass through the clamp and never compare equal to the old value.
    if (!std::isfinite(v)) return;
    // Whole percents, so that steps and drags land on the values the handlers are given.
    v = std::round(std::clamp(v, 0.0f, 1.0f) * 100.0f) / 100.0f;
    // With value at 0.5, a drag to 0.504 rounds back to 0.5 and calls no handler.
    if (v == value) return;
    value = v;
    if (!notify) return;
    std::vector<HandlerCall> calls = onValueChanged;  // a handler may change the list
    for (HandlerCall c : calls) {
        c.argument = percent();
        c.invoke(cat(gameObject()->name, ":Slider.onValueChanged"));
    }
}

void Slider::lateUpdate() {
    if (Image* f = fill.get()) f->fillAmount = std::clamp(value, 0.0f, 1.0f);
}

void Slider::dragTo(glm::vec2 screen) {
    auto* rt = getComponent<RectTransform>();
    if (!rt || !isInteractable()) return;
    const glm::vec2* c = rt->screenCorners();  // bottom left, bottom right, top right, top left
    glm::vec2 along = c[1] - c[0];
    float length2 = along.x * along.x + along.y * along.y;
    if (length2 <= 0) return;
    // Projects the touch on the bottom edge, so a turned slider works too: an edge from x 100 to
    // 300 touched at 150 gives 0.25.
    float t = ((screen.x - c[0].x) * along.x + (screen.y - c[0].y) * along.y) / length2;
    setValue(t);
}
