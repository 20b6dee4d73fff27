// The level's look on the level-play fixture: world backgrounds by level index, the time of day by
// caller, and the night glow waves.

#include "LevelFixture.h"
#include "level/GlowNight.h"
#include "level/WorldScenery.h"
#include "platform/render/SpriteRenderer.h"


namespace {

std::shared_ptr<Sprite> picture(const std::string& name) {
    return Sprite::fromSvg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)", name);
}

class Look : public LevelFixture {
protected:
    Look() {
        background = engine->createObject("Background");
        background->transform().setParent(&camera->transform(), false);
        bgSprite = background->addComponent<SpriteRenderer>();
        extra = child(background, "Extra", false);
        extra->transform().localScale = {2, 2, 1};
        cameraMovement->BG = background;
        for (int i = 0; i < 3; ++i) {
            auto s = picture("world" + std::to_string(i));
            cameraMovement->NormalBG.push_back({s->name(), s});
        }
        auto sub = picture("sub");
        cameraMovement->SubLevel1BG = {sub->name(), sub};

        // The template of one glow particle, kept under a switched-off holder as the scene does.
        GameObject* holder = engine->createObject("Templates");
        holder->setActive(false);
        GameObject* glow = child(holder, "Glow");
        glow->addComponent<GlowNight>();
        level->Glow = glow;
        level->GlowTime = 1;
        level->GlowUnitNumber = 2;
        level->XMinlimtGlow = -5;
        level->XMaxlimtGlow = 5;
        level->YMinlimtGlow = 0.5f;
        level->YMaxlimtGlow = 3.5f;
        level->Morning = Color::fromHex(0xfff9c4);
        level->Evening = Color::fromHex(0xffccbc);
        level->Night = Color::fromHex(0x7986cb);
    }

    std::vector<GlowNight*> glows() const { return engine->findObjectsOfType<GlowNight>(); }

    GameObject* background = nullptr;
    GameObject* extra = nullptr;
    SpriteRenderer* bgSprite = nullptr;
};

TEST_F(Look, WorldBackgroundFollowsTheLevelIndexBands) {
    struct Case {
        int index;
        int world;      // NormalBgNumber after the choice
        bool extraOn;   // the background's child 0
        float scale;    // the background's scale
    };
    // In order: bands set the world; a boss level shows its own world whatever came before (level 20
    // started from the map after level 1, level 10 after level 30); the levels past 38 keep the one before.
    const Case cases[] = {{0, 0, false, 0.7362283f},  {19, 1, false, 0.7362283f}, {29, 2, true, 1.662283f},
                          {9, 0, false, 0.7362283f},  {12, 1, false, 0.7362283f}, {29, 2, true, 1.662283f},
                          {39, 2, true, 1.662283f},   {40, 2, true, 1.662283f},   {8, 0, false, 0.7362283f},
                          {10, 1, false, 0.7362283f}};
    for (const Case& c : cases) {
        LevelManeger::CurrentLevel = c.index;
        level->chooseWorldBackground();
        EXPECT_EQ(cameraMovement->NormalBgNumber, c.world) << c.index;
        EXPECT_EQ(extra->activeSelf(), c.extraOn) << c.index;
        EXPECT_FLOAT_EQ(background->transform().localScale.x, c.scale) << c.index;
        EXPECT_FLOAT_EQ(background->transform().localScale.z, c.scale) << c.index;
        EXPECT_EQ(bgSprite->sprite.ptr, cameraMovement->NormalBG[size_t(c.world)].ptr) << c.index;
        // The extra layer keeps its own scale and so grows with its parent.
        EXPECT_FLOAT_EQ(extra->transform().localScale.x, 2) << c.index;
    }
}

