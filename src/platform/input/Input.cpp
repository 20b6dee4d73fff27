#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <deque>

namespace {

constexpr float deadZone = 0.2f;
constexpr float stickPress = 0.5f, stickRelease = 0.35f;  // hysteresis for the stick's arrow keys

enum Holder : uint8_t { keyboard = 1, pad = 2, stick = 4 };

struct RawEvent {
    enum Kind { TouchEvent, KeyEvent, ButtonEvent, AxisEvent, Connected } kind;
    int id;      // finger, key, button or axis
    int phase;   // touch phase; or 1 down / 0 up
    glm::vec2 position{0, 0};
    float value = 0;
};

struct KeyState {
    uint8_t holders = 0;
    bool down = false, pressed = false, released = false;
};

struct State {
    std::vector<Touch> touches;
    std::deque<RawEvent> queue;
    std::array<KeyState, size_t(Key::Count)> keys{};
    std::array<KeyState, size_t(GamepadButton::Count)> buttons{};
    std::array<float, size_t(GamepadAxis::Count)> axes{};
    std::array<int, size_t(GamepadButton::Count)> mirror{};
    bool stickLeft = false, stickRight = false, stickUp = false, stickDown = false;
    bool connected = false;
    InputDevice last = InputDevice::None;
    State() { resetMirror(); }
    void resetMirror() {
        mirror.fill(-1);
        mirror[size_t(GamepadButton::DpadLeft)] = int(Key::Left);
        mirror[size_t(GamepadButton::DpadRight)] = int(Key::Right);
        mirror[size_t(GamepadButton::DpadUp)] = int(Key::Up);
        mirror[size_t(GamepadButton::DpadDown)] = int(Key::Down);
        mirror[size_t(GamepadButton::A)] = int(Key::Up);
        mirror[size_t(GamepadButton::B)] = int(Key::Back);
        mirror[size_t(GamepadButton::Start)] = int(Key::Back);
    }
};

State& st() {
    static State s;
    return s;
}

// Key and button states change only through here, so down/up-this-frame stay consistent.
void setHeld(KeyState& k, uint8_t holder, bool on) {
    bool was = k.holders != 0;
    k.holders = on ? uint8_t(k.holders | holder) : uint8_t(k.holders & ~holder);
    bool now = k.holders != 0;
    if (now && !was) k.pressed = true;
    if (!now && was) k.released = true;
    k.down = now;
}

void refreshStick(State& s) {
    float x = s.axes[size_t(GamepadAxis::LeftX)], y = s.axes[size_t(GamepadAxis::LeftY)];
    auto flag = [](bool& f, float v) { f = f ? v > stickRelease : v > stickPress; };
    flag(s.stickLeft, -x);
    flag(s.stickRight, x);
    flag(s.stickUp, -y);  // SDL's y axis points down
    flag(s.stickDown, y);
    setHeld(s.keys[size_t(Key::Left)], stick, s.stickLeft);
    setHeld(s.keys[size_t(Key::Right)], stick, s.stickRight);
    setHeld(s.keys[size_t(Key::Down)], stick, s.stickDown);
    // Up on the stick is not a jump: only the d-pad and A hold Up.
}

Touch* find(State& s, int id) {
    for (Touch& t : s.touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}

}  // namespace

int Input::touchCount() { return int(st().touches.size()); }
const Touch& Input::getTouch(int index) {
    assert(index >= 0 && index < touchCount() && "touch index out of range");
    return st().touches[size_t(index)];
}
const std::vector<Touch>& Input::touches() { return st().touches; }
const Touch* Input::findTouch(int fingerId) { return find(st(), fingerId); }

bool Input::getKey(Key key) { return st().keys[size_t(key)].down; }
bool Input::getKeyDown(Key key) { return st().keys[size_t(key)].pressed; }
bool Input::getKeyUp(Key key) { return st().keys[size_t(key)].released; }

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

bool Input::getButton(GamepadButton b) { return st().buttons[size_t(b)].down; }
bool Input::getButtonDown(GamepadButton b) { return st().buttons[size_t(b)].pressed; }
bool Input::getButtonUp(GamepadButton b) { return st().buttons[size_t(b)].released; }
float Input::getAxis(GamepadAxis a) {
    float v = st().axes[size_t(a)];
    if (std::fabs(v) < deadZone) return 0;
    return (v - std::copysign(deadZone, v)) / (1 - deadZone);
}
bool Input::gamepadConnected() { return st().connected; }
InputDevice Input::lastDevice() { return st().last; }

void Input::mirrorButton(GamepadButton button, Key key) {
    if (button == GamepadButton::Count) return;
    st().mirror[size_t(button)] = key == Key::Count ? -1 : int(key);
}

void Input::pushTouch(int fingerId, TouchPhase phase, glm::vec2 position) {
    st().queue.push_back({RawEvent::TouchEvent, fingerId, int(phase), position});
}
void Input::pushKey(Key key, bool down) { st().queue.push_back({RawEvent::KeyEvent, int(key), down ? 1 : 0}); }
void Input::pushGamepadButton(GamepadButton b, bool down) { st().queue.push_back({RawEvent::ButtonEvent, int(b), down ? 1 : 0}); }
void Input::pushGamepadAxis(GamepadAxis a, float value) {
    RawEvent e{RawEvent::AxisEvent, int(a), 0};
    e.value = std::clamp(value, -1.0f, 1.0f);
    st().queue.push_back(e);
}
void Input::setGamepadConnected(bool connected) { st().queue.push_back({RawEvent::Connected, 0, connected ? 1 : 0}); }

void Input::cancelAll() {
    State& s = st();
    for (const Touch& t : s.touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) pushTouch(t.fingerId, TouchPhase::Canceled, t.position);
    for (size_t k = 0; k < s.keys.size(); ++k)
        if (s.keys[k].holders & keyboard) pushKey(Key(k), false);
    for (size_t b = 0; b < s.buttons.size(); ++b)
        if (s.buttons[b].down) pushGamepadButton(GamepadButton(b), false);
    for (size_t a = 0; a < s.axes.size(); ++a) pushGamepadAxis(GamepadAxis(a), 0);
}

void Input::beginFrame() {
    State& s = st();
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : s.touches) t.phase = TouchPhase::Stationary, t.deltaPosition = {0, 0};
    for (auto& k : s.keys) k.pressed = k.released = false;
    for (auto& b : s.buttons) b.pressed = b.released = false;

