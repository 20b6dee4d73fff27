/*
 * Keeps one byte per square cell of the frame, set once the cell is wholly hidden, and answers
 * which part of a rectangle still shows. Queries round outwards to each cell the rectangle
 * touches, while cover() rounds inwards to whole cells, so rounding can only cause extra drawing.
 * For a given copy, the query must come before cover(), or the copy would hide itself.
 */
#include "platform/render/CoverGrid.h"

#include <algorithm>

CoverGrid::CoverGrid(int width, int height, int cell)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), cell_(std::max(cell, 1)),
      columns_((width_ + cell_ - 1) / cell_), rows_((height_ + cell_ - 1) / cell_), cells_(size_t(columns_) * size_t(rows_), 0) {}

// Width or height comes out zero or negative for a rectangle outside the frame, so callers test
// empty() before working out cells.
PixelRect CoverGrid::clip(PixelRect r) const {
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.w, width_), y1 = std::min(r.y + r.h, height_);
    return {x0, y0, x1 - x0, y1 - y0};
}

std::pair<int, int> CoverGrid::uncovered(int row, int c0, int c1) const {
    const uint8_t* line = &cells_[size_t(row) * size_t(columns_)];
    int first = c0;
    while (first <= c1 && line[first]) ++first;
    if (first > c1) return {first, first};
    // The walk back needs no bound: line[first] is uncovered and stops it.
    int last = c1;
    while (line[last]) --last;
    return {first, last};
}

PixelRect CoverGrid::visible(PixelRect r) const {
    std::vector<PixelRect> bands;
    visibleBands(r, bands);
    if (bands.empty()) return {};
    int x0 = bands[0].x, y0 = bands[0].y, x1 = x0, y1 = y0;
    for (const PixelRect& b : bands)
        x0 = std::min(x0, b.x), y0 = std::min(y0, b.y), x1 = std::max(x1, b.x + b.w), y1 = std::max(y1, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

void CoverGrid::visibleBands(PixelRect r, std::vector<PixelRect>& out) const {
    r = clip(r);
    if (r.empty()) return;
    int c0 = r.x / cell_, c1 = (r.x + r.w - 1) / cell_, r0 = r.y / cell_, r1 = (r.y + r.h - 1) / cell_;
    size_t open = out.size();  // the band the next row may extend
    std::pair<int, int> openRange{-1, -1};
    for (int row = r0; row <= r1; ++row) {
        auto range = uncovered(row, c0, c1);
        if (range.first > c1) {
            // A fully covered row closes the band, so an equal range further down starts a new one
            // instead of bridging the gap.
            open = out.size();
            continue;
        }
        int y0 = std::max(r.y, row * cell_), y1 = std::min(r.y + r.h, (row + 1) * cell_);
        if (open < out.size() && range == openRange) {
            out[open].h = y1 - out[open].y;
            continue;
        }
        int x0 = std::max(r.x, range.first * cell_), x1 = std::min(r.x + r.w, (range.second + 1) * cell_);
        open = out.size();
        openRange = range;
        out.push_back({x0, y0, x1 - x0, y1 - y0});
    }
}

void CoverGrid::cover(PixelRect r) {
    r = clip(r);
    if (r.empty()) return;
    // A cell cut by the frame's edge is whole once its part inside the frame is covered.
    int x1 = r.x + r.w == width_ ? columns_ * cell_ : r.x + r.w, y1 = r.y + r.h == height_ ? rows_ * cell_ : r.y + r.h;
    // With cell 8 and width 20, x from 3 to 20 gives c0 = 10 / 8 = 1 and c1 = 24 / 8 = 3, marking
    // columns 1 and 2.
    int c0 = (r.x + cell_ - 1) / cell_, c1 = x1 / cell_, r0 = (r.y + cell_ - 1) / cell_, r1 = y1 / cell_;
    for (int row = r0; row < r1; ++row)
        for (int col = c0; col < c1; ++col) {
            uint8_t& c = cells_[size_t(row) * size_t(columns_) + size_t(col)];
            if (!c) c = 1, ++covered_;
        }
}
