#pragma once

#include "platform/reflect/Reflect.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

/// A picture filling its rectangle. No sprite: a plain rectangle of its colour.
class Image : public Graphic {
public:
    Asset<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;

    /// Sizes the rectangle to the sprite's own size (one sprite pixel = one canvas unit at 100 px per unit).
    void setNativeSize();
    void setSprite(const std::shared_ptr<Sprite>& s) { sprite = {s ? s->name() : std::string(), s}; }
    /// Sprite shown instead of `sprite` (a button's pressed or disabled look); null for none.
    std::shared_ptr<Sprite> spriteOverride;
};