TEST_F(Look, ChangeBGModesAndBadWorldNumbers) {
    background->transform().localScale = glm::vec3(3);
    cameraMovement->ChangeBG(2);
    EXPECT_EQ(bgSprite->sprite.ptr, cameraMovement->SubLevel1BG.ptr);
    EXPECT_FLOAT_EQ(background->transform().localScale.x, 3);
    cameraMovement->ChangeBG(7);
    EXPECT_EQ(bgSprite->sprite.ptr, cameraMovement->SubLevel1BG.ptr);

    Log::mark();
    cameraMovement->NormalBgNumber = 5;
    cameraMovement->ChangeBG(1);
    EXPECT_EQ(bgSprite->sprite.ptr, cameraMovement->SubLevel1BG.ptr);
    EXPECT_TRUE(Log::containsSinceMark("NormalBG has no entry 5"));
}

TEST_F(Look, TimeOfDayByCaller) {
    level->NightLevel = {3, 30};
    level->MorningLevel = {1, 13};
    level->EveningLevel = {2, 22};
    const Color none = Color::fromHex(0x123456);
    struct Case {
        const char* what;
        DayCaller caller;
        int index;
        bool subLevel;
        bool overlay0Before;
        Color tint;
        bool overlay0, overlay1;
    };
    const Case cases[] = {
        {"morning start, first world", DayCaller::StartLevel, 0, false, false, level->Morning, true, false},
        {"morning start, index 12", DayCaller::StartLevel, 12, false, true, level->Morning, false, false},
        {"morning next, index 12 leaves it", DayCaller::NextLevel, 12, false, true, level->Morning, true, false},
        {"morning next, first world", DayCaller::NextLevel, 0, false, false, level->Morning, true, false},
        {"morning revive in a sub-level", DayCaller::Revive, 0, true, false, level->Morning, false, false},
        {"morning revive", DayCaller::Revive, 0, false, false, level->Morning, true, false},
        {"morning back from a sub-level", DayCaller::SwapLevel, 0, false, false, level->Morning, true, false},
        {"evening", DayCaller::NextLevel, 1, false, true, level->Evening, false, true},
        {"in no list", DayCaller::StartLevel, 4, false, true, none, true, false},
    };
    for (const Case& c : cases) {
        bgSprite->color = none;
        morning->setActive(c.overlay0Before);
        evening->setActive(false);
        LevelToSub::OnSubLevel = c.subLevel;
        LevelManeger::CurrentLevel = c.index;
        level->applyTimeOfDay(c.caller);
        EXPECT_EQ(bgSprite->color, c.tint) << c.what;
        EXPECT_EQ(morning->activeSelf(), c.overlay0) << c.what;
        EXPECT_EQ(evening->activeSelf(), c.overlay1) << c.what;
        EXPECT_FALSE(level->NightLevelOn) << c.what;
    }

    morning->setActive(true);
    evening->setActive(true);
    LevelToSub::OnSubLevel = false;
    LevelManeger::CurrentLevel = 2;
    level->applyTimeOfDay(DayCaller::StartLevel);
    EXPECT_EQ(bgSprite->color, level->Night);
    EXPECT_FALSE(morning->activeSelf());
    EXPECT_FALSE(evening->activeSelf());
    EXPECT_TRUE(level->NightLevelOn);
    // A morning start ends the night.
    LevelManeger::CurrentLevel = 0;
    level->applyTimeOfDay(DayCaller::StartLevel);
    EXPECT_FALSE(level->NightLevelOn);
}

TEST_F(Look, ShortDayListsAreReportedAndMatchNothing) {
    level->NightLevel = {3, 7};
    level->MorningLevel = {1};
    level->EveningLevel = {2};
    LevelManeger::CurrentLevel = 4;
    morning->setActive(false);
    evening->setActive(false);
    Log::mark();
    level->applyTimeOfDay(DayCaller::StartLevel);
    EXPECT_TRUE(Log::containsSinceMark("MorningLevel has 1 entries"));
    EXPECT_FALSE(morning->activeSelf());
    EXPECT_FALSE(evening->activeSelf());
}

