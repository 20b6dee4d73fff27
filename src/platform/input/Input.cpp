/*
 * Turns raw touch, key, gamepad and focus events into a state that stays steady for a frame and
 * can be polled. The push functions append to a queue; beginFrame clears the previous frame's
 * changes, replays the queue into the single shared State and carries over events that would hide
 * a change from the frame. Physical keys, pad buttons and the left stick also feed a small set of
 * Keys by meaning, each source holding a Key through its own bit. Call beginFrame once per frame
 * before reading, since a second call wipes the pressed and released flags.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cctype>
#include <deque>
#include <map>

namespace {

// Applied by getAxis alone; the stick's direction flags work on the raw value.
constexpr float deadZone = 0.2f;
constexpr float stickPress = 0.5f, stickRelease = 0.35f;  // hysteresis for the stick's arrow keys

// One bit per source, so they combine in KeyState::holders. If keyboard and pad both hold Left,
// holders is 3; letting go of the keyboard leaves 2 and the Key stays down.
enum Holder : uint8_t { keyboard = 1, pad = 2, stick = 4, action = 8 };

// One queued change. Which fields count depends on kind: key events use name and leave id at 0,
// and axis events use value and leave phase at 0.
struct RawEvent {
    enum Kind { TouchEvent, KeyEvent, ButtonEvent, AxisEvent, Connected, Focus } kind;
    int id;      // finger, button or axis
    int phase;   // touch phase; or 1 down / 0 up
    glm::vec2 position{0, 0};
    RawEvent(Kind k, int i, int p, glm::vec2 at = {0, 0}) : kind(k), id(i), phase(p), position(at) {}
    float value = 0;
    std::string name;  // key events: the key's SDL name in lower case
};

// down lasts while some holder bit is set; pressed and released mark changes and last until the
// next beginFrame. Both can be true in one frame.
struct KeyState {
    uint8_t holders = 0;
    bool down = false, pressed = false, released = false;
};

// The physical keys that hold each Key by meaning.
struct Meaning {
    const char* name;
    Key key;
};
// Names must be lower case, as they are compared with event names that pushKeyNamed has lowered.
// Several names may share one Key.
constexpr Meaning meanings[] = {{"left", Key::Left},     {"right", Key::Right},        {"up", Key::Up},
                                {"down", Key::Down},     {"space", Key::Space},        {"escape", Key::Back},
                                {"backspace", Key::Back}, {"ac back", Key::Back},      {"return", Key::Enter},
                                {"keypad enter", Key::Enter}};
// The name each Key is pushed as.
constexpr const char* keyNames[] = {"left", "right", "up", "down", "space", "escape", "return"};

// Indexed by GamepadButton value, in both directions, so the order must follow that enum. The axis
// names below depend on GamepadAxis in the same way.
constexpr const char* buttonNames[] = {"a",      "b",      "x",      "y",      "back",    "start",     "leftshoulder", "rightshoulder",
                                       "dpup",   "dpdown", "dpleft", "dpright", "guide",  "leftstick", "rightstick"};
constexpr const char* axisNames[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct State {
    std::vector<Touch> touches;
    std::deque<RawEvent> queue;
    // Keys by meaning, fed by several sources; named below holds the physical keys, with an entry
    // made at a key's first event.
    std::array<KeyState, size_t(Key::Count)> keys{};
    std::map<std::string, KeyState> named;
    std::array<KeyState, size_t(GamepadButton::Count)> buttons{};
    std::array<float, size_t(GamepadAxis::Count)> axes{};
    // For each button the index of the Key it also holds, or -1 for none.
    std::array<int, size_t(GamepadButton::Count)> mirror{};
    bool stickLeft = false, stickRight = false, stickUp = false, stickDown = false;
    bool connected = false, disconnected = false;
    bool focused = true, focusLost = false, focusGained = false;
    // While set, key and button events still update named and buttons but are not passed on to
    // keys.
    bool capture = false;
    InputDevice last = InputDevice::None;
    void (*rumbleHandler)(float, int) = nullptr;
    int rumbles = 0;
    State() { resetMirror(); }
    void resetMirror() {
        mirror.fill(-1);
        mirror[size_t(GamepadButton::DpadLeft)] = int(Key::Left);
        mirror[size_t(GamepadButton::DpadRight)] = int(Key::Right);
        mirror[size_t(GamepadButton::DpadUp)] = int(Key::Up);
        mirror[size_t(GamepadButton::DpadDown)] = int(Key::Down);
        mirror[size_t(GamepadButton::A)] = int(Key::Enter);
    }
};

State& st() {
    static State s;
    return s;
}

// Key and button states change only through here, so down/up-this-frame stay consistent.
void setHeld(KeyState& k, uint8_t holder, bool on) {
    // Changes are judged on the holders as a whole, so a repeated down event or a second source
    // joining in does not count as a new press.
    bool was = k.holders != 0;
    k.holders = on ? uint8_t(k.holders | holder) : uint8_t(k.holders & ~holder);
    bool now = k.holders != 0;
    if (now && !was) k.pressed = true;
    if (!now && was) k.released = true;
    k.down = now;
}

void refreshStick(State& s) {
    float x = s.axes[size_t(GamepadAxis::LeftX)], y = s.axes[size_t(GamepadAxis::LeftY)];
    // A value of 0.4 keeps a held direction held but does not start one, so a stick resting near
    // the threshold doesn't flicker.
    auto flag = [](bool& f, float v) { f = f ? v > stickRelease : v > stickPress; };
    // Left is tested on the negated value, so opposite directions can't be held together.
    flag(s.stickLeft, -x);
    flag(s.stickRight, x);
    flag(s.stickUp, -y);  // SDL's y axis points down
    flag(s.stickDown, y);
    setHeld(s.keys[size_t(Key::Left)], stick, s.stickLeft);
    setHeld(s.keys[size_t(Key::Right)], stick, s.stickRight);
    setHeld(s.keys[size_t(Key::Down)], stick, s.stickDown);
    setHeld(s.keys[size_t(Key::Up)], stick, s.stickUp);
}

// A Key held by the keyboard while any physical key of its meaning is down.
void refreshMeaning(State& s, Key key) {
    bool any = false;
    for (const Meaning& m : meanings)
        if (m.key == key) {
            auto it = s.named.find(m.name);
            // With escape and backspace both down, Back is released when the second of them goes
            // up. This reads named, so the key's own state must be updated first.
            any = any || (it != s.named.end() && it->second.down);
        }
    setHeld(s.keys[size_t(key)], keyboard, any);
}

// A Key held by the pad while any button mirrored onto it is down.
void refreshMirror(State& s, int key) {
    if (key < 0) return;
    bool any = false;
    // Scans every button, because several may mirror onto the same Key and releasing one must not
    // drop the others' hold.
    for (size_t i = 0; i < s.mirror.size(); ++i) {
        if (s.mirror[i] == key && s.buttons[i].down) any = true;
    }
    setHeld(s.keys[size_t(key)], pad, any);
}

// An id occurs at most once in touches, since beginFrame adds a touch when this finds none.
Touch* find(State& s, int id) {
    for (Touch& t : s.touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}

}  // namespace

int Input::touchCount() { return int(st().touches.size()); }
const Touch& Input::getTouch(int index) {
    // The check disappears when NDEBUG is defined, so callers must stay below touchCount().
    assert(index >= 0 && index < touchCount() && "touch index out of range");
    return st().touches[size_t(index)];
}
// The list changes in beginFrame and reset, so references and pointers to touches should not be
// kept past the frame.
const std::vector<Touch>& Input::touches() { return st().touches; }
const Touch* Input::findTouch(int fingerId) { return find(st(), fingerId); }

bool Input::getKey(Key key) { return st().keys[size_t(key)].down; }
bool Input::getKeyDown(Key key) { return st().keys[size_t(key)].pressed; }
bool Input::getKeyUp(Key key) { return st().keys[size_t(key)].released; }

// Matches exact lower-case names, unlike the button and axis lookups, and uses "back" and "enter"
// where the physical names are "escape" and "return". key is left alone on failure.
bool Input::keyFromName(const std::string& name, Key& key) {
    static const std::pair<const char*, Key> names[] = {{"left", Key::Left},   {"right", Key::Right}, {"up", Key::Up},    {"down", Key::Down},
                                                        {"space", Key::Space}, {"back", Key::Back},   {"enter", Key::Enter}};
    for (auto& [n, k] : names)
        if (name == n) {
            key = k;
            return true;
        }
    return false;
}

bool Input::getKeyNamed(const std::string& name) {
    auto& n = st().named;
    // find rather than [], so asking about a key that has had no event adds no entry and reads as
    // not held.
    auto it = n.find(lower(name));
    return it != n.end() && it->second.down;
}
bool Input::getKeyNamedDown(const std::string& name) {
    auto& n = st().named;
    auto it = n.find(lower(name));
    return it != n.end() && it->second.pressed;
}
bool Input::getKeyNamedUp(const std::string& name) {
    auto& n = st().named;
    auto it = n.find(lower(name));
    return it != n.end() && it->second.released;
}
std::vector<std::string> Input::keysPressedThisFrame() {
    std::vector<std::string> out;
    // Comes out in name order, as named is a sorted map. It also works during capture, which lets
    // a caller see which key was hit without the Keys reacting.
    for (auto& [name, k] : st().named)
        if (k.pressed) out.push_back(name);
    return out;
}
std::vector<GamepadButton> Input::buttonsPressedThisFrame() {
    std::vector<GamepadButton> out;
    for (size_t i = 0; i < st().buttons.size(); ++i)
        if (st().buttons[i].pressed) out.push_back(GamepadButton(i));
    return out;
}
// Ignores case. On failure button keeps its old value.
bool Input::buttonFromName(const std::string& name, GamepadButton& button) {
    std::string n = lower(name);
    for (size_t i = 0; i < std::size(buttonNames); ++i)
        if (n == buttonNames[i]) {
            button = GamepadButton(i);
            return true;
        }
    return false;
}
const char* Input::buttonName(GamepadButton button) {
    // A value past the table, such as Count, gives an empty string rather than null.
    return size_t(button) < std::size(buttonNames) ? buttonNames[size_t(button)] : "";
}
bool Input::axisFromName(const std::string& name, GamepadAxis& axis) {
    std::string n = lower(name);
    for (size_t i = 0; i < std::size(axisNames); ++i)
        if (n == axisNames[i]) {
            axis = GamepadAxis(i);
            return true;
        }
    return false;
}
bool Input::stickHeld(int dx, int dy) {
    const State& s = st();
    // The signs choose directions, with positive dy down. Given both dx and dy, either one being
    // held is enough; 0, 0 is false.
    return (dx < 0 && s.stickLeft) || (dx > 0 && s.stickRight) || (dy < 0 && s.stickUp) || (dy > 0 && s.stickDown);
}

bool Input::getButton(GamepadButton b) { return st().buttons[size_t(b)].down; }
bool Input::getButtonDown(GamepadButton b) { return st().buttons[size_t(b)].pressed; }
bool Input::getButtonUp(GamepadButton b) { return st().buttons[size_t(b)].released; }
float Input::getAxis(GamepadAxis a) {
    float v = st().axes[size_t(a)];
    if (std::fabs(v) < deadZone) return 0;
    // Rescales the rest of the range so output starts from 0 at the edge of the dead zone and
    // still reaches 1: 0.6 gives (0.6 - 0.2) / 0.8 = 0.5.
    return (v - std::copysign(deadZone, v)) / (1 - deadZone);
}
bool Input::gamepadConnected() { return st().connected; }
bool Input::gamepadDisconnected() { return st().disconnected; }
InputDevice Input::lastDevice() { return st().last; }

void Input::mirrorButton(GamepadButton button, Key key) {
    if (button == GamepadButton::Count) return;
    // Key::Count removes the mirroring. A button has one Key at most, so a new one replaces the
    // old.
    st().mirror[size_t(button)] = key == Key::Count ? -1 : int(key);
}
void Input::setCapture(bool on) { st().capture = on; }
bool Input::capturing() { return st().capture; }

void Input::holdKeyNow(Key key, bool held) {
    // Takes effect at once instead of through the queue. Call it after beginFrame, which would
    // otherwise clear the pressed flag before anyone reads it. The separate holder bit leaves
    // holds by other sources alone.
    if (key != Key::Count) setHeld(st().keys[size_t(key)], action, held);
}

bool Input::hasFocus() { return st().focused; }
bool Input::focusLost() { return st().focusLost; }
bool Input::focusGained() { return st().focusGained; }

void Input::rumble(float strength, int ms) {
    State& s = st();
    // Counted even when no pad or handler is there to carry it out.
    ++s.rumbles;
    if (s.rumbleHandler && s.connected) s.rumbleHandler(std::clamp(strength, 0.0f, 1.0f), std::max(0, ms));
}
void Input::setRumbleHandler(void (*handler)(float, int)) { st().rumbleHandler = handler; }
int Input::rumbleCount() { return st().rumbles; }

void Input::pushTouch(int fingerId, TouchPhase phase, glm::vec2 position) {
    st().queue.push_back({RawEvent::TouchEvent, fingerId, int(phase), position});
}
void Input::pushKey(Key key, bool down) {
    // Goes by physical name so it takes the same path as real key events: Key::Back arrives as
    // "escape". A Key beyond the name table is dropped.
    if (size_t(key) < std::size(keyNames)) pushKeyNamed(keyNames[size_t(key)], down);
}
void Input::pushKeyNamed(const std::string& name, bool down) {
    RawEvent e{RawEvent::KeyEvent, 0, down ? 1 : 0};
    e.name = lower(name);
    st().queue.push_back(std::move(e));
}
void Input::pushFocus(bool focused) { st().queue.push_back({RawEvent::Focus, 0, focused ? 1 : 0}); }
void Input::pushGamepadButton(GamepadButton b, bool down) { st().queue.push_back({RawEvent::ButtonEvent, int(b), down ? 1 : 0}); }
void Input::pushGamepadAxis(GamepadAxis a, float value) {
    RawEvent e{RawEvent::AxisEvent, int(a), 0};
    e.value = std::clamp(value, -1.0f, 1.0f);
    st().queue.push_back(e);
}
void Input::setGamepadConnected(bool connected) { st().queue.push_back({RawEvent::Connected, 0, connected ? 1 : 0}); }

// Queues the releases instead of applying them, so they show at the next beginFrame as ordinary
// changes with their released flags. Zeroing the axes also lets go of the stick's directions.
void Input::cancelAll() {
    State& s = st();
    // Touches already ended or cancelled are about to be removed and need no second end.
    for (const Touch& t : s.touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) pushTouch(t.fingerId, TouchPhase::Canceled, t.position);
    for (auto& [name, k] : s.named)
        if (k.down) pushKeyNamed(name, false);
    for (size_t b = 0; b < s.buttons.size(); ++b)
        if (s.buttons[b].down) pushGamepadButton(GamepadButton(b), false);
    for (size_t a = 0; a < s.axes.size(); ++a) pushGamepadAxis(GamepadAxis(a), 0);
}

void Input::beginFrame() {
    State& s = st();
    // An ended touch stays listed for the frame in which it ended and goes here. This must come
    // before the phases are reset, or the end would be forgotten and the touch would stay.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : s.touches) t.phase = TouchPhase::Stationary, t.deltaPosition = {0, 0};
    for (auto& k : s.keys) k.pressed = k.released = false;
    for (auto& b : s.buttons) b.pressed = b.released = false;
    for (auto& [name, k] : s.named) k.pressed = k.released = false;
    s.disconnected = s.focusLost = s.focusGained = false;

    // An id that already changed this frame in a way the frame must show (began, went down)
    // keeps its later events for the next frame, so that no change is lost between frames.
    std::vector<int> heldTouches, heldButtons;
    std::vector<std::string> heldKeys;
    // Deferred events gather here in their order; put back on the queue they would be met again in
    // this same loop.
    std::deque<RawEvent> later;
    auto holds = [](const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); };
    while (!s.queue.empty()) {
        RawEvent e = s.queue.front();
        s.queue.pop_front();
        switch (e.kind) {
        case RawEvent::TouchEvent: {
            if (holds(heldTouches, e.id)) {
                later.push_back(e);
                break;
            }
            Touch* t = find(s, e.id);
            auto phase = TouchPhase(e.phase);
            if (phase == TouchPhase::Began) {
                s.last = InputDevice::Touch;
                if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) {
                    // The id was lifted this frame and a new touch took it: the new touch begins
                    // next frame, or the lift would be lost and the new touch read as a move.
                    heldTouches.push_back(e.id);
                    later.push_back(e);
                } else if (t && t->phase != TouchPhase::Began) {
                    // A second begin for a finger that is still down counts as a move.
                    t->deltaPosition += e.position - t->position;
                    t->position = e.position;
                    t->phase = TouchPhase::Moved;
                } else if (!t) {
                    s.touches.push_back({e.id, TouchPhase::Began, e.position, {0, 0}});
                }
            } else if (!t) {
                // Moves or ends of a touch we never saw begin: nothing to report.
            } else if (phase == TouchPhase::Moved) {
                // Deltas add up over the frame: from x 10, moves to 14 and then 19 leave a delta
                // of 9.
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                // A touch that moves in its first frame still reports Began, so the start isn't
                // missed.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            } else if (t->phase == TouchPhase::Began) {
                // Begun and lifted within one frame: the lift waits, and later events of this id
                // wait behind it.
                heldTouches.push_back(e.id);
                later.push_back(e);
            } else {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                t->phase = phase;
            }
            break;
        }
        case RawEvent::KeyEvent: {
            KeyState& k = s.named[e.name];
            // For down, up, down, up arriving together, the first frame shows the first down. The
            // second applies the up and the next down, showing released and pressed, and the last
            // up waits for the third. Once one event of a key waits, its later ones must too, or
            // they would overtake it.
            if (std::find(heldKeys.begin(), heldKeys.end(), e.name) != heldKeys.end() || (!e.phase && k.pressed)) {
                heldKeys.push_back(e.name);
                later.push_back(e);
                break;
            }
            if (e.phase) s.last = InputDevice::Keyboard;
            setHeld(k, keyboard, e.phase != 0);
            if (!s.capture)
                for (const Meaning& m : meanings)
                    if (e.name == m.name) refreshMeaning(s, m.key);
            break;
        }
        case RawEvent::ButtonEvent: {
            KeyState& b = s.buttons[size_t(e.id)];
            int mirrored = s.mirror[size_t(e.id)];
            // A release also waits when the mirrored Key was pressed this frame, even if the
            // button itself went down earlier.
            bool mirrorPressed = mirrored >= 0 && s.keys[size_t(mirrored)].pressed;
            if (holds(heldButtons, e.id) || (!e.phase && (b.pressed || mirrorPressed))) {
                heldButtons.push_back(e.id);
                later.push_back(e);
                break;
            }
            if (e.phase) s.last = InputDevice::Gamepad;
            setHeld(b, pad, e.phase != 0);
            // After setHeld, because refreshMirror reads the button's new state.
            if (!s.capture) refreshMirror(s, mirrored);
            break;
        }
        case RawEvent::AxisEvent:
            s.axes[size_t(e.id)] = e.value;
            // Small readings from a resting stick don't make the gamepad the last used device.
            if (std::fabs(e.value) > stickPress) s.last = InputDevice::Gamepad;
            refreshStick(s);
            break;
        case RawEvent::Connected:
            if (s.connected && !e.phase) {
                // A pad pulled out lets go of everything it held, so the hero stops.
                s.disconnected = true;
                for (size_t b = 0; b < s.buttons.size(); ++b) setHeld(s.buttons[b], pad, false);
                // Clears just the pad's bit, so a Key also held on the keyboard stays down. The
                // stick has its own bit, released by refreshStick once the axes are zero.
                for (size_t k = 0; k < s.keys.size(); ++k) setHeld(s.keys[k], pad, false);
                s.axes.fill(0);
                refreshStick(s);
            }
            s.connected = e.phase != 0;
            break;
        case RawEvent::Focus:
            // Flags are set on a change, not on a repeated report. Losing and regaining focus
            // within one frame sets both.
            if (s.focused && !e.phase) s.focusLost = true;
            if (!s.focused && e.phase) s.focusGained = true;
            s.focused = e.phase != 0;
            break;
        }
    }
    // The queue is empty by now, so the deferred events come first next frame, ahead of anything
    // pushed later.
    s.queue = std::move(later);
}

void Input::reset() {
    auto handler = st().rumbleHandler;  // the platform's, installed with the input system
    // Drops touches, held keys, queued events and the rumble count, and brings back the default
    // mirroring. It would also clear the handler, hence the copy.
    st() = State();
    st().rumbleHandler = handler;
}
