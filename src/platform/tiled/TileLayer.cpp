/*
 * Draws a grid of tiles by pasting their art into one picture per chunk and queueing one quad for
 * each chunk that shows. The renderer calls collect with a view; chunk finds and measures the
 * cells' bounds, the view test drops what lies outside, and chunkPicture returns the kept picture
 * or composes it. The chunk table is the shared state: bounds are measured once, and a picture is
 * remade when the stepped screen scale differs from the one it was made at. The layer must be
 * registered with the current render system, which onEnable does and onDisable undoes.
 */
#include "platform/tiled/TileLayer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

REFLECT_COMPONENT(TileLayer) {
    t.field("columns", &TileLayer::columns);
    t.field("rows", &TileLayer::rows);
    t.field("topLeft", &TileLayer::topLeft);
    t.field("cellSize", &TileLayer::cellSize);
    t.field("cells", &TileLayer::cells);
    t.field("sprites", &TileLayer::sprites);
    t.field("color", &TileLayer::color);
    t.field("sortingOrder", &TileLayer::sortingOrder);
}

namespace {
std::atomic<uint64_t> composed{0};

/// Screen scales are rounded up to a step, so that a slow zoom composes chunks a few times,
/// not every frame, and the usual fixed camera draws them at exactly their own size.
float scaleStep(float pixelsPerUnit) { return std::max(8.0f, std::ceil(pixelsPerUnit / 8.0f) * 8.0f); }

/// Straight-alpha "over" of src onto dst at (x, y).
void blendOver(PixelImage& dst, const PixelImage& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= dst.height) continue;
        for (int sx = 0; sx < src.width; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= dst.width) continue;
            uint32_t s = src.at(sx, sy);
            uint32_t sa = s >> 24;
            // Skipping clear pixels also keeps oa above zero for the division below.
            if (sa == 0) continue;
            uint32_t& d = dst.at(dx, dy);
            if (sa == 255 || (d >> 24) == 0) {
                d = s;
                continue;
            }
            // The source covers a of the pixel and the old colour shows through the rest, so the
            // sum is divided by oa to stay straight alpha. White at alpha 128 over opaque black
            // gives a = 0.502, oa = 1 and channels of 128.
            float a = sa / 255.0f, da = (d >> 24) / 255.0f * (1 - a), oa = a + da;
            auto mix = [&](int shift) {
                float c = (((s >> shift) & 255) * a + ((d >> shift) & 255) * da) / oa;
                return uint32_t(std::lround(std::clamp(c, 0.0f, 255.0f))) << shift;
            };
            d = uint32_t(std::lround(oa * 255)) << 24 | mix(16) | mix(8) | mix(0);
        }
    }
}
}  // namespace

uint64_t TileLayer::composedCount() { return composed.load(); }

void TileLayer::onEnable() {
    if (RenderSystem* r = RenderSystem::current(); r && !registered_) {
        r->addSource(this);
        registered_ = true;
    }
}

void TileLayer::onDisable() {
    if (RenderSystem* r = RenderSystem::current(); r && registered_) r->removeSource(this);
    // The flag is cleared even when there is no render system left, so that a later enable
    // registers again.
    registered_ = false;
}

void TileLayer::onDestroy() {
    if (registered_) onDisable();
}

bool TileLayer::chunkBounds(int cx, int cy, glm::vec2& lo, glm::vec2& hi) const {
    bool any = false;
    forEachTile(cx, cy, [&](int c, int r, const Sprite& s) {
        // A tile's picture stands on its cell's bottom left corner (larger art overhangs up and right).
        glm::vec2 bl{topLeft.x + c * cellSize, topLeft.y - (r + 1) * cellSize};
        glm::vec2 size = s.worldSize() * cellSize;
        // The first tile seeds the box, since the caller's lo and hi may hold anything; with no
        // tile they stay untouched.
        if (!any) lo = bl, hi = bl + size, any = true;
        lo = glm::min(lo, bl), hi = glm::max(hi, bl + size);
    });
    return any;
}

TileLayer::Chunk* TileLayer::chunk(int cx, int cy) {
    // Both divisions round up so that a partial chunk counts: 20 columns make (20 + 15) / 16 = 2
    // chunks.
    int chunkColumns = (columns + chunkCells - 1) / chunkCells, chunkRows = (rows + chunkCells - 1) / chunkCells;
    if (cx < 0 || cy < 0 || cx >= chunkColumns || cy >= chunkRows) return nullptr;
    // Resizing to the same size moves nothing, so a Chunk pointer stays good while columns and
    // rows do; collect relies on this when chunkPicture calls here again.
    chunks_.resize(size_t(chunkColumns) * size_t(chunkRows));
    Chunk& c = chunks_[size_t(cy) * size_t(chunkColumns) + size_t(cx)];
    if (!c.measured) c.any = chunkBounds(cx, cy, c.lo, c.hi), c.measured = true;
    return &c;
}

