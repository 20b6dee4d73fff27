#pragma once
// Which parts of a frame's copies can still show. The frame is walked from its last copy to its
// first: each copy keeps only the bounding box of its pixels that no later opaque copy covers,
// and an opaque copy then covers its own pixels for the ones under it. Coverage is kept per cell
// of a few pixels, counting a cell only when it is covered whole, so nothing that shows is lost.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const PixelRect&) const = default;
};

class CoverGrid {
public:
    CoverGrid(int width, int height, int cell = 8);
    /// The part of `r` (clipped to the frame) that is not covered: empty when all of it is.
    PixelRect visible(PixelRect r) const;
    /// The same as bands of cell rows, a band for each change in how far the uncovered part
    /// reaches left and right; appended to `out`.
    void visibleBands(PixelRect r, std::vector<PixelRect>& out) const;
    /// Marks the cells `r` covers whole as covered.
    void cover(PixelRect r);
    bool allCovered() const { return covered_ == cells_.size(); }

private:
    PixelRect clip(PixelRect r) const;
    // The first and last uncovered cell of `row` within [c0, c1]; first > c1 when none.
    std::pair<int, int> uncovered(int row, int c0, int c1) const;
    int width_, height_, cell_, columns_, rows_;
    std::vector<uint8_t> cells_;
    size_t covered_ = 0;
};