    // An id that already changed this frame in a way the frame must show (began, went down)
    // keeps its later events for the next frame, so that no change is lost between frames.
    std::vector<int> heldTouches, heldKeys, heldButtons;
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
                if (t && t->phase != TouchPhase::Began) {
                    t->deltaPosition += e.position - t->position;
                    t->position = e.position;
                    t->phase = TouchPhase::Moved;
                } else if (!t) {
                    s.touches.push_back({e.id, TouchPhase::Began, e.position, {0, 0}});
                }
            } else if (!t) {
                // Moves or ends of a touch we never saw begin: nothing to report.
            } else if (phase == TouchPhase::Moved) {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            } else if (t->phase == TouchPhase::Began) {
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
            KeyState& k = s.keys[size_t(e.id)];
            if (holds(heldKeys, e.id) || (!e.phase && k.pressed)) {
                heldKeys.push_back(e.id);
                later.push_back(e);
                break;
            }
            if (e.phase) s.last = InputDevice::Keyboard;
            setHeld(k, keyboard, e.phase != 0);
            break;
        }
        case RawEvent::ButtonEvent: {
            KeyState& b = s.buttons[size_t(e.id)];
            int mirrored = s.mirror[size_t(e.id)];
            bool mirrorPressed = mirrored >= 0 && s.keys[size_t(mirrored)].pressed;
            if (holds(heldButtons, e.id) || (!e.phase && (b.pressed || mirrorPressed))) {
                heldButtons.push_back(e.id);
                later.push_back(e);
                break;
            }
            if (e.phase) s.last = InputDevice::Gamepad;
            setHeld(b, pad, e.phase != 0);
            if (mirrored >= 0) {
                // Several pad buttons may hold one key: it stays held while any of them is down.
                bool any = false;
                for (size_t i = 0; i < s.mirror.size(); ++i)
                    if (s.mirror[i] == mirrored && s.buttons[i].down) any = true;
                setHeld(s.keys[size_t(mirrored)], pad, any);
            }
            break;
        }
        case RawEvent::AxisEvent:
            s.axes[size_t(e.id)] = e.value;
            if (std::fabs(e.value) > stickPress) s.last = InputDevice::Gamepad;
            refreshStick(s);
            break;
        case RawEvent::Connected:
            s.connected = e.phase != 0;
            break;
        }
    }
    s.queue = std::move(later);
}

void Input::reset() { st() = State(); }
