#include "platform/input/InputSystem.h"

#include "platform/physics/Physics.h"

#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"

#include <SDL.h>
#include <map>

namespace {

std::map<SDL_FingerID, int> fingerIds;      // SDL's 64-bit finger ids as small, reused numbers
std::map<SDL_JoystickID, SDL_GameController*> controllers;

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

bool mapKey(SDL_Keycode k, Key& out) {
    switch (k) {
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_UP: out = Key::Up; return true;
    case SDLK_DOWN: out = Key::Down; return true;
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: out = Key::Back; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = Key::Enter; return true;
    default: return false;
    }
}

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
    default: return false;
    }
}

// Mouse coordinates are in window points; the frame may have more pixels (high-DPI screens).
glm::vec2 toPixels(Uint32 windowId, int x, int y) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    int ww = 0, wh = 0;
    if (w) SDL_GetWindowSize(w, &ww, &wh);
    if (ww <= 0 || wh <= 0) return {float(x), float(y)};
    return {float(x) * float(Screen::width()) / float(ww), float(y) * float(Screen::height()) / float(wh)};
}

void toggleFullscreen(Uint32 windowId) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) return;
    bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void updateConnected() { Input::setGamepadConnected(!controllers.empty()); }

void pumpSdl() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: Engine::current().quit(); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) {
                toggleFullscreen(e.key.windowID);
                break;
            }
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3) {
                Physics::setDebugDraw(!Physics::debugDraw());
                break;
            }
            Key k;
            if (mapKey(e.key.keysym.sym, k)) Input::pushKey(k, e.type == SDL_KEYDOWN);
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
            if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
            Input::pushTouch(Input::mouseFingerId, TouchPhase::Moved, toPixels(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            glm::vec2 at{e.tfinger.x * float(Screen::width()), e.tfinger.y * float(Screen::height())};
            int id = smallId(e.tfinger.fingerId);
            TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
            Input::pushTouch(id, phase, at);
            if (e.type == SDL_FINGERUP) fingerIds.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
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
            float v = float(e.caxis.value) / 32767.0f;
            if (axis == SDL_CONTROLLER_AXIS_LEFTX) Input::pushGamepadAxis(GamepadAxis::LeftX, v);
            else if (axis == SDL_CONTROLLER_AXIS_LEFTY) Input::pushGamepadAxis(GamepadAxis::LeftY, v);
            else if (axis == SDL_CONTROLLER_AXIS_RIGHTX) Input::pushGamepadAxis(GamepadAxis::RightX, v);
            else if (axis == SDL_CONTROLLER_AXIS_RIGHTY) Input::pushGamepadAxis(GamepadAxis::RightY, v);
            break;
        }
        case SDL_WINDOWEVENT:
            // A walk button held while the window loses focus would otherwise walk on forever.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Input::cancelAll();
            break;
        case SDL_APP_WILLENTERBACKGROUND: Input::cancelAll(); break;
        default: break;
        }
    }
}

[[maybe_unused]] const bool installed = registerModule("input", 5, [](Engine& engine, const AppConfig& config) {
    bool platform = !config.headless;
    if (platform) {
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
            Log::error(cat("input: no gamepad support (", SDL_GetError(), ")"));
            SDL_InitSubSystem(SDL_INIT_EVENTS);
        }
    }
    engine.addSystem(std::make_unique<InputSystem>(platform));
});

}  // namespace

InputSystem::InputSystem(bool platformEvents) : platformEvents_(platformEvents) { Input::reset(); }

InputSystem::~InputSystem() {
    if (platformEvents_) {
        for (auto& [id, c] : controllers) SDL_GameControllerClose(c);
        controllers.clear();
        fingerIds.clear();
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    }
    Input::reset();
}

void InputSystem::beginFrame() {
    if (platformEvents_) pumpSdl();
    Input::beginFrame();
}