TEST_F(Look, GlowWavesGrowFromThreeToSixThenStartOver) {
    level->NightLevel = {1};
    level->MorningLevel = {0};
    level->EveningLevel = {0};
    player->transform().setPosition({20, 1, 0});
    // Game time stands still so no particle expires; the waves run on real time.
    Time::setTimeScale(0);
    LevelManeger::CurrentLevel = 0;
    level->applyTimeOfDay(DayCaller::StartLevel);
    std::vector<int> totals{int(glows().size())};
    for (int wave = 1; wave < 5; ++wave) {
        seconds(1);
        totals.push_back(int(glows().size()));
    }
    EXPECT_EQ(totals, (std::vector<int>{3, 7, 12, 18, 21}));
    for (GlowNight* g : glows()) {
        glm::vec3 p = g->transform()->position();
        EXPECT_GE(p.x, 15);
        EXPECT_LE(p.x, 25);
        EXPECT_GE(p.y, 0.5f);
        EXPECT_LE(p.y, 3.5f);
        EXPECT_FLOAT_EQ(p.z, 0.606f);
    }
    // Each particle lives GlowTime seconds of game time.
    Time::setTimeScale(1);
    level->NightLevelOn = false;
    seconds(1.2);
    EXPECT_TRUE(glows().empty());
    // With the night over the chain stops: glownum no longer moves.
    int counter = level->glownum;
    seconds(3);
    EXPECT_EQ(level->glownum, counter);
}

TEST_F(Look, PausedWavesSpawnNothingAndReviveGlowsLater) {
    level->NightLevel = {1};
    level->MorningLevel = {0};
    level->EveningLevel = {0};
    LevelManeger::CurrentLevel = 0;
    Statemachine::State(GameState::Paused);
    level->applyTimeOfDay(DayCaller::StartLevel);
    int counter = level->glownum;
    seconds(2.1);
    EXPECT_TRUE(glows().empty());
    EXPECT_NE(level->glownum, counter); // the waves keep coming, without particles
    Statemachine::State(GameState::Resume);
    level->NightLevelOn = false;
    seconds(1.1);

    // A revive outside a sub-level waits 3 s of game time before its first wave.
    level->glownum = 0;
    level->applyTimeOfDay(DayCaller::Revive);
    EXPECT_TRUE(level->NightLevelOn);
    seconds(2.9);
    EXPECT_TRUE(glows().empty());
    seconds(0.2);
    EXPECT_FALSE(glows().empty());
    level->NightLevelOn = false;
    seconds(1.5);

    // Back from a sub-level: one wave only counts (the night was off), the second spawns.
    level->glownum = 0;
    level->applyTimeOfDay(DayCaller::SwapLevel);
    EXPECT_EQ(level->glownum, 2);
    EXPECT_EQ(glows().size(), 4u);
}

TEST_F(Look, LevelsStartAndMoveOnWithTheirLook) {
    level->NightLevel = {3};
    level->MorningLevel = {1};
    level->EveningLevel = {2};
    level->FinalLevel = 5;
    launch(0);
    EXPECT_EQ(bgSprite->color, level->Morning);
    EXPECT_TRUE(morning->activeSelf());
    EXPECT_EQ(bgSprite->sprite.ptr, cameraMovement->NormalBG[0].ptr);
    level->NextLevel();
    EXPECT_EQ(bgSprite->color, level->Evening);
    EXPECT_FALSE(morning->activeSelf());
    EXPECT_TRUE(evening->activeSelf());
    level->NextLevel();
    EXPECT_EQ(bgSprite->color, level->Night);
    EXPECT_TRUE(level->NightLevelOn);
    EXPECT_FALSE(glows().empty());
    level->Map();
    EXPECT_FALSE(level->NightLevelOn);
}

