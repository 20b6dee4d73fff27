#pragma once
// Keys and gamepad buttons press the on-screen controls as a finger would: an input bound to the
// object's action presses its Button when it goes down, if a tap on the button's centre would
// reach it (shown, interactable, not under a panel), and lets go (with a click) when it comes up.
// The UI system runs this right after the frame's touches, so a released key and a lifted finger
// stop the hero in the same frame.

#include "platform/core/Component.h"

#include <string>
#include <utility>
#include <vector>

class UiSystem;

class ActionButton : public Component {
public:
    std::string action;  // a name of the action table (Actions)
    int priority = 0;    // higher takes an input that several live buttons share first (a menu's choices)

    void onDisable() override;

    /// Presses and releases every action button for this frame's keys and pad; then lets pad B be
    /// Back when no in-level control took it. Called by the UI system.
    static void dispatch(UiSystem& ui);
    /// The inputs holding it now: {pad?, token}.
    const std::vector<std::pair<bool, std::string>>& heldBy() const { return heldBy_; }

private:
    std::vector<std::pair<bool, std::string>> heldBy_;
};

/// Marks the button a panel's focus starts on when keys or a pad open it.
class FocusStart : public Component {};
