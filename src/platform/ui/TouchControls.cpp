/*
 * Fades a panel of controls by the last input device, and turns a key or gamepad button into
 * presses of a Button. The fade works through the alpha of a CanvasGroup on the same object, which
 * awake adds when there is none.
 */
#include "platform/ui/TouchControls.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

#include <algorithm>

REFLECT_ENUM(Key, {{"Left", 0}, {"Right", 1}, {"Up", 2}, {"Down", 3}, {"Space", 4}, {"Back", 5}, {"Enter", 6}, {"None", 7}});
REFLECT_ENUM(GamepadButton, {{"A", 0}, {"B", 1}, {"X", 2}, {"Y", 3}, {"Back", 4}, {"Start", 5}, {"LeftShoulder", 6},
                             {"RightShoulder", 7}, {"DpadUp", 8}, {"DpadDown", 9}, {"DpadLeft", 10}, {"DpadRight", 11}, {"None", 12}});

REFLECT_COMPONENT(TouchControls) {
    t.field("fadeSeconds", &TouchControls::fadeSeconds);
    t.field("hiddenAlpha", &TouchControls::hiddenAlpha);
}

REFLECT_COMPONENT(ButtonShortcut) {
    t.field("key", &ButtonShortcut::key);
    t.field("gamepadButton", &ButtonShortcut::gamepadButton);
}

namespace {
// Pointer ids for shortcuts, clear of real fingers and the mouse.
constexpr int keyPointer = -1000, padPointer = -2000;
}  // namespace

void TouchControls::awake() {
    if (!gameObject()->getComponent<CanvasGroup>()) gameObject()->addComponent<CanvasGroup>();
}

float TouchControls::shown() const {
    auto* g = gameObject()->getComponent<CanvasGroup>();
    // At hiddenAlpha 1 there is no range to measure and the division below would be by zero.
    if (!g || hiddenAlpha >= 1) return 1;
    // With hiddenAlpha 0.2, an alpha of 0.6 is half shown: 0.4 / 0.8 = 0.5.
    return std::clamp((g->alpha - hiddenAlpha) / (1 - hiddenAlpha), 0.0f, 1.0f);
}

void TouchControls::update() {
    auto* g = gameObject()->getComponent<CanvasGroup>();
    if (!g) return;
    InputDevice d = Input::lastDevice();
    bool hide = d == InputDevice::Keyboard || d == InputDevice::Gamepad;
    // A 0.03 s frame with a 0.3 s fade to 0 takes off 0.1. Without a fade time the step is 1,
    // which hides at once.
    float step = fadeSeconds > 0 ? Engine::current().unscaledDeltaTime() / fadeSeconds * (1 - hiddenAlpha) : 1;
    // A touch brings the controls back at once: the finger is already on them.
    if (!hide) g->alpha = 1;
    else g->alpha = std::max(hiddenAlpha, g->alpha - step);
}

void ButtonShortcut::update() {
    auto* b = gameObject()->getComponent<Button>();
    if (!b) return;
    bool keyNow = key != Key::Count && Input::getKey(key);
    bool padNow = gamepadButton != GamepadButton::Count && Input::getButton(gamepadButton);
    // Only a change since the last frame is passed on. Key and pad use separate pointer ids, so
    // the button can tell them apart.
    if (keyNow != keyHeld_) keyNow ? b->press(keyPointer) : b->release(keyPointer, true);
    if (padNow != padHeld_) padNow ? b->press(padPointer) : b->release(padPointer, true);
    keyHeld_ = keyNow, padHeld_ = padNow;
}

void ButtonShortcut::onDisable() {
    if (auto* b = gameObject()->getComponent<Button>()) {
        if (keyHeld_) b->release(keyPointer, false);
        if (padHeld_) b->release(padPointer, false);
    }
    // Cleared so that a key still down when this is enabled again counts as a new press.
    keyHeld_ = padHeld_ = false;
}
