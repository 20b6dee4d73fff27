/*
 * Composites prepared pictures and solid rectangles onto an opaque 32-bit frame. A SpanImage is
 * built once from straight-alpha pixels, premultiplied and cut into runs, which drawing then
 * walks, copying or blending each. An immediate compositor writes at once; a deferred one queues
 * an Op per draw or fill, and flush() goes through the queue backwards to find what still shows,
 * then forwards to paint it. Both ways draw through drawNow() and fillNow(), which write to
 * pixels_ and stride_, and flush() can point these at another target while it runs.
 */
#include "platform/render/Compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define CANOPY_AVX2 1
#endif

namespace {

uint32_t premultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    // Adding 127 rounds to nearest, and v = 255 gives exactly a, so no channel passes its alpha.
    // over() needs that to add the source without a carry into the next channel.
    auto ch = [a](uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (ch((p >> 16) & 0xff) << 16) | (ch((p >> 8) & 0xff) << 8) | ch(p & 0xff);
}

// dst (opaque) = src (premultiplied) + dst * (1 - src alpha), two channels per multiply.
inline uint32_t over(uint32_t src, uint32_t dst) {
    uint32_t inv = 255 - (src >> 24);
    // Red and blue sit 16 bits apart, and 255 * 255 + 128 = 65153 still fits between them. Adding
    // the sum's own high byte before the last shift divides by 255 with rounding: 200 * 127 + 128
    // = 25528, plus 99 is 25627, >> 8 is 100.
    uint32_t rb = (dst & 0xff00ffu) * inv + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    uint32_t g = (dst & 0x00ff00u) * inv + 0x008000u;
    g = ((g + ((g >> 8) & 0x00ff00u)) >> 8) & 0x00ff00u;
    return (src + rb + g) | 0xff000000u;
}

#if defined(__SSE2__)
// over() for four pixels at once, to the bit: per channel (d * inv + 128), plus itself >> 8, >> 8,
// all within 16 bits (at most 65407), then src added (a premultiplied channel plus its share of
// the frame's never passes 255).
inline __m128i over4(__m128i src, __m128i dst) {
    const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
    auto half = [&](__m128i s16, __m128i d16) {
        // Copies each pixel's fourth 16-bit word, its alpha, over all four of its channels.
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xff), 0xff);
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(c255, a)), c128);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    __m128i lo = half(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
    __m128i hi = half(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
    // The frame's top byte goes through the sums too, and in a flush() target it may hold
    // anything. Byte-wise adds keep it out of the colours, and the OR then sets it to 255.
    return _mm_or_si128(_mm_add_epi8(src, _mm_packus_epi16(lo, hi)), _mm_set1_epi32(int(0xff000000u)));
}
#endif

#if CANOPY_AVX2
// over4() for eight pixels at once, where the processor has AVX2 (the same sums per lane).
__attribute__((target("avx2"))) inline __m256i overHalf8(__m256i s16, __m256i d16) {
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xff), 0xff);
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), a)), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Returns how many pixels it blended, the largest multiple of 8 within n, and overRun() goes on
// from there: 29 pixels go as 24 here, one group of four and one alone.
__attribute__((target("avx2"))) int overRun8(const uint32_t* src, uint32_t* out, int n) {
    const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
        // Unpacking and packing both stay within each 128-bit half, so the pixels come back in
        // order without a permute.
        __m256i lo = overHalf8(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        __m256i hi = overHalf8(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(_mm256_add_epi8(s, _mm256_packus_epi16(lo, hi)), opaque));
    }
    return i;
}

// Asked once at startup. overRun8() is compiled for AVX2 whatever the build's own target, so
// calling it without this check would stop an older processor on an illegal instruction.
const bool hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// A run of premultiplied pixels over the frame.
inline void overRun(const uint32_t* src, uint32_t* out, int n) {
    int i = 0;
#if CANOPY_AVX2
    if (hasAvx2 && n >= 8) i = overRun8(src, out, n);
#endif
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), over4(s, d));
    }
#endif
    for (; i < n; ++i) out[i] = over(src[i], out[i]);
}

