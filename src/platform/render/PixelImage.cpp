#include "platform/render/PixelImage.h"

#include <algorithm>
#include <cmath>

namespace {

struct Premul {
    float r, g, b, a;
};

Premul toPremul(uint32_t p) {
    float a = float(p >> 24) / 255.0f;
    return {float((p >> 16) & 0xff) / 255.0f * a, float((p >> 8) & 0xff) / 255.0f * a, float(p & 0xff) / 255.0f * a, a};
}

uint32_t fromPremul(Premul c) {
    if (c.a <= 1.0f / 512.0f) return 0;
    float inv = 1.0f / c.a;
    auto ch = [](float v) { return uint32_t(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f)); };
    return (ch(c.a) << 24) | (ch(c.r * inv) << 16) | (ch(c.g * inv) << 8) | ch(c.b * inv);
}

// One box-filtered halving; bilinear sampling alone would skip pixels when shrinking more than 2x.
PixelImage halve(const PixelImage& src) {
    PixelImage out(std::max(1, src.width / 2), std::max(1, src.height / 2));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            Premul sum{0, 0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    Premul p = toPremul(src.at(std::min(src.width - 1, 2 * x + dx), std::min(src.height - 1, 2 * y + dy)));
                    sum.r += p.r, sum.g += p.g, sum.b += p.b, sum.a += p.a;
                }
            out.at(x, y) = fromPremul({sum.r / 4, sum.g / 4, sum.b / 4, sum.a / 4});
        }
    return out;
}

// Bilinear sample at source pixel coordinates (pixel centres at +0.5); outside is transparent.
Premul sample(const PixelImage& src, float sx, float sy) {
    float fx = sx - 0.5f, fy = sy - 0.5f;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    Premul acc{0, 0, 0, 0};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            int x = x0 + i, y = y0 + j;
            if (x < 0 || y < 0 || x >= src.width || y >= src.height) continue;
            float w = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
            Premul p = toPremul(src.at(x, y));
            acc.r += p.r * w, acc.g += p.g * w, acc.b += p.b * w, acc.a += p.a * w;
        }
    return acc;
}

}  // namespace

