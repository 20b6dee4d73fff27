#pragma once
// The headless frame's own compositor. Every picture it draws is already at its final size and
// angle, so drawing is copying: each row of a prepared picture is split into runs of transparent
// pixels (skipped), opaque pixels (copied) and translucent ones (blended), which is several times
// faster than SDL's software renderer blending every pixel. A deferred compositor holds a frame's
// draws to its end and then draws each only where no later opaque one covers it.

#include "platform/core/Color.h"
#include "platform/render/CoverGrid.h"
#include "platform/render/PixelImage.h"

#include <cstdint>
#include <vector>

/// A picture ready to composite: premultiplied pixels and, per row, its runs.
class SpanImage {
public:
    /// `pieceTile`: the size of the pieces a deferred compositor covers and uncovers (PixelOps::pieces).
    explicit SpanImage(const PixelImage& straight, int pieceTile = 64);
    int width() const { return width_; }
    int height() const { return height_; }
    size_t bytes() const {
        return pixels_.size() * 4 + runs_.size() * sizeof(Run) + rowStart_.size() * 4 + pieces_.size() * sizeof(PixelOps::Piece);
    }

private:
    friend class Compositor;
    struct Run {
        uint32_t start;  // index in pixels_ of the run's first pixel
        uint16_t x, length;
        bool opaque;
    };
    int width_, height_;
    std::vector<uint32_t> pixels_;    // premultiplied 0xAARRGGBB, of the runs only: art is often half transparent
    std::vector<Run> runs_;           // of every row, in order
    std::vector<uint32_t> rowStart_;  // index of each row's first run; one more at the end
    std::vector<PixelOps::Piece> pieces_;  // rectangles holding every visible pixel; opaque ones hide what is under them
};

class Compositor {
public:
    /// Deferred: clear, draw and fill wait for flush(), which gives the same pixels as drawing
    /// each at once but leaves out what a later opaque draw or fill covers (the clear too). The
    /// images drawn must live until then.
    Compositor(int width, int height, bool deferred = false) : frame_(width, height, 0xff000000u), deferred_(deferred) {}
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;
    int width() const { return frame_.width; }
    int height() const { return frame_.height; }
    void clear(Color c);
    /// Draws the part [sx, sx + sw) x [sy, sy + sh) of `image` with its top left at (x, y),
    /// multiplied by `tint` (white: as it is).
    void draw(const SpanImage& image, int x, int y, int sx, int sy, int sw, int sh, Color tint);
    void draw(const SpanImage& image, int x, int y, Color tint) { draw(image, x, y, 0, 0, image.width(), image.height(), tint); }
    /// A solid rectangle, blended (x0 <= x1, y0 <= y1, pixels).
    void fill(float x0, float y0, float x1, float y1, Color c);
    /// Draws what a deferred compositor holds, in strips of rows so that each stays in the
    /// cache while every draw that meets it is drawn. Into `target` when given (pixels of the
    /// frame's size, `stride` pixels from row to row, as 0x..RRGGBB) instead of frame().
    void flush(uint32_t* target = nullptr, size_t stride = 0);
    /// Deferred: a whole frame, from its clear on, waits to be drawn.
    bool frameWaiting() const { return clearPending_; }
    /// Deferred: anything waits to be drawn.
    bool waiting() const { return clearPending_ || !ops_.empty(); }
    /// The frame; a deferred compositor's draws show after flush().
    const PixelImage& frame() const { return frame_; }
    /// Since the last clear: draws made (deferred: bands drawn), pixels written and of those the
    /// ones blended.
    struct Counts {
        int copies = 0;
        double drawn = 0, blended = 0;
    };
    const Counts& counts() const { return counts_; }

private:
    // A draw or fill waiting for flush(), clipped to the frame.
    struct Op {
        const SpanImage* image;  // null: a fill of `colour`
        int ox, oy;              // where the picture's top left goes
        PixelRect rect;          // the part of the frame it draws
        Color tint;
        uint32_t colour;         // premultiplied
        bool covers;             // its opaque pixels stay opaque (its opaque pieces, a fill: all of it)
    };
    void drawNow(const SpanImage& image, int x, int y, int sx, int sy, int sw, int sh, Color tint);
    void fillNow(PixelRect r, uint32_t colour);
    PixelImage frame_;  // opaque
    uint32_t* pixels_ = frame_.pixels.data();  // where drawing goes: frame_, or flush()'s target
    size_t stride_ = size_t(frame_.width);
    bool deferred_;
    bool clearPending_ = false;
    uint32_t clearColour_ = 0;
    std::vector<Op> ops_;
    std::vector<PixelRect> bands_;
    std::vector<size_t> shownFrom_;  // op i's bands: bands_[shownFrom_[i], shownFrom_[i - 1]), walked from the last
    Counts counts_;
};