// One premultiplied colour over n pixels of the frame.
inline void overFill(uint32_t src, uint32_t* out, int n) {
    int i = 0;
#if defined(__SSE2__)
    __m128i s = _mm_set1_epi32(int(src));
    for (; i + 4 <= n; i += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), over4(s, d));
    }
#endif
    for (; i < n; ++i) out[i] = over(src, out[i]);
}

// A premultiplied pixel times a tint given as 0..256 factors.
inline uint32_t tinted(uint32_t p, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Colours take the alpha factor as well as their own because they are premultiplied. With r
    // and a both 128, an opaque pixel's alpha goes from 255 to 127 and a red of 200 to 100, then
    // 50.
    uint32_t pa = ((p >> 24) * a) >> 8;
    uint32_t pr = ((((p >> 16) & 0xff) * r >> 8) * a) >> 8;
    uint32_t pg = ((((p >> 8) & 0xff) * g >> 8) * a) >> 8;
    uint32_t pb = (((p & 0xff) * b >> 8) * a) >> 8;
    return pa << 24 | pr << 16 | pg << 8 | pb;
}

constexpr int stripRows = 64;

// 1.0 becomes 256, not 255, so that the >> 8 in tinted() leaves a channel exactly as it was.
uint32_t factor(float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 256.0f + 0.5f); }

}  // namespace

SpanImage::SpanImage(const PixelImage& straight, int pieceTile)
    : width_(straight.width), height_(straight.height), pieces_(PixelOps::pieces(straight, pieceTile)) {
    // Only pixels with some alpha are stored, so this is the final size of pixels_.
    size_t visible = 0;
    for (uint32_t p : straight.pixels) visible += (p >> 24) != 0;
    pixels_.reserve(visible);
    rowStart_.reserve(size_t(height_) + 1);
    for (int y = 0; y < height_; ++y) {
        rowStart_.push_back(uint32_t(runs_.size()));
        const uint32_t* in = straight.pixels.data() + size_t(y) * size_t(width_);
        int x = 0;
        while (x < width_) {
            uint32_t a = in[x] >> 24;
            if (a == 0) {
                ++x;
                continue;
            }
            bool opaque = a == 255;
            int start = x;
            auto first = uint32_t(pixels_.size());
            // A run ends where the alpha class changes, or at 65535 pixels, the most its 16-bit
            // length holds; the rest then starts another run. Alphas 0, 255, 255, 128, 0 give an
            // opaque run at x = 1 of length 2 and a translucent one at x = 3 of length 1.
            while (x < width_ && x - start < 65535) {
                uint32_t ax = in[x] >> 24;
                if (ax == 0 || (ax == 255) != opaque) break;
                pixels_.push_back(premultiply(in[x]));
                ++x;
            }
            runs_.push_back({first, uint16_t(start), uint16_t(x - start), opaque});
        }
    }
    // The extra entry ends the last row, so drawNow() can read entry y + 1 for any row. A row with
    // nothing visible has two equal entries.
    rowStart_.push_back(uint32_t(runs_.size()));
}

