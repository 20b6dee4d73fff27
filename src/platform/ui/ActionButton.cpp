#include "platform/ui/ActionButton.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Actions.h"
#include "platform/input/Input.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>

REFLECT_COMPONENT(ActionButton) {
    t.field("action", &ActionButton::action);
    t.field("priority", &ActionButton::priority);
}

REFLECT_COMPONENT(FocusStart) {}

namespace {

constexpr int actionPointer = -3000;  // clear of fingers, the mouse and the focus's confirm

using Token = std::pair<bool, std::string>;  // {pad?, name}

struct Dispatch {
    const Engine* engine = nullptr;
    bool stickWas[4] = {};
    bool backByPad = false;
};
Dispatch dispatchState;

bool binds(const ActionDef& a, const Token& t) {
    const auto& list = t.first ? a.pad : a.keys;
    return std::find(list.begin(), list.end(), t.second) != list.end();
}

}  // namespace

void ActionButton::onDisable() {
    // The Button lets go of its holders itself when hidden.
    heldBy_.clear();
}

void ActionButton::dispatch(UiSystem& ui) {
    Dispatch& d = dispatchState;
    if (d.engine != &Engine::current()) d = Dispatch{}, d.engine = &Engine::current();

    std::vector<ActionButton*> buttons;
    for (Component* c : Engine::current().componentsOfType(typeid(ActionButton)))
        if (c->isActiveAndEnabled()) buttons.push_back(static_cast<ActionButton*>(c));
    std::stable_sort(buttons.begin(), buttons.end(), [](ActionButton* a, ActionButton* b) { return a->priority > b->priority; });

    // Releases first: a key let go lets go of what it held.
    for (ActionButton* ab : buttons) {
        if (ab->heldBy_.empty()) continue;
        // Let go, or let go and pressed again between two frames (the press below takes it again).
        std::erase_if(ab->heldBy_, [](const Token& t) {
            if (!t.first) return !Input::getKeyNamed(t.second) || Input::getKeyNamedUp(t.second);
            GamepadButton b;
            if (Input::buttonFromName(t.second, b) && Input::getButtonUp(b)) return true;
            return !Actions::tokenHeld(Actions::Device::Pad, t.second);
        });
        if (ab->heldBy_.empty())
            if (Button* b = ab->getComponent<Button>()) b->release(actionPointer, true);
    }

    // A binding being recorded takes this frame's presses.
    if (Input::capturing()) return;

    // This frame's presses.
    std::vector<Token> pressed;
    for (std::string& k : Input::keysPressedThisFrame()) pressed.push_back({false, std::move(k)});
    for (GamepadButton b : Input::buttonsPressedThisFrame()) pressed.push_back({true, Input::buttonName(b)});
    const char* stickNames[4] = {"leftx-", "leftx+", "lefty-", "lefty+"};
    for (int i = 0; i < 4; ++i) {
        bool now = Actions::tokenHeld(Actions::Device::Pad, stickNames[i]);
        if (now && !d.stickWas[i]) pressed.push_back({true, stickNames[i]});
        d.stickWas[i] = now;
    }

    bool bTaken = false;
    for (const Token& t : pressed) {
        for (ActionButton* ab : buttons) {
            const ActionDef* def = Actions::find(ab->action);
            if (!def || !binds(*def, t)) continue;
            Button* b = ab->getComponent<Button>();
            if (!b || !b->isInteractable() || !ui.tapReaches(b)) continue;
            if (std::find(ab->heldBy_.begin(), ab->heldBy_.end(), t) == ab->heldBy_.end()) ab->heldBy_.push_back(t);
            b->press(actionPointer);
            if (t.first && t.second == "b") bTaken = true;
            break;  // one control per input
        }
    }

    // Outside play (no control took it) the pad's B is the back key.
    bool bHeld = Input::getButton(GamepadButton::B);
    if (!d.backByPad && bHeld && Input::getButtonDown(GamepadButton::B) && !bTaken) {
        d.backByPad = true;
        Input::holdKeyNow(Key::Back, true);
    } else if (d.backByPad && !bHeld) {
        d.backByPad = false;
        Input::holdKeyNow(Key::Back, false);
    }
}
