// The game's actions with their default keys and gamepad buttons. The in-level controls under
// /Canvas/Controls carry an ActionButton naming one of these; back, confirm and moving between a
// panel's buttons are the engine's own (Escape / Backspace / pad B, Return / pad A, the arrows,
// the d-pad and the left stick) and are not rebound.

#include "platform/input/Actions.h"

namespace {

const bool defined = [] {
    const ActionDef table[] = {
        {"walkback", "Walk back", {"left", "a"}, {"dpleft", "leftx-"}},
        {"walkforward", "Walk forward", {"right", "d"}, {"dpright", "leftx+"}},
        {"jump", "Jump", {"up", "w", "space"}, {"a"}},
        {"fire", "Fire ball", {"x", "j"}, {"x"}},
        {"hammer", "Hammer", {"c", "k"}, {"y"}},
        {"action", "Door / house", {"e", "down"}, {"b"}},
        {"objective", "Objective", {"f"}, {"rightshoulder"}},
        {"powerups", "Power-up menu", {"q"}, {"leftshoulder"}},
        {"weapons", "Weapon menu", {"tab"}, {"back"}},
        {"pause", "Pause", {"p"}, {"start"}},
        // The open power-up or weapon menu's first, second and third choice.
        {"choice1", "Menu choice 1", {"1"}, {"dpleft"}, false},
        {"choice2", "Menu choice 2", {"2"}, {"dpup"}, false},
        {"choice3", "Menu choice 3", {"3"}, {"dpright"}, false},
    };
    for (const ActionDef& a : table) Actions::define(a);
    return true;
}();

}  // namespace
