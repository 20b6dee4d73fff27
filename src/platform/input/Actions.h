#pragma once
// The game's actions and the keys and gamepad buttons bound to them. The game defines each action
// with its default bindings; the player may rebind the remappable ones (kept in the settings store
// under "Controls.Keys.NAME" and "Controls.Pad.NAME", only while they differ from the defaults).
//
// A binding is an input token: a key by its SDL name in lower case ("x", "space", "left"), or a
// gamepad control by SDL's controller button name ("a", "dpleft", "leftshoulder") or a direction
// of the left stick ("leftx-", "leftx+", "lefty-", "lefty+").

#include <string>
#include <vector>

struct ActionDef {
    std::string name;               // "jump"
    std::string label;              // "Jump", as the controls panel lists it
    std::vector<std::string> keys;  // SDL key names
    std::vector<std::string> pad;   // controller buttons and stick directions
    bool remappable = true;
};

class Actions {
public:
    enum class Device { Keys, Pad };

    /// Adds an action, or replaces the defaults of one of that name.
    static void define(const ActionDef& def);
    /// Every action with its bindings now, in the order defined.
    static const std::vector<ActionDef>& all();
    static const ActionDef* find(const std::string& name);
    static const ActionDef* defaults(const std::string& name);

    /// Whether the token is held now: a key by name, or a pad button or stick direction.
    static bool tokenHeld(Device device, const std::string& token);
    /// A known pad token: a controller button name or a stick direction.
    static bool isPadToken(const std::string& token);

    /// Binds `token` alone to the action for that device, and stores it. Refused (false, with
    /// `why` naming what holds it) when the action is unknown or fixed, or another action or a
    /// key the game keeps for itself (Escape, Return, F11 ...) already has it.
    static bool bind(const std::string& action, Device device, const std::string& token, std::string& why);
    /// Every action back to its defaults; the stored bindings are removed.
    static void restoreDefaults();
    /// Reads the stored bindings again (a new store, a restart). Bad stored values are logged and
    /// leave the default.
    static void reload();
    /// "up / w / space" for the panel.
    static std::string describe(const std::vector<std::string>& tokens);
};
