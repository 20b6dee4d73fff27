// Panels made in code: an element lands in its parent's scene at its place, a button's caption is
// its child "Label" and its click reaches the handler, a pressed sprite makes it swap sprites.

#include "UiFixture.h"

#include "platform/render/Sprite.h"
#include "platform/ui/Outline.h"
#include "platform/ui/UiBuilder.h"

namespace {

class UiBuilder : public UiFixture {
protected:
    void tap(glm::vec2 at) {
        Input::pushTouch(0, TouchPhase::Began, at);
        Input::pushTouch(0, TouchPhase::Ended, at);
        frame();
        frame();
    }
};

TEST_F(UiBuilder, ElementsSitInTheirParentsSceneAndButtonsCarryTheirCaptionAndClick) {
    GameObject* c = canvas();
    engine.dontDestroyOnLoad(c); // a panel kept across scenes keeps what is built in it
    GameObject* card = ui::node(c, "Card", ui::Place::at({0, 1}, {300, -200}, {600, 400}, {0, 1}));
    EXPECT_EQ(card->scene(), c->scene());
    auto* rt = card->getComponent<RectTransform>();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchorMin, glm::vec2(0, 1));
    EXPECT_EQ(rt->pivot, glm::vec2(0, 1));
    EXPECT_EQ(rt->anchoredPosition, glm::vec2(300, -200));
    EXPECT_EQ(rt->sizeDelta, glm::vec2(600, 400));

    Text* title = ui::label(card, "Title", "Hello", ui::Place::stretch({10, 10}), {.fontSize = 30, .wrap = false, .outline = true});
    EXPECT_EQ(title->text, "Hello");
    EXPECT_FALSE(title->wrap);
    EXPECT_NE(title->gameObject()->getComponent<Outline>(), nullptr);
    EXPECT_EQ(title->gameObject()->getComponent<RectTransform>()->sizeDelta, glm::vec2(-20, -20));

    int clicks = 0;
    Text* caption = nullptr;
    ui::ButtonLook swap;
    swap.face = {"sprites/ui/button.svg", ImageType::Sliced};
    swap.pressedSprite = "sprites/ui/button-pressed.svg";
    Button* buy = ui::button(c, "Buy", "Buy", ui::Place::at({0, 0}, {100, 100}, {200, 200}), swap, [&] { ++clicks; },
                             &caption);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->gameObject()->name, "Label");
    EXPECT_EQ(&caption->gameObject()->transform().parent()->gameObject()->transform(), &buy->gameObject()->transform());
    EXPECT_EQ(buy->transition, ButtonTransition::SpriteSwap);
    EXPECT_EQ(buy->getComponent<Image>()->type, ImageType::Sliced);
    tap({100, 1080 - 100});
    EXPECT_EQ(clicks, 1);

    Button* plain = ui::button(c, "Plain", "", ui::Place::centred({0, 0}, {50, 50}), {});
    EXPECT_EQ(plain->transition, ButtonTransition::ColorTint); // no pressed sprite: the face tints
}

} // namespace
