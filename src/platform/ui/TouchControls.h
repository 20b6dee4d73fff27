#pragma once

#include "platform/core/Component.h"
#include "platform/input/Input.h"

/// Put on the panel of on-screen game controls: it fades them out while the player uses the
/// keyboard or a gamepad, and brings them back at the next touch. The buttons keep working
/// while faded, so that touch brings them back and acts at once.
class TouchControls : public Component {
public:
    float fadeSeconds = 0.3f;  // unscaled, from shown to hidden
    float hiddenAlpha = 0;

    void awake() override;
    void update() override;
    /// 0..1: how much the controls show now.
    float shown() const;
};

/// Lets a key or a gamepad button press the Button on the same object, as a finger would.
class ButtonShortcut : public Component {
public:
    Key key = Key::Count;                               // Count: no key
    GamepadButton gamepadButton = GamepadButton::Count; // Count: no gamepad button

    void update() override;
    void onDisable() override;

private:
    bool keyHeld_ = false, padHeld_ = false;
};