namespace PixelOps {

PixelImage transform(const PixelImage& srcIn, const PixelTransform& t) {
    if (srcIn.empty() || t.width <= 0 || t.height <= 0) return {};
    const PixelImage* src = &srcIn;
    PixelImage shrunk;
    glm::vec2 uvSize = t.uvMax - t.uvMin;
    // Halve while the drawn part is under half its source size on both axes.
    while (float(src->width) * uvSize.x > 2.0f * float(t.width) && float(src->height) * uvSize.y > 2.0f * float(t.height) &&
           src->width > 1 && src->height > 1) {
        shrunk = halve(*src);
        src = &shrunk;
    }
    const int sw = src->width, sh = src->height;
    // Premultiplied once, so that the inner loop is integer arithmetic on whole pixels.
    std::vector<uint32_t> pre(src->pixels.size());
    for (size_t i = 0; i < pre.size(); ++i) {
        uint32_t p = src->pixels[i], a = p >> 24;
        if (a == 255 || a == 0) {
            pre[i] = a ? p : 0;
            continue;
        }
        uint32_t rb = (p & 0xff00ffu) * a + 0x800080u, g = (p & 0x00ff00u) * a + 0x008000u;
        rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
        g = ((g + ((g >> 8) & 0x00ff00u)) >> 8) & 0x00ff00u;
        pre[i] = a << 24 | rb | g;
    }
    float w = float(t.width), h = float(t.height);
    float rad = t.angle * 3.14159265358979f / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    if (std::fabs(s) < 1e-6f) s = 0;
    if (std::fabs(c) < 1e-6f) c = 0;
    int outW = std::max(1, int(std::ceil(std::fabs(w * c) + std::fabs(h * s) - 1e-3f)));
    int outH = std::max(1, int(std::ceil(std::fabs(w * s) + std::fabs(h * c) - 1e-3f)));
    PixelImage out(outW, outH);
    // Source pixel coordinates (in 1/256 px) are an affine function of the output pixel:
    // screen y points down, so a clockwise turn on screen is the usual rotation matrix here.
    float fu = (t.flipX ? -1.0f : 1.0f) * uvSize.x * float(sw) / w, fv = (t.flipY ? -1.0f : 1.0f) * uvSize.y * float(sh) / h;
    float dsxdx = c * fu, dsydx = -s * fv, dsxdy = s * fu, dsydy = c * fv;
    float cu = (t.uvMin.x + uvSize.x * 0.5f) * float(sw), cv = (t.uvMin.y + uvSize.y * 0.5f) * float(sh);
    // The drawn part's bounds in source pixels; samples outside them are transparent.
    float loX = t.uvMin.x * float(sw), hiX = t.uvMax.x * float(sw), loY = t.uvMin.y * float(sh), hiY = t.uvMax.y * float(sh);
    uint32_t tr = uint32_t(std::clamp(t.tint.r * t.tint.a, 0.0f, 1.0f) * 256 + 0.5f), tg = uint32_t(std::clamp(t.tint.g * t.tint.a, 0.0f, 1.0f) * 256 + 0.5f);
    uint32_t tb = uint32_t(std::clamp(t.tint.b * t.tint.a, 0.0f, 1.0f) * 256 + 0.5f), ta = uint32_t(std::clamp(t.tint.a, 0.0f, 1.0f) * 256 + 0.5f);
    bool tinted = tr != 256 || tg != 256 || tb != 256 || ta != 256;
    auto fetch = [&](int x, int y) -> uint32_t { return x < 0 || y < 0 || x >= sw || y >= sh ? 0 : pre[size_t(y) * size_t(sw) + size_t(x)]; };
    for (int y = 0; y < outH; ++y) {
        float py = float(y) + 0.5f - float(outH) / 2;
        for (int x = 0; x < outW; ++x) {
            float px = float(x) + 0.5f - float(outW) / 2;
            float sx = cu + dsxdx * px + dsxdy * py, sy = cv + dsydx * px + dsydy * py;
            if (sx < loX || sx > hiX || sy < loY || sy > hiY) continue;
            float fx = sx - 0.5f, fy = sy - 0.5f;
            int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
            uint32_t wx = uint32_t((fx - float(x0)) * 256.0f), wy = uint32_t((fy - float(y0)) * 256.0f);
            uint32_t p00 = fetch(x0, y0), p10 = fetch(x0 + 1, y0), p01 = fetch(x0, y0 + 1), p11 = fetch(x0 + 1, y0 + 1);
            if ((p00 | p10 | p01 | p11) == 0) continue;
            uint32_t w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy), w01 = (256 - wx) * wy, w11 = wx * wy;  // sum 65536
            uint32_t ch[4];
            for (int k = 0; k < 4; ++k) {
                int sh8 = 8 * k;
                uint64_t v = uint64_t((p00 >> sh8) & 0xff) * w00 + uint64_t((p10 >> sh8) & 0xff) * w10 +
                             uint64_t((p01 >> sh8) & 0xff) * w01 + uint64_t((p11 >> sh8) & 0xff) * w11;
                ch[k] = uint32_t((v + 32768) >> 16);
            }
            uint32_t b = ch[0], g = ch[1], r = ch[2], a = ch[3];
            if (tinted) r = r * tr >> 8, g = g * tg >> 8, b = b * tb >> 8, a = a * ta >> 8;
            if (a == 0) continue;
            // Back to straight alpha for the picture.
            if (a < 255) {
                r = std::min(255u, (r * 255 + a / 2) / a), g = std::min(255u, (g * 255 + a / 2) / a), b = std::min(255u, (b * 255 + a / 2) / a);
            }
            out.at(x, y) = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return out;
}

PixelImage slice(const PixelImage& src, glm::vec4 border, int width, int height, float borderScale) {
    if (src.empty() || width <= 0 || height <= 0) return {};
    // Source columns/rows: [0,l) [l, W-r) [W-r, W); destination the same with scaled borders,
    // shrunk together when the destination is smaller than both borders.
    float sl = border.x, sb = border.y, sr = border.z, st = border.w;
    float dl = sl * borderScale, dr = sr * borderScale, dt = st * borderScale, db = sb * borderScale;
    float fitX = dl + dr > float(width) ? float(width) / (dl + dr) : 1.0f;
    float fitY = dt + db > float(height) ? float(height) / (dt + db) : 1.0f;
    dl *= fitX, dr *= fitX, dt *= fitY, db *= fitY;
    auto mapAxis = [](float d, float dstSize, float srcSize, float a, float b, float da, float db2) {
        // d: destination coordinate; a, b: source borders; da, db2: destination borders.
        if (d < da) return da > 0 ? d / da * a : 0.0f;
        if (d >= dstSize - db2) return db2 > 0 ? srcSize - b + (d - (dstSize - db2)) / db2 * b : srcSize;
        float mid = dstSize - da - db2;
        return a + (mid > 0 ? (d - da) / mid : 0.0f) * (srcSize - a - b);
    };
    PixelImage out(width, height);
    for (int y = 0; y < height; ++y) {
        float sy = mapAxis(float(y) + 0.5f, float(height), float(src.height), st, sb, dt, db);
        for (int x = 0; x < width; ++x) {
            float sx = mapAxis(float(x) + 0.5f, float(width), float(src.width), sl, sr, dl, dr);
            // Clamp inside so that edges do not fade into the transparent outside.
            sx = std::clamp(sx, 0.5f, float(src.width) - 0.5f);
            float syc = std::clamp(sy, 0.5f, float(src.height) - 0.5f);
            out.at(x, y) = fromPremul(sample(src, sx, syc));
        }
    }
    return out;
}

void radialMask(PixelImage& image, float amount, int origin, bool clockwise) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount >= 1.0f) return;
    // Angle of the origin direction, measured clockwise on screen from "up".
    float start = 180.0f;  // bottom
    if (origin == 1) start = 90.0f;
    else if (origin == 2) start = 0.0f;
    else if (origin == 3) start = 270.0f;
    float cx = float(image.width) / 2, cy = float(image.height) / 2;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            float a = std::atan2(dx, -dy) * 180.0f / 3.14159265358979f;  // clockwise from up
            float rel = clockwise ? a - start : start - a;
            rel = std::fmod(rel + 720.0f, 360.0f);
            if (rel > amount * 360.0f) image.at(x, y) = 0;
        }
}

