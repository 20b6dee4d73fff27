// Passages into a sub-level or bonus room and back: what each kind of zone does first, where the
// hero and the camera land, the camera's bounds, the background's scale, the music and sounds,
// and a checkpoint revive inside.

#include "FailureFixture.h"
#include "platform/render/SpriteRenderer.h"

#include <string>
#include <vector>

namespace {

// Builds a level of two parts, one switched on and the other off, with a door in each, and checks
// what passing through changes. Both doors point at the same parts and landing spots, and the part
// that is active decides whether a passage leads in or out. Tests either go through act(1, door),
// which includes the zone's delay and sounds, or call SwapLevel() to pass at once.
// LevelToSub::OnSubLevel is static and outlives a passage, so tests that repeat passages reset it
// with putBack().
class SubLevel : public Failure {
protected:
    SubLevel() {
        bg = child(camera, "Background");
        bgSprite = bg->addComponent<SpriteRenderer>();
        bgSprite->color = Color::fromHex(0x7986cb);
        bg->transform().localScale = glm::vec3(0.7f);
        cameraMovement->BG = bg;
        cameraMovement->Bounds = true;
        // Wide enough that the heights used here, 3.3 at most, never touch a vertical bound.
        cameraMovement->MinYDistance = -100;
        cameraMovement->MaxYDistance = 100;

        main = engine->createObject("Main");
        sub = engine->createObject("House");
        sub->setActive(false);
        outside = child(main, "LvlEnterPos");
        outside->transform().localPosition = {6, 1.5f, 0};
        inside = child(sub, "SubEnterPos");
        inside->transform().localPosition = {200, 2, 0};
        // The doors come after the parts and landing spots, because door() copies those four
        // pointers and would otherwise store nulls.
        entrance = door(main, "Door", "House");
        exit = door(sub, "Door", "HouseDoor");

        // Indexed by cue number, so slots 0 and 2 to 4 stay null.
        musicClips[1] = setClip(sound->GameBGMusic, 1);
        musicClips[5] = setClip(sound->SubLevelMusic, 5);
        musicClips[6] = setClip(sound->BonusBGMusic, 6);
        setClip(sound->SublevelEntrySound, 12);
        setClip(sound->SubLevelExitSound, 13);
    }

    // Fills the slot and returns the pointer it now holds, so a test can tell by identity which
    // clip is playing.
    AudioClip* setClip(Asset<AudioClip>& slot, int cue) {
        slot = {"cue" + std::to_string(cue), tone()};
        return slot.get();
    }
    // The part decides where the door hangs; its target parts, landing spots and bounds are the
    // same for both doors. The bounds of 195 to 205 lie around the inner landing spot at x 200.
    LevelToSub* door(GameObject* part, const std::string& name, const std::string& tag) {
        GameObject* g = child(part, name);
        g->tag = tag;
        auto* d = g->addComponent<LevelToSub>();
        d->Level = main;
        d->Sub_Level = sub;
        d->LvlEnterPos = outside;
        d->SubEnterPos = inside;
        d->MinX = 195;
        d->MaxX = 205;
        d->changeBGSize = true;
        d->BonusBG = glm::vec3(1.2f);
        return d;
    }
    // Needs both switches to have happened: with both parts on, or both off, it is false.
    bool isInside() const { return sub->activeSelf() && !main->activeSelf(); }
    // Resets the parts and the flag without a passage, so the camera bounds, music and background
    // scale stay as the last passage left them.
    void putBack() {
        main->setActive(true);
        sub->setActive(false);
        LevelToSub::OnSubLevel = false;
    }
    glm::vec3 heroAt() const { return player->transform().position(); }
    glm::vec3 cameraAt() const { return camera->transform().position(); }

