#pragma once

#include "platform/reflect/Reflect.h"
#include "platform/render/Font.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Graphic.h"

/// A label in its rectangle. The empty string draws nothing.
class Text : public Graphic {
public:
    std::string text;
    Asset<Font> font;                  // none: the default font (Comfortaa)
    int fontSize = 40;                 // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;                  // break lines at the rectangle's width

    Text() { raycastTarget = false; }  // labels let touches through to the button they sit on
    void setFont(const std::shared_ptr<Font>& f) { font = {"", f}; }
};
