/*
 * Tests that UI elements land where their anchors, pivots, scales, fill amounts and grid settings
 * put them. The fixture tests build a small tree under a canvas, run ui->layout() or
 * renderer->drawNow(), then read screen corners or the draw commands kept by the null backend.
 * Canvas y grows upward while screen y grows downward, and corners run bottom left, bottom right,
 * top right, top left.
 */
#include "UiFixture.h"

#include "platform/ui/GridLayout.h"

namespace {

class UiLayout : public UiFixture {};

TEST(CanvasScalerMath, MatchesTheReferenceAlongTheChosenAxis) {
    struct Case {
        glm::vec2 screen;
        float match;
        float expected;
    };
    // The scale is the screen over 1920 x 1080, by width at match 0 and by height at match 1. In
    // between, the ratios blend as a geometric mean: 2560 x 1080 at 0.5 gives sqrt(4/3 * 1) =
    // 1.1547, not the plain average 1.1667.
    const Case cases[] = {
        {{1920, 1080}, 1, 1},         {{1280, 720}, 1, 2.0f / 3},  {{2560, 1080}, 1, 1},
        {{2560, 1080}, 0, 4.0f / 3},  {{2560, 1080}, 0.5f, 1.1547f}, {{960, 1080}, 0, 0.5f},
        {{1280, 800}, 1, 800.0f / 1080}, {{3840, 2160}, 0.3f, 2},
    };
    CanvasScaler s;
    for (const Case& c : cases) {
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.scaleFor(c.screen), c.expected, 1e-3) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    // This mode ignores the screen: 1280 x 720 would give 2/3 against the reference, but here
    // scaleFactor comes back unchanged.
    s.uiScaleMode = ScaleMode::ConstantPixelSize;
    s.scaleFactor = 2;
    EXPECT_EQ(s.scaleFor({1280, 720}), 2);
}

TEST_F(UiLayout, AnchorsAndPivotsPlaceElementsOnScreen) {
    Screen::setSize(1920, 1080);
    GameObject* c = canvas();
    // Pause button: top right corner, 60 units in from both edges, pivot at its own top right.
    GameObject* pause = element(c, "Pause", {1, 1}, {-60, -60}, {120, 120}, {1, 1});
    // A bar stretched along the bottom with 100 units left and right.
    GameObject* bar = element(c, "Bar", {0, 0}, {0, 40}, {-200, 80}, {0.5f, 0.5f});
    auto* brt = bar->getComponent<RectTransform>();
    // element() sets both anchors to one point. Parting them in x makes the width the parent's
    // plus sizeDelta, 1920 - 200 = 1720, centred, so the bar starts at x = 100.
    brt->anchorMax = {1, 0};
    // A child centred in the pause button, scaled by its transform.
    GameObject* icon = element(pause, "Icon", {0.5f, 0.5f}, {0, 0}, {60, 60});
    icon->transform().localScale = {2, 2, 1};
    ui->layout();

    auto* prt = pause->getComponent<RectTransform>();
    // The pivot is the button's top right corner, so that corner sits at (1860, 60) and the 120
    // unit box reaches left to 1740 and down to 180.
    EXPECT_NEAR(prt->screenCorners()[3].x, 1920 - 180, 1e-3);  // top left
    EXPECT_NEAR(prt->screenCorners()[3].y, 60, 1e-3);
    EXPECT_NEAR(prt->screenCorners()[1].x, 1860, 1e-3);        // bottom right
    EXPECT_NEAR(prt->screenCorners()[1].y, 180, 1e-3);
    EXPECT_NEAR(brt->rectSize().x, 1720, 1e-3);
    EXPECT_NEAR(brt->screenCorners()[0].x, 100, 1e-3);
    EXPECT_NEAR(brt->screenCorners()[0].y, 1080, 1e-3);         // bottom edge at the screen's bottom
    auto* irt = icon->getComponent<RectTransform>();
    // The icon shares the button's centre, 1740 + 60, and its local scale doubles the 60 unit
    // width to 120.
    EXPECT_NEAR(irt->screenCenter().x, 1800, 1e-3);
    EXPECT_NEAR(irt->screenCorners()[2].x - irt->screenCorners()[0].x, 120, 1e-3);

    // The same canvas on a 1280 x 720 screen scales everything by 2/3.
    Screen::setSize(1280, 720);
    null->resize(1280, 720);
    ui->layout();
    EXPECT_NEAR(prt->screenCorners()[1].x, 1240, 1e-3);
    EXPECT_NEAR(prt->screenCorners()[1].y, 120, 1e-3);
}

TEST_F(UiLayout, FillAmountsCropThePicture) {
    GameObject* c = canvas();
    GameObject* g = element(c, "Fill", {0.5f, 0.5f}, {0, 0}, {400, 100});
    auto* img = g->getComponent<Image>();
    img->type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        glm::vec2 topLeft, bottomRight, uvMin, uvMax;
    };
    // The element spans x 760..1160 and y 490..590 on screen.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {760, 490}, {860, 590}, {0, 0}, {0.25f, 1}},
        {FillMethod::Horizontal, 1, 0.25f, {1060, 490}, {1160, 590}, {0.75f, 0}, {1, 1}},
        {FillMethod::Vertical, 0, 0.5f, {760, 540}, {1160, 590}, {0, 0.5f}, {1, 1}},
        {FillMethod::Vertical, 1, 0.5f, {760, 490}, {1160, 540}, {0, 0}, {1, 0.5f}},
    };
    for (const Case& k : cases) {
        img->fillMethod = k.method, img->fillOrigin = k.origin, img->fillAmount = k.amount;
        renderer->drawNow();
        ASSERT_EQ(null->commands.size(), 1u);
        const DrawCommand& d = null->commands[0];
        // The quad and its uv range are cut together, so the picture is not squeezed. Horizontal
        // origin 1 at 0.25 keeps the right 100 of 400 units, x 1060..1160 with u 0.75..1. Vertical
        // origin 0 keeps the bottom half, v 0.5..1, because v grows downward.
        EXPECT_NEAR(d.corners[3].x, k.topLeft.x, 1e-3);
        EXPECT_NEAR(d.corners[3].y, k.topLeft.y, 1e-3);
        EXPECT_NEAR(d.corners[1].x, k.bottomRight.x, 1e-3);
        EXPECT_NEAR(d.corners[1].y, k.bottomRight.y, 1e-3);
        EXPECT_EQ(d.uvMin, k.uvMin);
        EXPECT_EQ(d.uvMax, k.uvMax);
    }
    // A radial fill cannot be expressed as a smaller rectangle, so the command carries the amount
    // and a style of its own.
    img->fillMethod = FillMethod::Radial360;
    img->fillAmount = 0.3f;
    renderer->drawNow();
    ASSERT_EQ(null->commands.size(), 1u);
    EXPECT_EQ(null->commands[0].style, DrawStyle::Radial);
    EXPECT_FLOAT_EQ(null->commands[0].fillAmount, 0.3f);
    img->fillAmount = 0;
    renderer->drawNow();
    EXPECT_TRUE(null->commands.empty());
    img->fillAmount = 2;  // clamped: the whole picture
    renderer->drawNow();
    EXPECT_EQ(null->commands[0].style, DrawStyle::Simple);
}

