#pragma once

#include "platform/core/Component.h"
#include "platform/render/TextMesh.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

/// Places the active children in a grid of equal cells, filling rows (or columns) from a corner.
/// It sets each child's anchors (top left), position and size.
class GridLayout : public Component {
public:
    glm::vec4 padding{0.0f};          // canvas units: left, right, top, bottom
    glm::vec2 cellSize{100, 100};
    glm::vec2 spacing{0, 0};
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    /// Positions the children inside a rectangle of `size` canvas units (the layout pass calls it).
    void arrange(glm::vec2 size);
};
