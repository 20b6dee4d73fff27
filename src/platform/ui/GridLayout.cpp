/*
 * Places the active children of an object in a grid of equal cells. arrange first settles how many
 * columns and rows are allowed, then how many the children really fill, aligns that filled block
 * inside the padded area, and finally writes anchors, size and position into each child's
 * RectTransform, replacing what was there.
 */
#include "platform/ui/GridLayout.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

REFLECT_ENUM(GridCorner, {{"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}});
REFLECT_ENUM(GridAxis, {{"Horizontal", 0}, {"Vertical", 1}});
REFLECT_ENUM(GridConstraint, {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}});

REFLECT_COMPONENT(GridLayout) {
    t.field("padding", &GridLayout::padding);
    t.field("cellSize", &GridLayout::cellSize);
    t.field("spacing", &GridLayout::spacing);
    t.field("startCorner", &GridLayout::startCorner);
    t.field("startAxis", &GridLayout::startAxis);
    t.field("childAlignment", &GridLayout::childAlignment);
    t.field("constraint", &GridLayout::constraint);
    t.field("constraintCount", &GridLayout::constraintCount);
}

void GridLayout::arrange(glm::vec2 size) {
    std::vector<RectTransform*> cells;
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->getChild(i)->gameObject();
        // Hidden children, and those without a RectTransform, take no cell, so the rest close up.
        if (!child->activeSelf()) continue;
        if (auto* rt = child->getComponent<RectTransform>()) cells.push_back(rt);
    }
    int n = int(cells.size());
    if (n == 0) return;
    // x and y are the left and right padding, z and w the top and bottom.
    float padX = padding.x + padding.y, padY = padding.z + padding.w;
    int countX = 1, countY = 1;
    if (constraint == GridConstraint::FixedColumnCount) {
        countX = std::max(1, constraintCount);
        // Rounds up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
        countY = (n + countX - 1) / countX;
    } else if (constraint == GridConstraint::FixedRowCount) {
        countY = std::max(1, constraintCount);
        countX = (n + countY - 1) / countY;
    } else {
        // As many cells as fit; the small epsilon keeps an exact fit from losing a cell.
        countX = cellSize.x + spacing.x <= 0 ? n : std::max(1, int(std::floor((size.x - padX + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
        countY = cellSize.y + spacing.y <= 0 ? n : std::max(1, int(std::floor((size.y - padY + spacing.y + 0.001f) / (cellSize.y + spacing.y))));
    }
    // The corner's number splits into right (1) and lower (2): LowerRight, 3, sets both.
    int cornerX = int(startCorner) % 2, cornerY = int(startCorner) / 2;
    int perMain, actualX, actualY;
    if (startAxis == GridAxis::Horizontal) {
        perMain = countX;
        // Counts only the cells in use, so 2 children in a 3-column grid are aligned as a block 2
        // wide. n and perMain are at least 1, which keeps the upper clamp bounds from falling
        // below 1.
        actualX = std::clamp(countX, 1, n);
        actualY = std::clamp(countY, 1, (n + perMain - 1) / perMain);
    } else {
        perMain = countY;
        actualY = std::clamp(countY, 1, n);
        actualX = std::clamp(countX, 1, (n + perMain - 1) / perMain);
    }
    glm::vec2 required{float(actualX) * cellSize.x + float(actualX - 1) * spacing.x,
                       float(actualY) * cellSize.y + float(actualY - 1) * spacing.y};
    // Column and row are 0, 1 or 2 and take none, half or all of the spare space: with 60 units
    // over, column 1 shifts the block by 30.
    int column = int(childAlignment) % 3, row = int(childAlignment) / 3;
    // Offsets from the top left, as x right and y down.
    glm::vec2 start{padding.x + (size.x - padX - required.x) * float(column) * 0.5f,
                    padding.z + (size.y - padY - required.y) * float(row) * 0.5f};
    for (int i = 0; i < n; ++i) {
        // With perMain 3, child 5 lands at column 2, row 1 when filling horizontally, and at
        // column 1, row 2 when filling vertically.
        int px = startAxis == GridAxis::Horizontal ? i % perMain : i / perMain;
        int py = startAxis == GridAxis::Horizontal ? i / perMain : i % perMain;
        // Mirrors within the filled block, not the allowed count, so the block stays where the
        // alignment put it.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        RectTransform* rt = cells[size_t(i)];
        float x = start.x + (cellSize.x + spacing.x) * float(px);
        float y = start.y + (cellSize.y + spacing.y) * float(py);
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->sizeDelta = cellSize;
        // The position is that of the pivot, measured from the parent's top left with y up, hence
        // the minus sign. A 100x100 cell at x 110, y 0 with a centred pivot gets (160, -50).
        rt->anchoredPosition = {x + rt->pivot.x * cellSize.x, -(y + (1 - rt->pivot.y) * cellSize.y)};
    }
}
