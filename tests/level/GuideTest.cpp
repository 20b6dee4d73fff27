// The tutorial guide: the first talk typed at 20 characters a second with the next button near
// each line's end, leaving and coming back during it, skip, the default line afterwards; and
// taps on world objects through the camera's ray.

#include "LevelFixture.h"
#include "level/GuideScript.h"
#include "level/Raycast.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"

namespace {

class Guide : public LevelFixture {
protected:
    Guide() {
        old = engine->createObject("Old man_1_0");
        old->transform().localPosition = {8, 0, 0};
        auto* zone = old->addComponent<BoxCollider>();
        zone->isTrigger = true;
        zone->size = {2, 2};
        guide = old->addComponent<GuideScript>();
        guide->Dialogues = {"0123456789", "second"};
        guide->DefaultText = "bye";
        display = child(old, "Display")->addComponent<TextMesh>();
        guide->Display = display;
        bubble = child(old, "Bubble");
        // As placed in the scene: the bubble's art at half size.
        bubble->transform().localPosition = {0.6f, 1.85f, 0};
        bubble->transform().localScale = {0.5f, 0.5f, 1};
        guide->child = &bubble->transform();
        next = child(old, "Next");
        skip = child(old, "Skip");
        guide->NextBtn = next;
        guide->SkipButton = skip;
        hud = GameObject::Find("HUD");
        frames(2);
    }
    void heroAt(float x) {
        player->transform().localPosition = {x, 1, 0};
        frames(2);
    }

    GameObject *old = nullptr, *bubble = nullptr, *next = nullptr, *skip = nullptr, *hud = nullptr;
    GuideScript* guide = nullptr;
    TextMesh* display = nullptr;
};

TEST_F(Guide, TheFirstTalkStopsTheHeroAndTypesAtTwentyCharactersASecond) {
    ASSERT_EQ(GuideScript::instance.get(), guide);
    EXPECT_FALSE(bubble->activeSelf());
    EXPECT_EQ(guide->TotalDialogues, 2);
    hero->forward = true;
    heroAt(8);
    EXPECT_FALSE(hero->forward);
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_TRUE(bubble->activeSelf());
    EXPECT_TRUE(guide->PlayerEntered);
    // Ten characters: nine waits of 0.05 s before the next button shows, ten to the end.
    seconds(0.40);
    EXPECT_FALSE(next->activeSelf());
    seconds(0.10);
    EXPECT_TRUE(next->activeSelf());
    seconds(0.10);
    EXPECT_EQ(display->text, "0123456789");

    // Leaving neither hides the bubble nor ends the talk; coming back does not restart it.
    heroAt(20);
    EXPECT_TRUE(bubble->activeSelf());
    heroAt(8);
    EXPECT_EQ(display->text, "0123456789");
    EXPECT_TRUE(guide->FirstTime);

    guide->Nexttext();
    EXPECT_EQ(guide->CurrentText, 1);
    EXPECT_FALSE(next->activeSelf());
    seconds(0.5);
    EXPECT_EQ(display->text, "second");
    guide->Nexttext(); // after the last line: the talk ends
    EXPECT_FALSE(guide->FirstTime);
    EXPECT_FALSE(guide->PlayerEntered);
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_FALSE(skip->activeSelf());

    // Later visits only repeat the default line, and leaving hides the bubble and its text.
    heroAt(20);
    EXPECT_FALSE(bubble->activeSelf());
    EXPECT_FALSE(display->gameObject()->activeSelf());
    heroAt(8);
    seconds(0.3);
    EXPECT_EQ(display->text, "bye");
    EXPECT_FALSE(next->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
}

TEST_F(Guide, SkipEndsTheTalkAndTypesTheDefaultLine) {
    heroAt(8);
    seconds(0.2);
    guide->Skip();
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_FALSE(skip->activeSelf());
    EXPECT_FALSE(next->activeSelf());
    EXPECT_FALSE(guide->FirstTime);
    seconds(0.3);
    EXPECT_EQ(display->text, "bye");
}

TEST_F(Guide, EachLineSitsInsideItsBubbleWrappedAtTheDisplaysWidth) {
    // The game's own font, from the game's assets (this fixture's asset folder has none).
    display->font = {"fonts/Comfortaa-Bold.ttf", std::make_shared<Font>(Font{CANOPY_ASSET_DIR "/fonts/Comfortaa-Bold.ttf"})};
    display->characterSize = 0.2f;
    display->wrapWidth = 2.6f;
    guide->Dialogues = {"Hi!", "Walk with the arrows,\njump with the green button.",
                        "A very long line of advice that no bubble of the first size could ever hold"};
    guide->TotalDialogues = 3;
    heroAt(8);
    float left = 0.6f - 2.7f * 0.5f;
    for (size_t line = 0; line < guide->Dialogues.size(); ++line) {
        SCOPED_TRACE(guide->Dialogues[line]);
        const glm::vec2 text = display->measure(guide->Dialogues[line]);
        ASSERT_GT(text.x, 0) << "the font measures";
        EXPECT_LE(text.x, 2.6f + 0.01f) << "wrapped at the display's width";
        const glm::vec3 at = bubble->transform().localPosition, scale = bubble->transform().localScale;
        const float bodyLeft = at.x - 2.7f * scale.x, bodyRight = at.x + 2.7f * scale.x;
        const float bodyBottom = at.y - 0.7f * scale.y, bodyTop = at.y + 1.2f * scale.y;
        EXPECT_NEAR(bodyLeft, left, 1e-4f) << "the body grows to the right, clear of the buttons";
        const glm::vec3 d = display->transform()->localPosition; // its lower centre
        EXPECT_GE(d.x - text.x / 2, bodyLeft);
        EXPECT_LE(d.x + text.x / 2, bodyRight);
        EXPECT_GE(d.y, bodyBottom);
        EXPECT_LE(d.y + text.y, bodyTop);
        guide->Nexttext();
        frames(1);
    }
}

TEST_F(Guide, TapsOnWorldObjectsActByTagOnTheirLayersOnly) {
    Camera* cam = camera->addComponent<Camera>();
    cam->orthographicSize = 2.8f;
    camera->transform().localPosition = {0, 0, -10};
    Raycast* ray = camera->addComponent<Raycast>();
    auto place = [&](const std::string& name, const std::string& tag, int layer, glm::vec2 at) {
        GameObject* g = engine->createObject(name);
        g->tag = tag;
        g->layer = layer;
        g->transform().localPosition = {at.x, at.y, -1};
        auto* box = g->addComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {1, 1};
        return g;
    };
    place("Hint", "UIRaycast", 3, {-3, 0});
    place("Elsewhere", "UIRaycast", 5, {3, 0});
    frames(1);
    tutorial->setActive(true);
    EXPECT_TRUE(ray->tapAt(cam->worldToScreenPoint({3, 0, 0})) == false);
    EXPECT_TRUE(tutorial->activeSelf()); // layer 5 is not asked
    EXPECT_TRUE(ray->tapAt(cam->worldToScreenPoint({-3, 0, 0})));
    EXPECT_FALSE(tutorial->activeSelf());
}

} // namespace
