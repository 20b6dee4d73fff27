/*
 * Turns pointer presses into down, up and click calls, and shows the button's state on its image.
 * press and release keep the ids of the pointers holding the button in holders_; the first id in
 * runs the down calls and the last one out runs the up calls, so a second finger starts nothing
 * twice. Calls bound in data run before listeners added in code, and each finds its object,
 * component and handler by name when it runs. lateUpdate reads the same state to choose a tint or
 * sprite.
 */
#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"

#include <algorithm>

REFLECT_STRUCT(HandlerCall) {
    t.field("target", &HandlerCall::target);
    t.field("component", &HandlerCall::component);
    t.field("handler", &HandlerCall::handler);
    t.field("argument", &HandlerCall::argument);
}

REFLECT_ENUM(ButtonTransition, {{"None", 0}, {"ColorTint", 1}, {"SpriteSwap", 2}});

REFLECT_COMPONENT(Button) {
    t.field("interactable", &Button::interactable);
    t.field("transition", &Button::transition);
    t.field("targetGraphic", &Button::targetGraphic);
    t.field("normalColor", &Button::normalColor);
    t.field("pressedColor", &Button::pressedColor);
    t.field("disabledColor", &Button::disabledColor);
    t.field("pressedSprite", &Button::pressedSprite);
    t.field("disabledSprite", &Button::disabledSprite);
    t.field("onClick", &Button::onClick);
    t.field("onPointerDown", &Button::onPointerDown);
    t.field("onPointerUp", &Button::onPointerUp);
}

namespace {

// Each step up puts the parent's name in front, so an object Ok under Menu gives "/Menu/Ok".
std::string pathOf(const GameObject* g) {
    std::string path;
    for (const Transform* t = &g->transform(); t; t = t->parent()) path = "/" + t->gameObject()->name + path;
    return path;
}

// Climbs the base types, so a call that names a base class also finds a component of a derived
// class.
bool isOfType(const TypeInfo* actual, const TypeInfo* wanted) {
    for (; actual; actual = actual->baseType())
        if (actual == wanted) return true;
    return false;
}

void runAll(const std::vector<HandlerCall>& calls, const std::vector<std::function<void()>>& listeners, const Button& b,
            const char* what) {
    // A button let go as the app quits (a walk key still held) has nothing left to stop, and what
    // it would call may be gone already.
    if (Engine::exists() && Engine::current().tearingDown()) return;
    // Copies: a listener may change the button's own lists.
    std::vector<HandlerCall> callsNow = calls;
    std::vector<std::function<void()>> listenersNow = listeners;
    // Built once before any call runs, so later error lines do not depend on what an earlier
    // handler did to the object.
    std::string from = cat(pathOf(b.gameObject()), ":Button.", what);
    for (const HandlerCall& c : callsNow) c.invoke(from);
    for (auto& f : listenersNow) f();
}

}  // namespace

void HandlerCall::invoke(const std::string& from) const {
    GameObject* g = target.get();
    if (!g) {
        Log::error(cat(from, ": handler ", component, ".", handler, ": its target object is none"));
        return;
    }
    // Showing and hiding an object needs no component of its own: a close button hides its panel.
    if (component == "GameObject") {
        // The default argument 0 hides the object; any other value shows it.
        if (handler == "SetActive") g->setActive(argument != 0);
        else Log::error(cat(from, ": GameObject has no handler ", handler, " (only SetActive)"));
        return;
    }
    const TypeInfo* type = Registry::byName(component);
    if (!type) {
        Log::error(cat(from, ": handler ", component, ".", handler, ": no component type ", component));
        return;
    }
    // The first component of a matching type decides: if it lacks the handler, later ones are not
    // tried. Returning straight after the call also keeps the loop off a component list the
    // handler may have changed.
    for (auto& c : g->components()) {
        if (!isOfType(c->type(), type)) continue;
        const HandlerInfo* h = c->type()->handler(handler);
        if (!h) {
            Log::error(cat(from, ": ", component, " has no handler ", handler));
            return;
        }
        h->call(*c, argument);
        return;
    }
    Log::error(cat(from, ": handler ", component, ".", handler, ": ", pathOf(g), " has no ", component));
}

