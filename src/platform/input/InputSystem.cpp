/*
 * Turns SDL's event queue into raw input for Input, once a frame. The system's beginFrame first
 * drains the queue, pushing keys, mouse, fingers, gamepad and focus changes, and then has Input
 * take in all that was pushed. The open gamepads and the finger numbers are kept at file scope,
 * shared by the event pump, the rumble handler and the destructor. Headless runs leave SDL alone
 * and only take in what other code has pushed. A few events are acted on here as well: quitting,
 * the F11 and F3 keys, and remembering the window's size.
 */
#include "platform/input/InputSystem.h"

#include "platform/physics/Physics.h"

#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/store/SettingsStore.h"

#include <SDL.h>
#include <cctype>
#include <filesystem>
#include <map>

namespace {

std::map<SDL_FingerID, int> fingerIds;      // SDL's 64-bit finger ids as small, reused numbers
// Keyed by instance id, because that is what a removal event carries; an added event carries a
// device index instead.
std::map<SDL_JoystickID, SDL_GameController*> controllers;

// Gives a finger the lowest number no other finger holds and keeps it until the finger lifts. With
// 0 and 1 down, lifting 0 lets the next new finger have 0 while the other stays 1. Numbers start
// at 0, so they cannot meet the mouse's id of -1.
int smallId(SDL_FingerID finger) {
    auto it = fingerIds.find(finger);
    if (it != fingerIds.end()) return it->second;
    auto taken = [](int id) {
        for (auto& [f, used] : fingerIds)
            if (used == id) return true;
        return false;
    };
    int id = 0;
    while (taken(id)) ++id;
    fingerIds[finger] = id;
    return id;
}

// Keys go to the game by their SDL names in lower case; Input gives the arrows, Escape and
// Return their meanings.
std::string keyName(SDL_Keycode k) {
    if (k == SDLK_AC_BACK) return "ac back";
    std::string name = SDL_GetKeyName(k);
    // The cast matters for names with non-ASCII letters: tolower is undefined for negative char
    // values. "Return" becomes "return".
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Returns false and leaves `out` unset for a button the game has no value for, so callers must
// test the result before reading it.
bool mapButton(int b, GamepadButton& out) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DpadRight; return true;
    case SDL_CONTROLLER_BUTTON_GUIDE: out = GamepadButton::Guide; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = GamepadButton::LeftStick; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = GamepadButton::RightStick; return true;
    default: return false;
    }
}

// Mouse coordinates are in window points; the frame may have more pixels (high-DPI screens).
glm::vec2 toPixels(Uint32 windowId, int x, int y) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    int ww = 0, wh = 0;
    if (w) SDL_GetWindowSize(w, &ww, &wh);
    // With the window gone or without a size there is no scale to apply, and dividing by zero has
    // to be avoided, so the point passes through unscaled.
    if (ww <= 0 || wh <= 0) return {float(x), float(y)};
    // In a window 1280 points wide with a frame of 2560 pixels, x = 640 becomes 640 * 2560 / 1280
    // = 1280.
    return {float(x) * float(Screen::width()) / float(ww), float(y) * float(Screen::height()) / float(wh)};
}

void toggleFullscreen(Uint32 windowId) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) return;
    // The desktop flag includes the bit of plain full screen, so this test is true for either
    // kind.
    bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The next start opens the same way (read where the window is made).
    Prefs::SetInt("Window.Fullscreen", full ? 0 : 1);
}

void rememberWindowSize(Uint32 windowId, int width, int height) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    // Only the size of an ordinary window is kept. Saving a maximized or full-screen size would
    // overwrite the one to return to.
    if (!w || (SDL_GetWindowFlags(w) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) return;
    if (width < 160 || height < 90) return;
    SettingsBatch b;
    b.setInt("Window.Width", width).setInt("Window.Height", height);
    Prefs::Apply(b);
}

void rumbleAll(float strength, int ms) {
    // Strength must lie in 0..1, as a float beyond the range of Uint16 has no defined conversion.
    // 0.5 gives 32767, sent to both motors of each pad; a pad that cannot rumble is logged and the
    // loop goes on.
    auto level = Uint16(strength * 65535.0f);
    for (auto& [id, c] : controllers)
        if (SDL_GameControllerRumble(c, level, level, Uint32(ms)) != 0)
            Log::info(cat("gamepad rumble not supported: ", SDL_GetError()));
}

// Extra controller mappings a player may drop into the data folder, one SDL mapping a line.
void loadMappings(const std::string& dataDir) {
    if (dataDir.empty()) return;
    std::filesystem::path file = std::filesystem::path(dataDir) / "gamecontrollerdb.txt";
    std::error_code ec;
    // The error code form of exists reports trouble through `ec` instead of throwing, so an
    // unreadable folder counts as having no file.
    if (!std::filesystem::exists(file, ec)) return;
    int added = SDL_GameControllerAddMappingsFromFile(file.string().c_str());
    if (added < 0) Log::error(cat("gamepad mappings in ", file.string(), " not read: ", SDL_GetError()));
    else Log::info(cat("gamepad mappings: ", added, " from ", file.string()));
}

// Depends on the whole map: with two pads open, unplugging one still reports connected.
void updateConnected() { Input::setGamepadConnected(!controllers.empty()); }

