#pragma once
// Touches, keys and the gamepad, as the game sees them during one frame. Raw input (SDL events,
// or the scenario runner and tests) is pushed in between frames and taken in at the start of the
// next, so a touch acts no later than the next frame. A touch that begins and ends between two
// frames still shows as Began in one frame and Ended in the next; likewise a quick key press.
//
// Positions are screen pixels, origin at the top left. The mouse's left button is a touch.

#include <glm/vec2.hpp>
#include <string>
#include <vector>

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0, 0};
    glm::vec2 deltaPosition{0, 0};  // since the last frame
};

/// The keys the game reads by meaning. Back is Escape or Backspace on a keyboard and the back key
/// on Android; Enter is Return; the arrows also come from the d-pad and the left stick.
/// Every other key is read by its SDL name (`getKeyNamed`).
enum class Key { Left, Right, Up, Down, Space, Back, Enter, Count };

enum class GamepadButton {
    A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, Guide, LeftStick, RightStick, Count
};
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

/// What the player used last: on-screen controls show for Touch and fade for the others.
enum class InputDevice { None, Touch, Keyboard, Gamepad };

class Input {
public:
    static constexpr int mouseFingerId = -1;

    static int touchCount();
    static const Touch& getTouch(int index);
    static const std::vector<Touch>& touches();
    /// The touch with that id this frame, or null.
    static const Touch* findTouch(int fingerId);

    /// Held now (by the keyboard, or by the gamepad control mirrored onto it).
    static bool getKey(Key key);
    /// Went down / up in this frame.
    static bool getKeyDown(Key key);
    static bool getKeyUp(Key key);
    /// "left" "right" "up" "down" "space" "back" "enter"; false if unknown.
    static bool keyFromName(const std::string& name, Key& key);

    /// A physical key by its SDL name in lower case ("x", "return", "escape", "f11", "left").
    static bool getKeyNamed(const std::string& name);
    static bool getKeyNamedDown(const std::string& name);
    static bool getKeyNamedUp(const std::string& name);
    /// The named keys that went down in this frame (recording a new binding).
    static std::vector<std::string> keysPressedThisFrame();
    /// The gamepad buttons that went down in this frame.
    static std::vector<GamepadButton> buttonsPressedThisFrame();
    /// SDL's controller button names: "a" "b" "x" "y" "back" "start" "leftshoulder" "dpleft" ...
    static bool buttonFromName(const std::string& name, GamepadButton& button);
    static const char* buttonName(GamepadButton button);
    /// "leftx" "lefty" "rightx" "righty" "lefttrigger" "righttrigger".
    static bool axisFromName(const std::string& name, GamepadAxis& axis);
    /// The left stick pushed past its press point along x (dx -1 / 1) or y (dy -1 up / 1 down).
    static bool stickHeld(int dx, int dy);
    static bool getButton(GamepadButton button);
    static bool getButtonDown(GamepadButton button);
    static bool getButtonUp(GamepadButton button);
    /// -1..1 with a dead zone applied.
    static float getAxis(GamepadAxis axis);
    static bool gamepadConnected();

    /// A gamepad went away in this frame (the last one: none is left).
    static bool gamepadDisconnected();

    static InputDevice lastDevice();

    /// The gamepad button that also holds `key` (the d-pad and left stick hold the arrows by
    /// default, A holds Enter). Pass Key::Count to unmap.
    static void mirrorButton(GamepadButton button, Key key);
    /// While capturing (a binding being recorded), keys and buttons keep their meanings to
    /// themselves: no Key, arrow, Back or Enter is held by them, only their names and buttons.
    static void setCapture(bool on);
    static bool capturing();
    /// Holds or lets go of a Key at once, within the frame (the action layer: pad B is Back
    /// whenever no in-level control takes it).
    static void holdKeyNow(Key key, bool held);

    /// The window or app has the focus; lost / gained in this frame.
    static bool hasFocus();
    static bool focusLost();
    static bool focusGained();

    /// A rumble of the gamepad at strength 0..1 for ms milliseconds, through the platform's
    /// handler (SDL haptics when there is a window); counted for tests.
    static void rumble(float strength, int ms);
    static void setRumbleHandler(void (*handler)(float strength, int ms));
    static int rumbleCount();

    // Raw input. Phases pushed are Began, Moved, Ended or Canceled.
    static void pushTouch(int fingerId, TouchPhase phase, glm::vec2 position);
    static void pushKey(Key key, bool down);
    /// A physical key by its SDL name (any case); the names of the Key values hold them too.
    static void pushKeyNamed(const std::string& name, bool down);
    static void pushFocus(bool focused);
    static void pushGamepadButton(GamepadButton button, bool down);
    static void pushGamepadAxis(GamepadAxis axis, float value);
    static void setGamepadConnected(bool connected);
    /// Ends every touch and releases every key (focus lost, app sent to the background).
    static void cancelAll();

    /// Takes in the raw input pushed since the last frame; the input system calls it first thing.
    static void beginFrame();
    /// Forgets all state (tests, a new engine).
    static void reset();
};