TEST_F(Look, SceneryShowsTheWorldsLayersWithTheBackgroundsTintAndTheNight) {
    GameObject* holder = engine->createObject("Scenery");
    std::vector<SpriteRenderer*> layers;
    auto* scenery = holder->addComponent<WorldScenery>();
    for (int i = 0; i < 3; ++i) {
        GameObject* group = child(holder, "World" + std::to_string(i));
        layers.push_back(child(group, "Far")->addComponent<SpriteRenderer>());
        scenery->worlds.push_back(group);
    }
    GameObject* sky = child(background, "NightSky", false);
    GameObject* shade = child(camera, "NightShade", false);
    scenery->nightSky = sky;
    scenery->nightShade = shade;
    frames(1);

    auto shown = [&] {
        int which = -1;
        for (size_t i = 0; i < scenery->worlds.size(); ++i)
            if (scenery->worlds[i]->activeSelf()) which = which == -1 ? int(i) : -2;
        return which;
    };
    LevelManeger::CurrentLevel = 12;
    level->chooseWorldBackground();
    bgSprite->color = level->Evening;
    frames(1);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(layers[1]->color, level->Evening);
    EXPECT_FALSE(sky->activeSelf());

    // Inside a sub-level no world scenery shows and the night stays out.
    level->NightLevelOn = true;
    LevelToSub::OnSubLevel = true;
    frames(1);
    EXPECT_EQ(shown(), -1);
    EXPECT_FALSE(sky->activeSelf());
    EXPECT_FALSE(shade->activeSelf());
    LevelToSub::OnSubLevel = false;
    LevelManeger::CurrentLevel = 25;
    level->chooseWorldBackground();
    frames(1);
    EXPECT_EQ(shown(), 2);
    EXPECT_TRUE(sky->activeSelf());
    EXPECT_TRUE(shade->activeSelf());
    // The moon keeps its size though world 2's picture is scaled up.
    EXPECT_NEAR(sky->transform().localScale.x * background->transform().localScale.x, 0.7362283f, 1e-4f);
    level->NightLevelOn = false;
    frames(1);
    EXPECT_FALSE(shade->activeSelf());
}

// A level may dress its world's layers: its look hides some, shows extra ones and tints them, and
// the next level, a level past the list and a sub-level each get the plain group back.
TEST_F(Look, EachLevelGetsItsOwnDressingOfTheWorldsLayers) {
    GameObject* holder = engine->createObject("Scenery");
    auto* scenery = holder->addComponent<WorldScenery>();
    GameObject* jungle = child(holder, "Jungle");
    GameObject* near = child(jungle, "Near");
    GameObject* falls = child(jungle, "Falls");
    auto* nearSprite = near->addComponent<SpriteRenderer>();
    auto* fallsSprite = falls->addComponent<SpriteRenderer>();
    scenery->worlds.push_back(jungle);
    const Color mist = Color::fromHex(0xc0d0e0);
    scenery->levelLooks.resize(3);
    scenery->levelLooks[2] = {{near}, {falls}, mist};
    bgSprite->color = level->Evening;

    struct Case {
        int index;
        bool sub;
        bool nearOn, fallsOn;
        Color tint;
    };
    const Color dusk = level->Evening;
    const Color misty{dusk.r * mist.r, dusk.g * mist.g, dusk.b * mist.b, 1};
    const Case cases[] = {
        {0, false, true, false, dusk}, // an empty look: the plain group, extras off from the start
        {2, false, false, true, misty},   // its own look
        {2, true, false, false, misty},   // inside a sub-level the whole group is off
        {2, false, false, true, misty},   // back out: the look again
        {1, false, true, false, dusk}, // the next level undoes it
        {5, false, true, false, dusk}, // past the list
    };
    for (const Case& c : cases) {
        LevelManeger::CurrentLevel = c.index;
        LevelToSub::OnSubLevel = c.sub;
        frames(1);
        SCOPED_TRACE(testing::Message() << "level index " << c.index << (c.sub ? " in a sub-level" : ""));
        EXPECT_EQ(jungle->activeSelf(), !c.sub);
        EXPECT_EQ(near->activeInHierarchy(), c.nearOn);
        EXPECT_EQ(falls->activeInHierarchy(), c.fallsOn);
        if (!c.sub) {
            EXPECT_NEAR(fallsSprite->color.b, c.tint.b, 1e-5f);
            EXPECT_NEAR(nearSprite->color.r, c.tint.r, 1e-5f);
        }
    }
}

} // namespace
