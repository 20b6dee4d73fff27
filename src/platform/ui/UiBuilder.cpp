/*
 * Builds interface objects from small description structs. node makes the object and its
 * rectangle, and label and button start from it, then add their components; button also uses
 * picture for its face and label for its caption. Components are added to the object at once, and
 * the returned pointers let the caller adjust them.
 */
#include "platform/ui/UiBuilder.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Font.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RectTransform.h"

namespace ui {

GameObject* node(GameObject* parent, const std::string& name, const Place& p) {
    // Without a parent no scene is named and the object stays a root.
    GameObject* g = Engine::current().createObject(name, parent ? parent->scene() : nullptr);
    if (parent) g->transform().setParent(&parent->transform(), false);
    auto* rt = g->addComponent<RectTransform>();
    rt->anchorMin = p.anchorMin;
    rt->anchorMax = p.anchorMax;
    rt->pivot = p.pivot;
    rt->anchoredPosition = p.position;
    rt->sizeDelta = p.size;
    return g;
}

Image* picture(GameObject* g, const Look& look) {
    auto* img = g->addComponent<Image>();
    if (look.sprite) img->sprite = AssetLoaders::get<Sprite>(look.sprite);
    img->type = look.type;
    img->preserveAspect = look.preserveAspect;
    img->color = look.color;
    return img;
}

Text* label(GameObject* parent, const std::string& name, const std::string& text, const Place& p,
            const Lettering& l) {
    GameObject* g = node(parent, name, p);
    auto* t = g->addComponent<Text>();
    t->text = text;
    t->fontSize = l.fontSize;
    t->color = l.color;
    t->alignment = l.align;
    t->wrap = l.wrap;
    // A font file wins over bold. With neither, the font stays unset and the default one is used.
    if (l.fontFile) t->font = AssetLoaders::get<Font>(l.fontFile);
    else if (l.bold) t->setFont(Font::boldFont());
    if (l.outline) g->addComponent<Outline>();
    return t;
}

Button* button(GameObject* parent, const std::string& name, const std::string& text, const Place& p,
               const ButtonLook& look, std::function<void()> onClick, Text** caption) {
    GameObject* g = node(parent, name, p);
    picture(g, look.face);
    auto* b = g->addComponent<Button>();
    // Without a pressed sprite the button keeps its own default transition.
    if (look.pressedSprite) {
        b->transition = ButtonTransition::SpriteSwap;
        b->pressedSprite = AssetLoaders::get<Sprite>(look.pressedSprite);
    }
    // An empty std::function throws when called, so it is not added.
    if (onClick) b->addClickListener(std::move(onClick));
    // The caption is a child, so it is laid out after the face and drawn over it. Text turns
    // raycastTarget off, so touches on it reach the button.
    Text* t = label(g, "Label", text, look.caption, look.lettering);
    if (caption) *caption = t;
    return b;
}

} // namespace ui