    GameObject *bg = nullptr, *main = nullptr, *sub = nullptr, *outside = nullptr, *inside = nullptr;
    SpriteRenderer* bgSprite = nullptr;
    LevelToSub *entrance = nullptr, *exit = nullptr;
    AudioClip* musicClips[7] = {};
};

// Name and tag both matter: "Portal" and "Door" share the tag "HouseDoor", yet one blinks the hero
// and the other plays the entry sound.
struct ZoneCase {
    const char* name;
    const char* tag;
    bool delayed;    // waits the door delay
    bool entrySound; // sound 12 first
    bool blinks;     // the hero flashes away
};

TEST_F(SubLevel, TheZoneDecidesHowThePassageStarts) {
    GameObject* part = child(player, "Torso");
    auto* partSprite = part->addComponent<SpriteRenderer>();
    // The flash colours the sprites listed here, so the test adds one it can watch.
    hero->SpritesParts.push_back(part);
    const std::vector<ZoneCase> cases = {
        {"Portal", "HouseDoor", true, false, true},
        {"Door", "House", true, true, false},
        {"Door", "HouseDoor", true, true, false},
        {"Zone", "SubLvlInsta", false, false, false},
    };
    launch(0);
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " tagged " + c.tag);
        putBack();
        frames(30); // earlier one-shots and flashes end
        // One door is renamed and retagged for each case, so nothing but its name and tag differs.
        entrance->gameObject()->name = c.name;
        entrance->gameObject()->tag = c.tag;
        action->setActive(true);
        act(1, entrance->gameObject());
        EXPECT_FALSE(action->activeSelf());
        EXPECT_EQ(music->oneShotCount(), c.entrySound ? 1 : 0);
        EXPECT_EQ(isInside(), !c.delayed);
        if (!c.delayed) continue;
        frames(9); // 0.15 s
        EXPECT_EQ(partSprite->color != Color::white(), c.blinks);
        frames(16); // 0.42 s in all
        EXPECT_FALSE(isInside());
        // 27 frames make 0.45 s, so the delay ends between 0.42 and 0.45 s.
        frames(2);
        EXPECT_TRUE(isInside());
    }

    // A door gone during the delay (the level left for the map) leads nowhere.
    putBack();
    entrance->gameObject()->tag = "House";
    act(1, entrance->gameObject());
    Destroy(entrance->gameObject());
    // 40 frames, about 0.67 s, outlast the delay, so a passage still pending would have shown.
    frames(40);
    EXPECT_FALSE(isInside());
}

TEST_F(SubLevel, InAndOutMoveTheHeroCameraBoundsBackgroundAndMusic) {
    for (bool bonus : {false, true}) {
        SCOPED_TRACE(bonus ? "bonus room" : "sub-level");
        launch(0);
        putBack();
        bg->transform().localScale = glm::vec3(0.7f);
        entrance->IsBonus = exit->IsBonus = bonus;
        // Everything from here to the collided flags is set to the opposite of what the passage
        // should leave, so an untouched value fails its check.
        morning->setActive(true);
        evening->setActive(true);
        level->NightLevelOn = true;
        cameraMovement->camFreeze = true;
        hero->collidedLeft = hero->collidedRight = true;

        entrance->SwapLevel();
        EXPECT_TRUE(isInside());
        EXPECT_TRUE(LevelToSub::OnSubLevel);
        // The hero lands 0.2 below SubEnterPos (2 - 0.2 = 1.8), and the camera sits 1.5 above him
        // at 3.3.
        EXPECT_EQ(heroAt(), glm::vec3(200, 1.8f, 0));
        EXPECT_EQ(cameraAt(), glm::vec3(200, 3.3f, -10));
        EXPECT_EQ(cameraMovement->MinXDistance, 195);
        EXPECT_EQ(cameraMovement->MaxXDistance, 205);
        EXPECT_FALSE(cameraMovement->camFreeze);
        EXPECT_FALSE(morning->activeSelf());
        EXPECT_FALSE(evening->activeSelf());
        EXPECT_FALSE(level->NightLevelOn) << "the night glow ends inside";
        // The door's BonusBG scale applies in both rounds, as changeBGSize asks for it whether or
        // not the room is a bonus room.
        EXPECT_EQ(bg->transform().localScale, glm::vec3(1.2f));
        EXPECT_EQ(music->clip.get(), musicClips[bonus ? 6 : 5]);
        EXPECT_FALSE(hero->collidedLeft || hero->collidedRight);

        // The camera keeps to the room's bounds.
        player->transform().setPosition({230, 1.8f, 0});
        // The hero stands at 230, 25 past the right bound, and after a second the camera has
        // stopped at 205.
        frames(60);
        EXPECT_FLOAT_EQ(cameraAt().x, 205);

        hero->collidedLeft = true;
        Log::mark();
        act(1, exit->gameObject()); // tagged "HouseDoor": after the door delay
        // 28 frames, about 0.47 s, are just enough to outlast the door delay.
        frames(28);
        EXPECT_FALSE(isInside());
        EXPECT_TRUE(main->activeSelf());
        EXPECT_FALSE(LevelToSub::OnSubLevel);
        EXPECT_EQ(cameraMovement->MinXDistance, -10);
        EXPECT_EQ(cameraMovement->MaxXDistance, 1000);
        EXPECT_EQ(bg->transform().localScale, glm::vec3(0.7f)) << "exactly the scale it had";
        EXPECT_EQ(music->clip.get(), musicClips[1]);
        EXPECT_GE(music->oneShotCount(), 1) << "the exit sound";
        EXPECT_TRUE(Log::containsSinceMark("doormusic"));
        EXPECT_FALSE(hero->collidedLeft);
        // On the way out the drop is 0.5 instead of 0.2: LvlEnterPos is at 1.5 and the hero lands
        // at 1.
        EXPECT_EQ(heroAt(), glm::vec3(6, 1, 0));
        player->transform().setPosition({-40, 1, 0});
        frames(60);
        EXPECT_FLOAT_EQ(cameraAt().x, -10);
    }
}

