// The game state's change handling, pause and resume, and the camera freeze zone.

#include "LevelFixture.h"

#include <memory>

namespace {

// Holds sampleRate samples, which is one second of sound, and loops so that it cannot run out by
// itself; a change in isPlaying() then comes from the pause and resume calls.
std::shared_ptr<AudioClip> tone() {
    auto clip = std::make_shared<AudioClip>();
    clip->setSamples(std::vector<int16_t>(AudioClip::sampleRate, 1000)); // 1 s
    clip->loops = true;
    return clip;
}

TEST_F(LevelFixture, StateChangesApplyTheirEffect) {
    launch(0);
    Statemachine::State(GameState::Paused);
    EXPECT_EQ(engine->timeScale(), 0.0f);

    // The panel is opened by hand, so the check after Resume proves that the state change closes
    // it.
    pause->setActive(true);
    // Resume is a passing request: handling it leaves Playing as the stored state, as Revive does
    // below.
    Statemachine::State(GameState::Resume);
    EXPECT_EQ(Statemachine::State(), GameState::Playing);
    EXPECT_EQ(engine->timeScale(), 1.0f);
    EXPECT_FALSE(pause->activeSelf());

    Statemachine::State(GameState::Revive);
    EXPECT_EQ(Statemachine::State(), GameState::Playing);

    // A direct write skips the handling.
    engine->setTimeScale(0);
    pause->setActive(true);
    Statemachine::selectedState = GameState::Playing;
    EXPECT_EQ(engine->timeScale(), 0.0f);
    EXPECT_TRUE(pause->activeSelf());

    // Entering InMap keeps the time scale at 0, so the return to 1 that Map() gives does not come
    // from this state.
    Statemachine::State(GameState::InMap);
    EXPECT_EQ(engine->timeScale(), 0.0f);
    EXPECT_EQ(Statemachine::State(), GameState::InMap);
}

TEST_F(LevelFixture, PauseAndResumeFollowTheMusicSwitch) {
    launch(0);
    music->clip = {"tone", tone()};
    music->play();
    manager->OnPause();
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_TRUE(music->isPaused());
    EXPECT_EQ(Statemachine::State(), GameState::Paused);
    EXPECT_EQ(engine->timeScale(), 0.0f);

    Prefs::SetInt("Music", 1);
    manager->OnResume();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_EQ(engine->timeScale(), 1.0f);

    manager->OnPause();
    // A stored 1 kept the music silent after the resume, while 0 and 2 both let it play. The first
    // pass also pauses twice in a row, since OnPause() ran just above.
    for (int stored : {0, 2}) {
        Prefs::SetInt("Music", stored);
        manager->OnPause();
        manager->OnResume();
        EXPECT_TRUE(music->isPlaying()) << stored;
    }
}

TEST_F(LevelFixture, PauseButtonLeavesAFinishedLevelAlone) {
    launch(0);
    levelComplete->setActive(true);
    manager->OnPause();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_EQ(engine->timeScale(), 1.0f);
}

TEST_F(LevelFixture, GameManegerMapLeavesALostLevel) {
    launch(0);
    gameOverMenu->setActive(true);
    // The fixture starts with the map open and time running, so both are reversed here to make the
    // effect of Map() visible.
    mapScreen->setActive(false);
    engine->setTimeScale(0);
    manager->Map();
    EXPECT_FALSE(gameOverMenu->activeSelf());
    EXPECT_TRUE(mapScreen->activeSelf());
    EXPECT_TRUE(heroBody->isKinematic);
    EXPECT_EQ(engine->timeScale(), 1.0f);
    EXPECT_EQ(Statemachine::State(), GameState::InMap);
}

TEST_F(LevelFixture, CameraFreezesInsideTheZone) {
    GameObject* zone = engine->createObject("FreezeZone");
    auto* freeze = zone->addComponent<GameManeger>();
    // obj is filled during set-up, which needs a frame before the trigger handlers are called.
    frames(1);
    EXPECT_EQ(freeze->obj.get(), cameraMovement);
    GameObject* other = engine->createObject("Crate");
    auto* crate = other->addComponent<BoxCollider>();
    // The crate lacks the "Hero" tag that the player carries, and its entry must leave the camera
    // following.
    freeze->onTriggerEnter(*crate);
    EXPECT_FALSE(cameraMovement->camFreeze);
    freeze->onTriggerEnter(*heroCollider);
    EXPECT_TRUE(cameraMovement->camFreeze);
    freeze->onTriggerExit(*heroCollider);
    EXPECT_FALSE(cameraMovement->camFreeze);
}

} // namespace