TEST_F(UiLayout, EmptyTextDrawsNothingAndHiddenElementsAreSkipped) {
    GameObject* c = canvas();
    // Built by hand, as element() would add an Image, which draws even without a sprite and would
    // spoil the empty count.
    GameObject* label = engine.createObject("Label");
    label->transform().setParent(&c->transform(), false);
    label->addComponent<RectTransform>()->sizeDelta = {400, 80};
    auto* t = label->addComponent<Text>();
    renderer->drawNow();
    EXPECT_TRUE(null->commands.empty());
    t->text = "1020";
    renderer->drawNow();
    ASSERT_EQ(null->commands.size(), 1u);
    label->setActive(false);
    renderer->drawNow();
    EXPECT_TRUE(null->commands.empty());
}

TEST_F(UiLayout, NativeSizeFollowsTheSprite) {
    GameObject* c = canvas();
    GameObject* g = element(c, "Icon", {0.5f, 0.5f}, {0, 0}, {10, 10});
    auto* img = g->getComponent<Image>();
    img->setSprite(Sprite::fromSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"48\"/>", "icon"));
    // Overwrites the 10 x 10 sizeDelta at once; no layout runs before the check.
    img->setNativeSize();
    EXPECT_EQ(g->getComponent<RectTransform>()->sizeDelta, glm::vec2(64, 48));
}

TEST_F(UiLayout, GridPlacesCellsFromTheStartCorner) {
    GameObject* c = canvas();
    GameObject* panel = element(c, "Grid", {0.5f, 0.5f}, {0, 0}, {700, 500});
    auto* grid = panel->addComponent<GridLayout>();
    grid->cellSize = {200, 100};
    grid->spacing = {20, 10};
    grid->padding = {10, 10, 20, 20};
    std::vector<RectTransform*> cells;
    // The grid overwrites the 1 x 1 size and zero position given here with cellSize and the cell's
    // place.
    for (int i = 0; i < 5; ++i) cells.push_back(element(panel, cat("Cell", i), {0, 0}, {0, 0}, {1, 1})->getComponent<RectTransform>());
    ui->layout();
    // 700 wide less padding 20 fits 3 cells of 200 + 20 spacing; the panel's top left is (610, 290).
    auto topLeft = [](RectTransform* r) { return r->screenCorners()[3]; };
    EXPECT_NEAR(topLeft(cells[0]).x, 620, 1e-3);
    EXPECT_NEAR(topLeft(cells[0]).y, 310, 1e-3);
    // Columns are 220 apart and rows 110. A fourth column would need 860 of the 680 units, so
    // cells[3] wraps to y = 310 + 110.
    EXPECT_NEAR(topLeft(cells[2]).x, 620 + 440, 1e-3);
    EXPECT_NEAR(topLeft(cells[3]).x, 620, 1e-3);
    EXPECT_NEAR(topLeft(cells[3]).y, 420, 1e-3);
    EXPECT_EQ(cells[4]->sizeDelta, glm::vec2(200, 100));

    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 2;
    grid->startCorner = GridCorner::UpperRight;
    grid->childAlignment = TextAnchor::UpperCenter;
    cells[1]->gameObject()->setActive(false);  // inactive children take no cell
    ui->layout();
    // Two columns 420 wide centred in 680: start 10 + 130 = 140 from the left; upper right first.
    EXPECT_NEAR(topLeft(cells[0]).x, 610 + 140 + 220, 1e-3);
    // With cells[1] inactive, cells[2] moves up to the second slot, on the left, and cells[3]
    // opens the second row on the right.
    EXPECT_NEAR(topLeft(cells[2]).x, 610 + 140, 1e-3);
    EXPECT_NEAR(topLeft(cells[3]).x, 610 + 140 + 220, 1e-3);
    EXPECT_NEAR(topLeft(cells[3]).y, 420, 1e-3);
}

}  // namespace