namespace {

uint32_t opaqueColour(Color c) {
    return 0xff000000u | uint32_t(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f) << 16 | uint32_t(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f) << 8 |
           uint32_t(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
}

// Rectangles that do not meet give a zero or negative width or height.
PixelRect intersect(PixelRect a, PixelRect b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void Compositor::clear(Color c) {
    counts_ = {};
    if (deferred_) {
        // The clear would paint over everything queued so far, so that is dropped.
        ops_.clear();
        clearPending_ = true;
        clearColour_ = opaqueColour(c);
        return;
    }
    std::fill(frame_.pixels.begin(), frame_.pixels.end(), opaqueColour(c));
}

void Compositor::draw(const SpanImage& img, int x, int y, int sx, int sy, int sw, int sh, Color tint) {
    PixelRect part = intersect({sx, sy, sw, sh}, {0, 0, img.width_, img.height_});
    // Where the picture's own corner lands: source column 16 drawn at x = 100 puts it at 84.
    // flush() uses this to get from frame positions back to source ones.
    int ox = x - sx, oy = y - sy;
    PixelRect screen{0, 0, frame_.width, frame_.height};
    if (!deferred_) {
        ++counts_.copies;
        drawNow(img, x, y, sx, sy, sw, sh, tint);
        return;
    }
    // Drawn later as one, within the bounds of the pieces it shows; its opaque pieces cover.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const PixelOps::Piece& piece : img.pieces_) {
        PixelRect src = intersect(part, {piece.x, piece.y, piece.width, piece.height});
        if (src.empty()) continue;
        x0 = std::min(x0, src.x), y0 = std::min(y0, src.y), x1 = std::max(x1, src.x + src.w), y1 = std::max(y1, src.y + src.h);
    }
    // No visible piece was met, so the bounds still hold their starting extremes; leaving here
    // also keeps them out of the subtractions below.
    if (x0 >= x1) return;
    PixelRect to = intersect({x0 + ox, y0 + oy, x1 - x0, y1 - y0}, screen);
    if (to.empty()) return;
    // A tint at full alpha keeps opaque pixels opaque.
    ops_.push_back({&img, ox, oy, to, tint, 0, tint == Color::white() || factor(tint.a) == 256});
}

void Compositor::drawNow(const SpanImage& img, int x, int y, int sx, int sy, int sw, int sh, Color tint) {
    // Clip the source part to the picture, then to the frame.
    if (sx < 0) x -= sx, sw += sx, sx = 0;
    if (sy < 0) y -= sy, sh += sy, sy = 0;
    sw = std::min(sw, img.width_ - sx), sh = std::min(sh, img.height_ - sy);
    // Clipping to the frame comes second because the source clip above may have moved x and y.
    // With x = -5, sx = 0 and sw = 20, the draw becomes x = 0, sx = 5, sw = 15.
    if (x < 0) sx -= x, sw += x, x = 0;
    if (y < 0) sy -= y, sh += y, y = 0;
    sw = std::min(sw, frame_.width - x), sh = std::min(sh, frame_.height - y);
    if (sw <= 0 || sh <= 0) return;
    bool plain = tint == Color::white();
    uint32_t tr = factor(tint.r), tg = factor(tint.g), tb = factor(tint.b), ta = factor(tint.a);
    int clipLo = sx, clipHi = sx + sw;
    for (int row = 0; row < sh; ++row) {
        int srcY = sy + row;
        // Shifted back by sx so that source columns index it directly: with sx = 16 and x = 100,
        // column 20 lands on frame column 104.
        uint32_t* dst = pixels_ + size_t(y + row) * stride_ + x - sx;
        // Runs are in order: start at the first that reaches into the part shown.
        const SpanImage::Run* run = img.runs_.data() + img.rowStart_[size_t(srcY)];
        const SpanImage::Run* last = img.runs_.data() + img.rowStart_[size_t(srcY) + 1];
        // Runs of a row never overlap and go left to right, so their ends rise steadily, as the
        // binary search requires.
        run = std::partition_point(run, last, [clipLo](const SpanImage::Run& r) { return r.x + r.length <= clipLo; });
        for (; run != last && run->x < clipHi; ++run) {
            int lo = std::max<int>(run->x, clipLo), hi = std::min<int>(run->x + run->length, clipHi);
            if (lo >= hi) continue;
            const uint32_t* src = img.pixels_.data() + run->start + (lo - run->x);
            uint32_t* out = dst + lo;
            int n = hi - lo;
            counts_.drawn += n;
            // Opaque runs are blended here too, as a tint alpha below 1 makes them translucent.
            if (!plain) {
                counts_.blended += n;
                for (int i = 0; i < n; ++i) out[i] = over(tinted(src[i], tr, tg, tb, ta), out[i]);
            } else if (run->opaque) {
                std::memcpy(out, src, size_t(n) * 4);
            } else {
                counts_.blended += n;
                overRun(src, out, n);
            }
        }
    }
}

void Compositor::fill(float x0, float y0, float x1, float y1, Color c) {
    // Edges are rounded, not sizes, so two fills sharing an edge at 10.4 meet at column 10 without
    // gap or overlap.
    int ix0 = std::max(0, int(std::lround(x0))), iy0 = std::max(0, int(std::lround(y0)));
    int ix1 = std::min(frame_.width, int(std::lround(x1))), iy1 = std::min(frame_.height, int(std::lround(y1)));
    if (ix0 >= ix1 || iy0 >= iy1) return;
    uint32_t a = uint32_t(std::clamp(c.a, 0.0f, 1.0f) * 255 + 0.5f);
    // Premultiplies with the same rounding as premultiply(): pure red at alpha 0.5 becomes
    // 0x80800000.
    auto ch = [a](float v) { return (uint32_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f) * a + 127) / 255; };
    uint32_t src = a << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
    PixelRect r{ix0, iy0, ix1 - ix0, iy1 - iy0};
    if (deferred_) {
        ops_.push_back({nullptr, 0, 0, r, Color::white(), src, a == 255});
        return;
    }
    ++counts_.copies;
    fillNow(r, src);
}

// There is no clipping here: r must already lie inside the frame, as fill() and the strips of
// flush() ensure.
void Compositor::fillNow(PixelRect r, uint32_t src) {
    bool solid = src >> 24 == 255;
    double n = double(r.w) * double(r.h);
    counts_.drawn += n;
    if (!solid) counts_.blended += n;
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint32_t* row = pixels_ + size_t(y) * stride_ + r.x;
        if (solid) std::fill(row, row + r.w, src);
        else
            overFill(src, row, r.w);
    }
}