// Touching the platform looks for staticobjects/door beside it, under their common parent, and
// passes at once: no frame runs before the check, so there is no door delay.
TEST_F(SubLevel, ATriggeredPlatformCarriesTheHeroThroughItsLevelsDoor) {
    launch(0);
    putBack();
    GameObject* ride = engine->createObject("Ride");
    GameObject* platform = child(ride, "TriggeredPlatform");
    platform->tag = "platform";
    GameObject* statics = child(ride, "staticobjects");
    entrance->gameObject()->transform().setParent(&statics->transform(), false);
    entrance->gameObject()->name = "door";
    Collision touch;
    touch.gameObject = platform;
    hero->onCollisionEnter(touch);
    EXPECT_TRUE(isInside());

    // Without the door beside it, the platform is only a platform, and says so.
    GameObject* lone = engine->createObject("TriggeredPlatform");
    lone->tag = "platform";
    Log::mark();
    touch.gameObject = lone;
    hero->onCollisionEnter(touch);
    EXPECT_TRUE(Log::containsSinceMark("no LevelToSub at staticobjects/door"));
}

// The revive puts the hero exactly on the checkpoint, without the drop a door applies, and clears
// OnSubLevel although the room stays active. That is why the way out must not depend on the flag.
TEST_F(SubLevel, ACheckpointReviveInsideStaysInTheRoomWithItsMusic) {
    launch(0);
    entrance->SwapLevel();
    GameObject* flag = child(sub, "Checkpoint");
    flag->transform().localPosition = {202, 1, 0};
    level->Checkpoint = flag;
    act(4);
    level->VideoRevive();
    EXPECT_TRUE(isInside()) << "a revive does not move the two parts";
    EXPECT_EQ(music->clip.get(), musicClips[5]);
    EXPECT_EQ(heroAt(), glm::vec3(202, 1, 0));
    EXPECT_FALSE(LevelToSub::OnSubLevel);
    // The room's door still leads out: the active part decides the direction.
    exit->SwapLevel();
    EXPECT_TRUE(main->activeSelf());
}

TEST_F(SubLevel, ANightLevelGlowsAgainAfterTheRoom) {
    // The lists hold level numbers counted from 1 while launch() takes an index from 0, so {1}
    // makes index 0 a night level and {0} matches no level. They must be filled before launch(),
    // which applies the time of day.
    level->NightLevel = {1};
    level->MorningLevel = {0};
    level->EveningLevel = {0};
    launch(0);
    // Stops the test here if the night never began, since its end and return would then prove
    // nothing.
    ASSERT_TRUE(level->NightLevelOn);
    // With changeBG set the background turns white inside and takes the night tint again outside.
    entrance->changeBG = exit->changeBG = true;
    entrance->SwapLevel();
    EXPECT_FALSE(level->NightLevelOn);
    EXPECT_EQ(bgSprite->color, Color::white());
    exit->SwapLevel();
    EXPECT_TRUE(level->NightLevelOn);
    EXPECT_EQ(bgSprite->color, level->Night);
}

} // namespace
