// The tile renderer: a layer draws as a few chunk pictures, composed once and kept, that land
// where the cells are.

#include "platform/render/RenderFixture.h"

#include "platform/tiled/TileLayer.h"

namespace {

class TileLayers : public RenderFixture {
protected:
    explicit TileLayers(bool null) : RenderFixture(320, 180, null) {}
    TileLayer* strip(int columns, int rows, std::shared_ptr<Sprite> sprite, int gapColumn = -1) {
        GameObject* g = engine.createObject("Ground");
        auto* t = g->addComponent<TileLayer>();
        t->columns = columns, t->rows = rows;
        t->topLeft = {-1.6f, 0.9f};  // the screen's left edge, 0.9 above its middle
        t->sprites = {{sprite->name(), sprite}};
        t->cells.assign(size_t(columns * rows), 1);
        if (gapColumn >= 0)
            for (int r = 0; r < rows; ++r) t->cells[size_t(r * columns + gapColumn)] = 0;
        return t;
    }
};
class TileLayerCommands : public TileLayers {
protected:
    TileLayerCommands() : TileLayers(true) {}
    NullBackend& null() { return static_cast<NullBackend&>(renderer->backend()); }
};
class TileLayerPixels : public TileLayers {
protected:
    TileLayerPixels() : TileLayers(false) {}
};

}  // namespace

TEST_F(TileLayerCommands, DrawsOnePictureAChunkAndComposesItOnce) {
    strip(40, 2, Sprite::fromSvg(svgSquare("#ff0000"), "red"));
    uint64_t before = TileLayer::composedCount();
    renderer->drawNow();
    // 40 x 2 cells are three chunks of 16 columns; the third lies off screen (x 30.4 on).
    EXPECT_EQ(null().commands.size(), 1u);
    EXPECT_EQ(TileLayer::composedCount() - before, 1u);
    cameraObject->transform().localPosition = {30, 0, -10};
    renderer->drawNow();
    EXPECT_EQ(null().commands.size(), 2u);  // chunks 1 and 2 show
    uint64_t composed = TileLayer::composedCount();
    renderer->drawNow();
    EXPECT_EQ(TileLayer::composedCount(), composed) << "a drawn chunk is kept";
}

TEST_F(TileLayerPixels, CellsLandWhereTheGridPutsThem) {
    strip(4, 2, Sprite::fromSvg(svgSquare("#ff0000"), "red"), 1);
    renderer->drawNow();
    PixelImage frame = renderer->capture();
    ASSERT_FALSE(frame.empty());
    // 100 px a unit, screen centre at (160, 90): cell column c spans x 100c..100(c+1), rows
    // 0..1 span y 0..200 (from the top, y 0.9 above the middle is pixel 0).
    EXPECT_TRUE(near(rgb(frame.at(50, 50)), {255, 0, 0})) << "column 0";
    EXPECT_TRUE(near(rgb(frame.at(150, 50)), {0, 0, 0})) << "column 1 is empty";
    EXPECT_TRUE(near(rgb(frame.at(250, 150)), {255, 0, 0})) << "column 2, row 1";
    EXPECT_TRUE(near(rgb(frame.at(99, 100)), {255, 0, 0})) << "no gap at a chunk's own seams";
}
