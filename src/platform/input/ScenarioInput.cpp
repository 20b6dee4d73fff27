// The scenario language's input commands: key, pad, focus, tap, hold and touch, and the
// expect-focus check. They push raw input exactly as the platform layer does, so hit testing,
// interactable flags, the action table and the frame order all apply.

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ScenarioCommands.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <SDL.h>
#include <cmath>
#include <map>

namespace {

// Touches the scenario holds, by finger id, with their screen positions. Every touch gets a new
// id: one lifted by the previous command may not have reached a frame yet, and a new touch on
// its id would wait a frame behind the lift.
struct Fingers {
    const Engine* engine = nullptr;
    std::map<int, glm::vec2> held;
    int next = 0;

    std::map<int, glm::vec2>& now() {
        if (engine != &Engine::current()) engine = &Engine::current(), held.clear(), next = 0;
        return held;
    }
    int take(glm::vec2 at) {
        auto& h = now();
        int id = next++;
        h[id] = at;
        return id;
    }
};
Fingers fingers;

bool number(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end && *end == 0 && !s.empty() && std::isfinite(out);
}

// Where a tap on this object lands: the centre of its interface rectangle, else of its sprite,
// else its position, through the main camera.
bool screenPointOf(GameObject* g, glm::vec2& out, std::string& why) {
    if (auto* rt = g->getComponent<RectTransform>()) {
        if (UiSystem* ui = UiSystem::current()) ui->layout();
        out = rt->screenCenter();
        return true;
    }
    Camera* cam = Camera::main();
    if (!cam) {
        why = "a world object is tapped through the main camera, and there is none";
        return false;
    }
    glm::vec3 at = g->transform().position();
    if (auto* sr = g->getComponent<SpriteRenderer>()) {
        glm::vec2 lo, hi;
        if (sr->worldBounds(lo, hi)) at = glm::vec3((lo + hi) * 0.5f, at.z);
    }
    out = cam->worldToScreenPoint(at);
    return true;
}

GameObject* activeTarget(ScenarioContext& ctx, const char* usage) {
    GameObject* g = ctx.object(ctx.args()[0]);
    if (!g) return nullptr;
    if (!g->activeInHierarchy()) {
        ctx.fail(cat(ctx.args()[0], " is not active, so it cannot be touched (", usage, ")"));
        return nullptr;
    }
    return g;
}

void touchObject(ScenarioContext& ctx, GameObject* g, int frames) {
    glm::vec2 at;
    std::string why;
    if (!screenPointOf(g, at, why)) return ctx.fail(why);
    if (at.x < 0 || at.y < 0 || at.x > float(Screen::width()) || at.y > float(Screen::height()))
        return ctx.fail(cat(ctx.args()[0], " is off screen, at ", at.x, ", ", at.y, " px"));
    int id = fingers.take(at);
    Input::pushTouch(id, TouchPhase::Began, at);
    bool running = ctx.runFrames(frames);
    Input::pushTouch(id, TouchPhase::Ended, at);
    fingers.now().erase(id);
    if (running) ctx.runFrames(1);
}

// A scenario's key name: the six of the first scenarios keep their meaning ("back" is Escape,
// "enter" Return); any other is an SDL key name.
bool scenarioKey(const std::string& name, std::string& out) {
    Key meaning;
    if (Input::keyFromName(name, meaning)) {
        out = meaning == Key::Back ? "escape" : meaning == Key::Enter ? "return" : name;
        return true;
    }
    if (SDL_GetKeyFromName(name.c_str()) == SDLK_UNKNOWN) return false;
    out = name;
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return true;
}

[[maybe_unused]] const bool keyAdded = ScenarioCommands::add("key", [](ScenarioContext& ctx) {
    const auto& a = ctx.args();
    std::string key;
    if (a.size() != 2 || (a[0] != "down" && a[0] != "up" && a[0] != "press"))
        return ctx.fail("expects: key down|up|press NAME");
    if (!scenarioKey(a[1], key)) return ctx.fail(cat("no key \"", a[1], "\" (SDL key names in lower case: x, return, escape, f11, left ...)"));
    if (a[0] == "down") return Input::pushKeyNamed(key, true);
    if (a[0] == "up") return Input::pushKeyNamed(key, false);
    Input::pushKeyNamed(key, true);
    ctx.runFrames(1);
    Input::pushKeyNamed(key, false);
});

// The virtual pad: connect, disconnect, buttons and axes, pushed as SDL's controller events are.
struct VirtualPad {
    const Engine* engine = nullptr;
    bool connected = false;
    bool& now() {
        if (engine != &Engine::current()) engine = &Engine::current(), connected = false;
        return connected;
    }
};
VirtualPad virtualPad;

[[maybe_unused]] const bool padAdded = ScenarioCommands::add("pad", [](ScenarioContext& ctx) {
    const auto& a = ctx.args();
    const char* usage = "expects: pad connect|disconnect, pad down|up|press BUTTON, pad axis NAME VALUE";
    if (a.empty()) return ctx.fail(usage);
    if (a[0] == "connect" || a[0] == "disconnect") {
        if (a.size() != 1) return ctx.fail(usage);
        if (a[0] == "connect") Log::info("gamepad connected: scenario pad");
        else Log::info("gamepad disconnected");
        virtualPad.now() = a[0] == "connect";
        return Input::setGamepadConnected(a[0] == "connect");
    }
    if (a[0] == "axis") {
        GamepadAxis axis;
        float v = 0;
        if (a.size() != 3 || !Input::axisFromName(a[1], axis) || !number(a[2], v) || v < -1 || v > 1)
            return ctx.fail("expects: pad axis leftx|lefty|rightx|righty|lefttrigger|righttrigger VALUE (-1 .. 1)");
        if (!virtualPad.now()) return ctx.fail("no pad is connected (pad connect)");
        return Input::pushGamepadAxis(axis, v);
    }
    if (a.size() != 2 || (a[0] != "down" && a[0] != "up" && a[0] != "press")) return ctx.fail(usage);
    GamepadButton b;
    if (!Input::buttonFromName(a[1], b))
        return ctx.fail(cat("no pad button \"", a[1], "\" (a b x y back start leftshoulder rightshoulder dpup dpdown dpleft dpright)"));
    if (!virtualPad.now()) return ctx.fail("no pad is connected (pad connect)");
    if (a[0] == "down") return Input::pushGamepadButton(b, true);
    if (a[0] == "up") return Input::pushGamepadButton(b, false);
    Input::pushGamepadButton(b, true);
    ctx.runFrames(1);
    Input::pushGamepadButton(b, false);
});

// The window or app loses or regains the focus, as the platform layer reports it.
[[maybe_unused]] const bool focusAdded = ScenarioCommands::add("focus", [](ScenarioContext& ctx) {
    const auto& a = ctx.args();
    if (a.size() != 1 || (a[0] != "lost" && a[0] != "gained")) return ctx.fail("expects: focus lost|gained");
    if (a[0] == "lost") Input::cancelAll();
    Input::pushFocus(a[0] == "gained");
});

[[maybe_unused]] const bool expectFocusAdded = ScenarioCommands::add(
    "expect-focus",
    [](ScenarioContext& ctx) {
        if (ctx.args().size() != 1) return ctx.fail("expects: expect-focus PATH");
        GameObject* want = ctx.object(ctx.args()[0]);
        if (!want) return;
        UiSystem* ui = UiSystem::current();
        GameObject* has = ui ? ui->focused() : nullptr;
        if (has == want) return;
        std::string path;
        for (const Transform* t = has ? &has->transform() : nullptr; t; t = t->parent()) path = "/" + t->gameObject()->name + path;
        ctx.fail(cat("the focus is on ", has ? path : std::string("nothing")));
    },
    true);

[[maybe_unused]] const bool tapAdded = ScenarioCommands::add("tap", [](ScenarioContext& ctx) {
    if (ctx.args().size() != 1) return ctx.fail("expects: tap PATH");
    if (GameObject* g = activeTarget(ctx, "tap")) touchObject(ctx, g, 1);
});

[[maybe_unused]] const bool holdAdded = ScenarioCommands::add("hold", [](ScenarioContext& ctx) {
    float seconds = 0;
    if (ctx.args().size() != 2 || !number(ctx.args()[1], seconds) || seconds < 0) return ctx.fail("expects: hold PATH SECONDS");
    GameObject* g = activeTarget(ctx, "hold");
    if (!g) return;
    int frames = std::max(1, int(std::ceil(seconds / ctx.frameSeconds() - 1e-4f)));
    touchObject(ctx, g, frames);
});

[[maybe_unused]] const bool touchAdded = ScenarioCommands::add("touch", [](ScenarioContext& ctx) {
    const auto& a = ctx.args();
    float x = 0, y = 0;
    if (a.size() != 3 || (a[0] != "down" && a[0] != "up" && a[0] != "move") || !number(a[1], x) || !number(a[2], y))
        return ctx.fail("expects: touch down|move|up X Y (reference pixels, 1920 x 1080, top left origin)");
    glm::vec2 at = UiSystem::referenceToScreen({x, y});
    if (a[0] == "down") {
        Input::pushTouch(fingers.take(at), TouchPhase::Began, at);
        return;
    }
    // Move and up act on the held touch nearest to the point.
    auto& held = fingers.now();
    if (held.empty()) return ctx.fail(cat("touch ", a[0], ": no touch is down"));
    int best = held.begin()->first;
    float bestDistance = 1e30f;
    for (auto& [id, p] : held) {
        float d = (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y);
        if (d < bestDistance) best = id, bestDistance = d;
    }
    if (held[best] != at) Input::pushTouch(best, TouchPhase::Moved, at);
    if (a[0] == "up") {
        Input::pushTouch(best, TouchPhase::Ended, at);
        held.erase(best);
    } else {
        held[best] = at;
    }
});

}  // namespace