const Sprite* TileLayer::chunkPicture(int cx, int cy, float pixelsPerUnit) {
    Chunk* found = chunk(cx, cy);
    if (!found || !found->any) return nullptr;
    Chunk& chunk = *found;
    // The step is at least 8 and a multiple of 8: 100 pixels per unit becomes 104.
    float ppu = scaleStep(pixelsPerUnit);
    if (chunk.picture && chunk.pixelsPerUnit == ppu) return chunk.picture.get();
    glm::vec2 lo = chunk.lo, hi = chunk.hi;
    int width = std::max(1, int(std::lround((hi.x - lo.x) * ppu))), height = std::max(1, int(std::lround((hi.y - lo.y) * ppu)));
    PixelImage image(width, height, 0);
    // Edges are rounded from world positions, so neighbouring tiles meet without a gap.
    std::map<std::tuple<const Sprite*, int, int>, PixelImage> rasters;
    forEachTile(cx, cy, [&](int c, int r, const Sprite& s) {
        glm::vec2 bl{topLeft.x + c * cellSize, topLeft.y - (r + 1) * cellSize};
        glm::vec2 tr = bl + s.worldSize() * cellSize;
        int x0 = int(std::lround((bl.x - lo.x) * ppu)), x1 = int(std::lround((tr.x - lo.x) * ppu));
        // Image rows run down from the chunk's top edge, so the tile's top, not its bottom, gives
        // y0.
        int y0 = int(std::lround((hi.y - tr.y) * ppu)), y1 = int(std::lround((hi.y - bl.y) * ppu));
        if (x1 <= x0 || y1 <= y0) return;
        // Rounding can make the same art a pixel wider in one cell than in the next, so the size
        // is part of the key.
        auto key = std::make_tuple(&s, x1 - x0, y1 - y0);
        auto it = rasters.find(key);
        if (it == rasters.end()) it = rasters.emplace(key, s.rasterise(x1 - x0, y1 - y0)).first;
        blendOver(image, it->second, x0, y0);
    });
    chunk.picture = Sprite::fromPixels(std::move(image), cat(gameObject()->name, " chunk ", cx, ",", cy), ppu, {0, 0});
    chunk.pixelsPerUnit = ppu;
    composed.fetch_add(1);
    return chunk.picture.get();
}

void TileLayer::collect(const RenderView& view, DrawQueue& queue) {
    if (!view.camera || !isActiveAndEnabled() || columns <= 0 || rows <= 0 || cellSize <= 0) return;
    glm::mat4 m = transform()->localToWorldMatrix();
    glm::vec3 scale = transform()->lossyScale();
    // The larger axis decides, so a layer stretched one way still has enough pixels along it.
    float ppu = view.pixelsPerUnit * std::max(std::fabs(scale.x), std::fabs(scale.y));
    glm::vec2 half = view.screen / (2 * view.pixelsPerUnit);
    glm::vec2 viewLo = view.cameraPosition - half, viewHi = view.cameraPosition + half;
    int chunkColumns = (columns + chunkCells - 1) / chunkCells, chunkRows = (rows + chunkCells - 1) / chunkCells;
    float z = transform()->position().z;
    for (int cy = 0; cy < chunkRows; ++cy)
        for (int cx = 0; cx < chunkColumns; ++cx) {
            Chunk* ch = chunk(cx, cy);
            if (!ch || !ch->any) continue;
            glm::vec2 lo = ch->lo, hi = ch->hi;
            glm::vec2 world[4];
            const glm::vec2 local[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
            // The box starts inside out, so the first corner sets both ends.
            glm::vec2 wlo{1e30f}, whi{-1e30f};
            for (int i = 0; i < 4; ++i) {
                glm::vec4 w = m * glm::vec4(local[i], 0, 1);
                world[i] = {w.x, w.y};
                wlo = glm::min(wlo, world[i]), whi = glm::max(whi, world[i]);
            }
            // The test uses the box around the turned corners: it may keep a rotated chunk that
            // lies just outside, but does not drop one that shows.
            if (whi.x < viewLo.x || whi.y < viewLo.y || wlo.x > viewHi.x || wlo.y > viewHi.y) continue;
            const Sprite* picture = chunkPicture(cx, cy, ppu);
            if (!picture) continue;
            DrawCommand c;
            c.sprite = picture;
            for (int i = 0; i < 4; ++i) c.corners[i] = view.worldToScreen(world[i]);
            c.tint = color;
            queue.world(sortingOrder, z, c);
        }
}
