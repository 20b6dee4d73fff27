#pragma once
// A layer of tiles drawn as a few large pictures: the grid is cut into chunks, and each chunk
// is composed once (at the screen's scale) from its tiles' art and then drawn as one quad, so a
// ground of hundreds of tiles costs the renderer a handful of pictures a frame.

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"

#include <algorithm>
#include <glm/vec2.hpp>
#include <memory>
#include <vector>

class TileLayer : public Component, public DrawSource {
public:
    int columns = 0, rows = 0;
    glm::vec2 topLeft{0, 0};   // local position of the top left corner of the first cell
    float cellSize = 1;        // world units per cell
    std::vector<int> cells;    // row by row from the top; 0 empty, k the picture sprites[k - 1]
    std::vector<Asset<Sprite>> sprites;
    Color color;               // tint over every tile
    int sortingOrder = 0;

    static constexpr int chunkCells = 16;  // chunks are chunkCells x chunkCells cells

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void collect(const RenderView& view, DrawQueue& queue) override;

    /// Local bounds of the drawn pictures of chunk (cx, cy); false when it holds no tile.
    bool chunkBounds(int cx, int cy, glm::vec2& lo, glm::vec2& hi) const;
    /// The composed picture of a chunk at `pixelsPerUnit`, made on first use and kept.
    const Sprite* chunkPicture(int cx, int cy, float pixelsPerUnit);
    /// Chunk pictures composed since start-up (tests and benchmarks read it).
    static uint64_t composedCount();

private:
    /// Calls visit(column, row, picture) for each drawn cell of chunk (cx, cy).
    template <class Visit>
    void forEachTile(int cx, int cy, Visit&& visit) const {
        int c0 = cx * chunkCells, r0 = cy * chunkCells;
        for (int r = r0; r < std::min(rows, r0 + chunkCells); ++r)
            for (int c = c0; c < std::min(columns, c0 + chunkCells); ++c) {
                size_t i = size_t(r) * size_t(columns) + size_t(c);
                if (i >= cells.size() || cells[i] <= 0 || size_t(cells[i]) > sprites.size()) continue;
                if (const Sprite* s = sprites[size_t(cells[i] - 1)].get()) visit(c, r, *s);
            }
    }
    struct Chunk {
        std::shared_ptr<Sprite> picture;
        float pixelsPerUnit = 0;
        bool measured = false, any = false;  // bounds known; the chunk holds a tile
        glm::vec2 lo{0, 0}, hi{0, 0};
    };
    Chunk* chunk(int cx, int cy);
    std::vector<Chunk> chunks_;
    bool registered_ = false;
};