void tint(PixelImage& image, Color t) {
    if (t == Color::white()) return;
    for (uint32_t& p : image.pixels) {
        Premul c = toPremul(p);
        c.r *= t.r * t.a, c.g *= t.g * t.a, c.b *= t.b * t.a, c.a *= t.a;
        p = fromPremul(c);
    }
}

}  // namespace PixelOps

namespace PixelOps {

namespace {

constexpr int minOpaqueBand = 8;  // rows; a thinner band is not worth a copy of its own

// The visible pixels of [x0, x1) x [y0, y1) as one piece to blend; width 0 when none show.
Piece trimmed(const PixelImage& image, int x0, int y0, int x1, int y1) {
    int minX = x1, maxX = x0 - 1, minY = y1, maxY = y0 - 1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (image.pixels[size_t(y) * size_t(image.width) + size_t(x)] >> 24) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < minX) return {};
    return {minX, minY, maxX - minX + 1, maxY - minY + 1, false};
}

}  // namespace

std::vector<Piece> pieces(const PixelImage& image, int tile) {
    std::vector<Piece> out;
    if (image.empty()) return out;
    tile = std::max(tile, 8);
    bool cut = int64_t(image.width) * image.height > int64_t(tile) * tile;
    int nx = cut ? (image.width + tile - 1) / tile : 1, ny = cut ? (image.height + tile - 1) / tile : 1;
    auto edge = [](int size, int n, int i) { return int(int64_t(size) * i / n); };
    for (int ty = 0; ty < ny; ++ty) {
        int y0 = edge(image.height, ny, ty), y1 = edge(image.height, ny, ty + 1);
        size_t rowStart = out.size();
        for (int tx = 0; tx < nx; ++tx) {
            int x0 = edge(image.width, nx, tx), x1 = edge(image.width, nx, tx + 1);
            int minX = x1, maxX = x0 - 1, minY = y1, maxY = y0 - 1;
            bool opaque = true;
            for (int y = y0; y < y1; ++y) {
                const uint32_t* row = &image.pixels[size_t(y) * size_t(image.width)];
                for (int x = x0; x < x1; ++x) {
                    uint32_t a = row[x] >> 24;
                    if (a != 255) opaque = false;
                    if (a == 0) continue;
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
            }
            if (maxX < minX) continue;  // nothing shows
            if (opaque) {
                // A whole opaque tile joins the opaque tile just left of it.
                if (out.size() > rowStart && out.back().opaque && out.back().x + out.back().width == x0 && out.back().y == y0 &&
                    out.back().height == y1 - y0) {
                    out.back().width += x1 - x0;
                    continue;
                }
                out.push_back({x0, y0, x1 - x0, y1 - y0, true});
                continue;
            }
            // An edge of the art crossing the tile (a hill's outline): its longest band of opaque
            // rows is copied on its own, and only the rows above and below it are blended.
            int bandStart = 0, bandLength = 0;
            for (int y = minY, run = 0; y <= maxY; ++y) {
                const uint32_t* row = &image.pixels[size_t(y) * size_t(image.width)];
                run = std::all_of(row + minX, row + maxX + 1, [](uint32_t p) { return p >> 24 == 255; }) ? run + 1 : 0;
                if (run > bandLength) bandLength = run, bandStart = y - run + 1;
            }
            if (bandLength < minOpaqueBand) {
                out.push_back({minX, minY, maxX - minX + 1, maxY - minY + 1, false});
                continue;
            }
            for (auto [from, to] : {std::pair{minY, bandStart}, std::pair{bandStart + bandLength, maxY + 1}})
                if (Piece p = trimmed(image, minX, from, maxX + 1, to); p.width > 0) out.push_back(p);
            out.push_back({minX, bandStart, maxX - minX + 1, bandLength, true});
        }
        // An opaque run exactly under one of the row above becomes part of it.
        for (size_t i = rowStart; i < out.size();) {
            Piece& p = out[i];
            auto above = p.opaque ? std::find_if(out.begin(), out.begin() + ptrdiff_t(rowStart), [&p](const Piece& q) {
                return q.opaque && q.x == p.x && q.width == p.width && q.y + q.height == p.y;
            }) : out.begin() + ptrdiff_t(rowStart);
            if (above != out.begin() + ptrdiff_t(rowStart)) {
                above->height += p.height;
                out.erase(out.begin() + ptrdiff_t(i));
            } else {
                ++i;
            }
        }
    }
    return out;
}

}  // namespace PixelOps
