/*
 * Holds the table of named actions with the keys and pad controls bound to them, and saves the
 * player's changes in the settings store. The table has two lists: the defaults passed to define,
 * and the bindings in force, built from those defaults plus the stored values. all, find and bind
 * reach the second list through current(), which rebuilds it when the store is a different one or
 * the list was marked stale, so define and reload only need to mark it. bind and restoreDefaults
 * change the list in force and the store together.
 */
#include "platform/input/Actions.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>

namespace {

// Keys the game keeps: back, confirm, full screen and the physics outlines.
constexpr const char* reservedKeys[] = {"escape", "backspace", "return", "keypad enter", "f11", "f3", "ac back"};
constexpr const char* stickTokens[] = {"leftx-", "leftx+", "lefty-", "lefty+"};
constexpr size_t maxTokenLength = 32;

struct Table {
    std::vector<ActionDef> defaults, now;
    // The store that now was built from, compared by address; null makes the next current()
    // rebuild.
    const SettingsStore* loadedFrom = nullptr;
};

Table& table() {
    static Table t;
    return t;
}

std::string storeKey(const std::string& action, Actions::Device d) {
    return (d == Actions::Device::Keys ? "Controls.Keys." : "Controls.Pad.") + action;
}

std::string join(const std::vector<std::string>& tokens) {
    std::string out;
    for (const std::string& t : tokens) out += (out.empty() ? "" : ",") + t;
    return out;
}

// A comma would split the token when the stored list is read back, and a capital would slip past
// the exact comparisons in bind. The length is in bytes.
bool validToken(const std::string& t, Actions::Device d) {
    if (t.empty() || t.size() > maxTokenLength || t.find(',') != std::string::npos) return false;
    for (char c : t)
        if (static_cast<unsigned char>(c) < 0x20 || (c >= 'A' && c <= 'Z')) return false;
    return d == Actions::Device::Keys || Actions::isPadToken(t);
}

// Empty pieces are kept: "a," gives "a" and "". validToken refuses the empty one, so a malformed
// list is rejected rather than quietly shortened.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= s.size()) {
        size_t comma = s.find(',', at);
        if (comma == std::string::npos) comma = s.size();
        out.push_back(s.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

void loadFromStore(Table& t) {
    // Starting from the defaults lets the loop below simply skip whatever is missing or bad.
    t.now = t.defaults;
    t.loadedFrom = &Prefs::current();
    for (ActionDef& a : t.now) {
        if (!a.remappable) continue;
        for (Actions::Device d : {Actions::Device::Keys, Actions::Device::Pad}) {
            std::string key = storeKey(a.name, d);
            if (!Prefs::HasKey(key)) continue;
            std::vector<std::string> tokens = split(Prefs::GetString(key));
            // One bad token rejects the whole list, but just for this action and device.
            bool ok = !tokens.empty() && std::all_of(tokens.begin(), tokens.end(), [&](const std::string& x) { return validToken(x, d); });
            if (!ok) {
                Log::error(cat("controls: the stored binding ", key, " is not a list of ", d == Actions::Device::Keys ? "key" : "pad",
                               " names; the default is kept"));
                continue;
            }
            (d == Actions::Device::Keys ? a.keys : a.pad) = tokens;
        }
    }
}

// A rebuild assigns over now, so a pointer from find or a reference into all() must not be kept
// across a define, a reload or a change of store.
Table& current() {
    Table& t = table();
    if (t.loadedFrom != &Prefs::current()) loadFromStore(t);
    return t;
}

ActionDef* findIn(std::vector<ActionDef>& v, const std::string& name) {
    for (ActionDef& a : v)
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace

void Actions::define(const ActionDef& def) {
    Table& t = table();
    // Replacing in place keeps the action's position in the list.
    if (ActionDef* a = findIn(t.defaults, def.name)) *a = def;
    else t.defaults.push_back(def);
    // The next current() then applies any stored binding to the new definition.
    t.loadedFrom = nullptr;
}

const std::vector<ActionDef>& Actions::all() { return current().now; }

const ActionDef* Actions::find(const std::string& name) { return findIn(current().now, name); }

const ActionDef* Actions::defaults(const std::string& name) { return findIn(table().defaults, name); }

bool Actions::isPadToken(const std::string& token) {
    GamepadButton b;
    if (Input::buttonFromName(token, b)) return true;
    return std::find(std::begin(stickTokens), std::end(stickTokens), token) != std::end(stickTokens);
}

bool Actions::tokenHeld(Device device, const std::string& token) {
    if (device == Device::Keys) return Input::getKeyNamed(token);
    GamepadButton b;
    if (Input::buttonFromName(token, b)) return Input::getButton(b);
    if (token == "leftx-") return Input::stickHeld(-1, 0);
    if (token == "leftx+") return Input::stickHeld(1, 0);
    // SDL's y axis points down, so minus is up.
    if (token == "lefty-") return Input::stickHeld(0, -1);
    if (token == "lefty+") return Input::stickHeld(0, 1);
    return false;
}

bool Actions::bind(const std::string& action, Device device, const std::string& token, std::string& why) {
    Table& t = current();
    ActionDef* a = findIn(t.now, action);
    if (!a || !a->remappable) {
        why = cat("no action ", action, " can be rebound");
        return false;
    }
    if (!validToken(token, device)) {
        why = cat("\"", token, "\" is not a ", device == Device::Keys ? "key" : "gamepad button");
        return false;
    }
    if (device == Device::Keys && std::find(std::begin(reservedKeys), std::end(reservedKeys), token) != std::end(reservedKeys)) {
        why = cat(token, " is kept for back, confirm and the window");
        return false;
    }
    // Fixed actions are compared too, so their tokens can't be taken. Keys and pad lists are
    // separate: "a" may be a key for one action and a button for another.
    for (const ActionDef& other : t.now) {
        if (other.name == action) continue;
        const auto& list = device == Device::Keys ? other.keys : other.pad;
        if (std::find(list.begin(), list.end(), token) != list.end()) {
            why = cat(token, " is already ", other.label);
            return false;
        }
    }
    (device == Device::Keys ? a->keys : a->pad) = {token};
    // Not null: now is built from defaults, so a name found there exists here too.
    const ActionDef* d = findIn(t.defaults, action);
    const auto& now = device == Device::Keys ? a->keys : a->pad;
    const auto& was = device == Device::Keys ? d->keys : d->pad;
    // With defaults "up" and "w", binding "up" leaves a shorter list, which differs and is stored
    // as "up". With the single default "x", binding "x" removes the stored key.
    if (now == was) Prefs::DeleteKey(storeKey(action, device));
    else Prefs::SetString(storeKey(action, device), join(now));
    return true;
}

void Actions::restoreDefaults() {
    Table& t = current();
    SettingsBatch b;
    for (const ActionDef& a : t.defaults) {
        b.deleteKey(storeKey(a.name, Device::Keys));
        b.deleteKey(storeKey(a.name, Device::Pad));
    }
    Prefs::Apply(b);
    // Set here as well, because loadedFrom still matches the store and current() would not
    // rebuild.
    t.now = t.defaults;
}

void Actions::reload() { table().loadedFrom = nullptr; }

std::string Actions::describe(const std::vector<std::string>& tokens) {
    std::string out;
    for (const std::string& t : tokens) out += (out.empty() ? "" : " / ") + t;
    return out.empty() ? "-" : out;
}
