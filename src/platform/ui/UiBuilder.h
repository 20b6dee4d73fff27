#pragma once
// Interface elements made in code, for the panels built at run time rather than read from a
// scene file (the store's dialog, the services' screens, the test advert, the controls panel,
// the cross-promotion tiles): one way to place an element, give it a picture, a label or a
// button, so every such panel is built alike. Each element is made in its parent's scene.

#include "platform/core/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <functional>
#include <glm/vec2.hpp>
#include <string>

class Button;
class GameObject;

namespace ui {

/// Where an element sits in its parent: the rect transform's anchors, pivot, position and size.
struct Place {
    glm::vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    glm::vec2 position{0, 0}, size{100, 100};

    /// Anchored at one point of the parent.
    static Place at(glm::vec2 anchor, glm::vec2 position, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f}) {
        return {anchor, anchor, pivot, position, size};
    }
    /// At the parent's centre.
    static Place centred(glm::vec2 position, glm::vec2 size) { return at({0.5f, 0.5f}, position, size); }
    /// Over the whole parent, `inset` in from each side, moved by `position`.
    static Place stretch(glm::vec2 inset = {0, 0}, glm::vec2 position = {0, 0}) {
        return {{0, 0}, {1, 1}, {0.5f, 0.5f}, position, -inset * 2.0f};
    }
};

/// A picture: its sprite (none: a plain rectangle of `color`), drawn whole or nine-sliced.
struct Look {
    const char* sprite = nullptr;
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;
    Color color = Color::white();
};

/// How a label's text is set.
struct Lettering {
    int fontSize = 40;
    Color color = Color::white();
    TextAnchor align = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool bold = false;              // the bold face of the default font
    const char* fontFile = nullptr; // a font asset, instead
    bool outline = false;           // a dark outline, for light text on a picture
};

/// A button: its face, the sprite shown while pressed (none: the face tints), and its caption.
struct ButtonLook {
    Look face;
    const char* pressedSprite = nullptr;
    Place caption = Place::stretch();
    Lettering lettering;
};

/// A new element under parent (none: a root of the current scene) with a rect transform at p.
GameObject* node(GameObject* parent, const std::string& name, const Place& p = {});
Image* picture(GameObject* g, const Look& look);
/// A new element "name" at p holding text.
Text* label(GameObject* parent, const std::string& name, const std::string& text, const Place& p,
            const Lettering& lettering);
/// A new element "name" at p with a picture, a button and a caption child named "Label";
/// `caption`, when given, receives the caption's text.
Button* button(GameObject* parent, const std::string& name, const std::string& text, const Place& p,
               const ButtonLook& look, std::function<void()> onClick = nullptr, Text** caption = nullptr);

} // namespace ui
