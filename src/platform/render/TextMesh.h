#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Font.h"

/// Which point of the text sits at the object's position.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// Text drawn in the world (speech, reward labels), sorted with the sprites.
class TextMesh : public Component {
public:
    std::string text;
    Asset<Font> font;            // none: the default font
    float characterSize = 0.3f;  // world units from one line to the next
    Color color;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    TextAlign alignment = TextAlign::Center;  // of the lines among themselves
    int sortingOrder = 40;       // world text draws over the scene by default
    float wrapWidth = 0;         // world units a line may take before it wraps; 0 keeps lines whole

    /// World size that `s` takes in this mesh's style at scale 1 (wrapped as it would be drawn).
    glm::vec2 measure(const std::string& s) const;

    static constexpr float referencePixelsPerUnit = 100;  // the sprites' scale, used for measuring
};

/// The pivot (0..1 from the bottom left) of an anchor.
glm::vec2 anchorPivot(TextAnchor anchor);
