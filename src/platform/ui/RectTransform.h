#pragma once
// Layout of interface elements. Canvas units; y points up, anchors and pivots are fractions from
// the bottom left (0,0) to the top right (1,1) of the parent's rectangle. The element's own
// Transform adds rotation (about z) and scale about the pivot; its position is not used.

#include "platform/core/Component.h"

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0, 0};  // pivot from the anchors' reference point, canvas units
    glm::vec2 sizeDelta{100, 100};     // size beyond the anchors' span, canvas units

    /// The rectangle in the element's own space (pivot at the origin): min corner and size.
    glm::vec2 rectMin() const { return rectMin_; }
    glm::vec2 rectSize() const { return rectSize_; }
    /// Own space to canvas space (as of the last layout).
    const glm::mat3& toCanvas() const { return toCanvas_; }
    /// Corners in screen pixels (bottom left, bottom right, top right, top left) at the last layout.
    const glm::vec2* screenCorners() const { return screenCorners_; }
    glm::vec2 screenCenter() const { return (screenCorners_[0] + screenCorners_[2]) * 0.5f; }
    /// Sets anchors, position and size so that the element covers its whole parent.
    void stretchToParent();
    /// Size along both axes, setting sizeDelta for the current anchors (needs a layout first when stretched).
    void setSize(glm::vec2 size);

    // Written by the layout pass.
    void setLayout(glm::vec2 rectMin, glm::vec2 rectSize, const glm::mat3& toCanvas) {
        rectMin_ = rectMin, rectSize_ = rectSize, toCanvas_ = toCanvas;
    }
    void setScreenCorners(const glm::vec2 corners[4]) {
        for (int i = 0; i < 4; ++i) screenCorners_[i] = corners[i];
    }

private:
    glm::vec2 rectMin_{-50, -50}, rectSize_{100, 100};
    glm::mat3 toCanvas_{1.0f};
    glm::vec2 screenCorners_[4] = {};
};
