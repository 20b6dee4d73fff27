#pragma once

#include "platform/core/Object.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"

#include <functional>
#include <string>
#include <vector>

/// A handler of a component on an object, named as the registry knows it; data files bind
/// buttons this way: {"target": "/Main Camera", "component": "LevelManeger", "handler": "LvlToSub"}.
struct HandlerCall {
    Ref<GameObject> target;
    std::string component;
    std::string handler;
    int argument = 0;  // passed to handlers that take an int

    /// Runs it; an error line (naming `from`) when the target, component or handler is missing.
    void invoke(const std::string& from) const;
};

enum class ButtonTransition { None, ColorTint, SpriteSwap };

/// A touchable control: click, press and release listeners (bound by handler name in data
/// files, or added in code), with normal, pressed and disabled looks on its target image.
/// Several fingers may hold it; it is pressed until the last one lifts.
class Button : public Component, public PointerHandler {
public:
    bool interactable = true;
    ButtonTransition transition = ButtonTransition::ColorTint;
    Ref<Image> targetGraphic;                   // none: the Image on the same object
    Color normalColor;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
    Asset<Sprite> pressedSprite;                // SpriteSwap looks
    Asset<Sprite> disabledSprite;
    std::vector<HandlerCall> onClick;
    std::vector<HandlerCall> onPointerDown;     // walk buttons: down starts walking...
    std::vector<HandlerCall> onPointerUp;       // ...and up stops it

    void lateUpdate() override;
    void onDisable() override;

    void addClickListener(std::function<void()> f) { clickListeners_.push_back(std::move(f)); }
    void addDownListener(std::function<void()> f) { downListeners_.push_back(std::move(f)); }
    void addUpListener(std::function<void()> f) { upListeners_.push_back(std::move(f)); }
    void removeAllListeners();

    /// Interactable, enabled, and no canvas group above switches it off.
    bool isInteractable() const;
    /// At least one pointer holds it down.
    bool isPressed() const { return !holders_.empty(); }
    /// Seconds (unscaled) the longest-held pointer has been down; 0 when not pressed.
    float heldSeconds() const { return heldSeconds_; }

    bool acceptsPointer() const override { return isInteractable(); }
    void pointerDown(const PointerEvent& e) override;
    void pointerHeld(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e) override;
    void pointerClick(const PointerEvent& e) override;

    /// Presses as a pointer with this id would (keyboard and gamepad shortcuts); release with click.
    void press(int pointerId);
    void release(int pointerId, bool click);

private:
    Image* graphic() const;
    std::vector<int> holders_;
    float heldSeconds_ = 0;
    std::vector<std::function<void()>> clickListeners_, downListeners_, upListeners_;
};