// Null when there is neither a set target nor an Image on this object, so callers check the
// result.
Image* Button::graphic() const {
    if (Image* t = targetGraphic.get()) return t;
    return gameObject()->getComponent<Image>();
}

bool Button::isInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Starts at the button's own object. One enabled group that is not interactable is enough,
    // whatever groups nearer the button say; a disabled group is passed over.
    for (const Transform* t = transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->getComponent<CanvasGroup>(); g && g->isActiveAndEnabled() && !g->interactable) return false;
    return true;
}

void Button::lateUpdate() {
    Image* g = graphic();
    if (!g) return;
    bool enabledNow = isInteractable();
    // Both looks are reset first, so a change of state or transition leaves no old tint or sprite
    // behind.
    g->stateTint = Color::white();
    g->spriteOverride = nullptr;
    if (transition == ButtonTransition::ColorTint) {
        // Disabled wins over pressed: a button switched off while held shows disabledColor
        // although it still has holders.
        g->stateTint = !enabledNow ? disabledColor : isPressed() ? pressedColor : normalColor;
    } else if (transition == ButtonTransition::SpriteSwap) {
        if (!enabledNow && disabledSprite) g->spriteOverride = disabledSprite.ptr;
        else if (enabledNow && isPressed() && pressedSprite) g->spriteOverride = pressedSprite.ptr;
    }
}

void Button::onDisable() {
    // A hidden button lets go, so that a walk started by it does not go on forever.
    if (!holders_.empty()) {
        // Emptied before the up calls run, so isPressed() is already false inside them, and a
        // later release of the same pointer finds no holder and runs neither up nor click.
        holders_.clear();
        heldSeconds_ = 0;
        runAll(onPointerUp, upListeners_, *this, "onPointerUp");
    }
    if (Image* g = graphic()) g->stateTint = Color::white(), g->spriteOverride = nullptr;
}

void Button::removeAllListeners() {
    clickListeners_.clear();
    downListeners_.clear();
    upListeners_.clear();
}

void Button::press(int pointerId) {
    // A repeated press by an id that already holds the button is ignored, so each id is in the
    // list at most once and one release removes it.
    if (!isInteractable() || std::find(holders_.begin(), holders_.end(), pointerId) != holders_.end()) return;
    holders_.push_back(pointerId);
    if (holders_.size() == 1) {
        heldSeconds_ = 0;
        runAll(onPointerDown, downListeners_, *this, "onPointerDown");
    }
}

// Up runs before click, and interactability is checked again in between because an up handler may
// have changed it. With pointers 0 and 1 holding, release(0, true) runs only the click; release(1,
// true) then runs up and click. An id that does not hold the button does nothing.
void Button::release(int pointerId, bool click) {
    auto it = std::find(holders_.begin(), holders_.end(), pointerId);
    if (it == holders_.end()) return;
    holders_.erase(it);
    if (holders_.empty()) {
        heldSeconds_ = 0;
        runAll(onPointerUp, upListeners_, *this, "onPointerUp");
    }
    if (click && isInteractable()) runAll(onClick, clickListeners_, *this, "onClick");
}

void Button::pointerDown(const PointerEvent& e) { press(e.fingerId); }

void Button::pointerHeld(const PointerEvent& e) {
    // Keeps the largest time reported: holds of 0.4 and 1.2 seconds give 1.2 in either order.
    if (std::find(holders_.begin(), holders_.end(), e.fingerId) != holders_.end()) heldSeconds_ = std::max(heldSeconds_, e.heldSeconds);
}

// Passes no click, because for touches pointerClick runs the click calls.
void Button::pointerUp(const PointerEvent& e) { release(e.fingerId, false); }

// Does not look at holders_, so it works after pointerUp has already removed the id.
void Button::pointerClick(const PointerEvent&) {
    if (isInteractable()) runAll(onClick, clickListeners_, *this, "onClick");
}