void Compositor::flush(uint32_t* target, size_t stride) {
    if (!deferred_ || (ops_.empty() && !clearPending_)) return;
    // From the last draw to the first: the bands of each that no later opaque one covers.
    CoverGrid grid{frame_.width, frame_.height};
    bands_.clear();
    shownFrom_.assign(ops_.size(), 0);
    for (size_t i = ops_.size(); i-- > 0;) {
        shownFrom_[i] = bands_.size();
        const Op& op = ops_[i];
        // Asked before the op covers anything itself, or it would hide its own pixels.
        grid.visibleBands(op.rect, bands_);
        if (!op.covers) continue;
        if (!op.image) {
            grid.cover(op.rect);
            continue;
        }
        // Translucent pieces let what is below show, so only opaque ones cover, and only within
        // the part this op really paints.
        for (const PixelOps::Piece& piece : op.image->pieces_)
            if (piece.opaque) grid.cover(intersect({piece.x + op.ox, piece.y + op.oy, piece.width, piece.height}, op.rect));
    }
    // The clear lies beneath every op, so its bands are what remains once all covers are in.
    size_t clearFrom = bands_.size();
    if (clearPending_) grid.visibleBands({0, 0, frame_.width, frame_.height}, bands_);
    counts_.copies += int(bands_.size());
    if (target) pixels_ = target, stride_ = stride;
    // A strip of the frame is a few hundred kilobytes: blending into it reads pixels the cache holds.
    for (int y0 = 0; y0 < frame_.height; y0 += stripRows) {
        PixelRect strip{0, y0, frame_.width, std::min(stripRows, frame_.height - y0)};
        for (size_t b = clearFrom; b < bands_.size(); ++b)
            if (PixelRect v = intersect(bands_[b], strip); !v.empty()) fillNow(v, clearColour_);
        // Ops go in their original order within each strip, since a blend needs everything below
        // it painted first.
        for (size_t i = 0; i < ops_.size(); ++i) {
            const Op& op = ops_[i];
            if (op.rect.y >= strip.y + strip.h || op.rect.y + op.rect.h <= strip.y) continue;
            // Bands were appended from the last op to the first, so an op's bands end where those
            // of the op before it begin. If ops 2, 1 and 0 have 2, 1 and 3 bands, shownFrom_ is
            // {3, 2, 0}, and op 0 takes bands 3 to 5, up to clearFrom = 6.
            for (size_t b = shownFrom_[i], end = i == 0 ? clearFrom : shownFrom_[i - 1]; b < end; ++b) {
                PixelRect v = intersect(bands_[b], strip);
                if (v.empty()) continue;
                if (op.image) drawNow(*op.image, v.x, v.y, v.x - op.ox, v.y - op.oy, v.w, v.h, op.tint);
                else fillNow(v, op.colour);
            }
        }
    }
    // Back to the own frame, so no pointer to the caller's target outlives the call. After a flush
    // into a target, frame() still holds its earlier pixels.
    pixels_ = frame_.pixels.data(), stride_ = size_t(frame_.width);
    ops_.clear();
    clearPending_ = false;
}