// Runs until the queue is empty and pushes in order of arrival, so a press and release that both
// came since the last frame both reach Input.
void pumpSdl() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: Engine::current().quit(); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The system repeats a held key as further key-down events; dropping them keeps one
            // press from counting as many.
            if (e.key.repeat) break;
            // The break keeps this press from reaching Input, so the game does not also see F11 go
            // down. F3 below works the same way.
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) {
                toggleFullscreen(e.key.windowID);
                break;
            }
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3) {
                Physics::setDebugDraw(!Physics::debugDraw());
                break;
            }
            if (e.key.keysym.sym != SDLK_UNKNOWN) Input::pushKeyNamed(keyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events; SDL's mouse copies of them are skipped.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            Input::pushTouch(Input::mouseFingerId, e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended,
                             toPixels(e.button.windowID, e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            // Moving the mouse without the left button held is no touch, so there is nothing to
            // move.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
            Input::pushTouch(Input::mouseFingerId, TouchPhase::Moved, toPixels(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, so they scale straight to
            // frame pixels: 0.25 across a 1920 pixel frame is 480. Mouse positions need toPixels
            // instead.
            glm::vec2 at{e.tfinger.x * float(Screen::width()), e.tfinger.y * float(Screen::height())};
            int id = smallId(e.tfinger.fingerId);
            TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
            Input::pushTouch(id, phase, at);
            // Freed only after Ended has been pushed under the same number that Began used.
            if (e.type == SDL_FINGERUP) fingerIds.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                // The device index in this event is good only for opening; the instance id must be
                // asked of the opened pad so that the removal event finds it.
                controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
                Log::info(cat("gamepad connected: ", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "unnamed"));
                updateConnected();
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = controllers.find(e.cdevice.which);
            if (it != controllers.end()) {
                SDL_GameControllerClose(it->second);
                controllers.erase(it);
                Log::info("gamepad disconnected");
                updateConnected();
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            GamepadButton b;
            if (mapButton(e.cbutton.button, b)) Input::pushGamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            int axis = e.caxis.axis;
            // Sticks come out at about -1 to 1 and triggers at 0 to 1; 16384 gives about 0.5. No
            // dead zone is applied at this point.
            float v = float(e.caxis.value) / 32767.0f;
            if (axis == SDL_CONTROLLER_AXIS_LEFTX) Input::pushGamepadAxis(GamepadAxis::LeftX, v);
            else if (axis == SDL_CONTROLLER_AXIS_LEFTY) Input::pushGamepadAxis(GamepadAxis::LeftY, v);
            else if (axis == SDL_CONTROLLER_AXIS_RIGHTX) Input::pushGamepadAxis(GamepadAxis::RightX, v);
            else if (axis == SDL_CONTROLLER_AXIS_RIGHTY) Input::pushGamepadAxis(GamepadAxis::RightY, v);
            else if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) Input::pushGamepadAxis(GamepadAxis::LeftTrigger, v);
            else if (axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) Input::pushGamepadAxis(GamepadAxis::RightTrigger, v);
            break;
        }
        case SDL_WINDOWEVENT:
            // A walk button held while the window loses focus would otherwise walk on forever;
            // the game pauses on the focus event.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                Input::cancelAll();
                Input::pushFocus(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                Input::pushFocus(true);
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                rememberWindowSize(e.window.windowID, e.window.data1, e.window.data2);
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // The same two steps as for a window losing focus, for platforms that report it as an
            // app event.
            Input::cancelAll();
            Input::pushFocus(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND: Input::pushFocus(true); break;
        default: break;
        }
    }
}

// Initialising this constant registers the module as the program loads; the lambda then builds the
// system for an engine from its configuration.
[[maybe_unused]] const bool installed = registerModule("input", Phase::Input, [](Engine& engine, const AppConfig& config) {
    bool platform = !config.headless;
    if (platform) {
        // Keeps SDL from inventing finger events for the mouse, which would make one click arrive
        // as two touches.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        // Without this hint Android handles the back button itself and no key event for it
        // arrives.
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
            Log::error(cat("input: no gamepad support (", SDL_GetError(), ")"));
            // Tries again without gamepads, so that keyboard, mouse and touch can still work.
            SDL_InitSubSystem(SDL_INIT_EVENTS);
        } else {
            loadMappings(config.dataDir);
        }
    }
    engine.addSystem(std::make_unique<InputSystem>(platform));
    if (platform) Input::setRumbleHandler(rumbleAll);
});

}  // namespace

// Starts from a clean state, so keys or touches held under an earlier engine do not carry over.
InputSystem::InputSystem(bool platformEvents) : platformEvents_(platformEvents) { Input::reset(); }

InputSystem::~InputSystem() {
    if (platformEvents_) {
        // The pads must be closed while the controller subsystem is still up, hence before
        // SDL_QuitSubSystem.
        for (auto& [id, c] : controllers) SDL_GameControllerClose(c);
        controllers.clear();
        fingerIds.clear();
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    }
    Input::reset();
    // The handler walks the controller map, which has been emptied by now in a windowed run.
    Input::setRumbleHandler(nullptr);
}

void InputSystem::beginFrame() {
    // Pumping comes first so that events waiting now count in this frame; the other way round they
    // would act one frame late.
    if (platformEvents_) pumpSdl();
    Input::beginFrame();
}
