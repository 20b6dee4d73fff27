// Objective items, freeing animals, the finish gate and its message, the objective panel.

#include "LevelFixture.h"
#include "level/ObjectiveDisplay.h"
#include "platform/anim/Animator.h"

namespace {

using P = PlayerManeger;

// These tests play a level through act(kind, object), where 5 takes an item, 6 tries the gate and
// 2 frees a cage, and read the outcome from the shared counters, the buttons and the level's
// objects. launch() has to come before inLevel(), since it puts the level in place. Objects whose
// removal is timed are held in a Ref, which turns false once they are gone.
TEST_F(LevelFixture, ItemsCountUntilTheObjectiveIsMet) {
    launch(0); // needs 3 items
    Ref<GameObject> first = inLevel("Section1/Bomb1");
    act(5, first.get());
    act(5, first.get()); // the same item noticed twice counts once
    EXPECT_EQ(Initialization::ObjectiveCompleted, 1);
    EXPECT_TRUE(tutorial->activeSelf()); // level 1 shows the hint on each pick-up
    // Switched off by hand, so the next pick-up has to turn it on again for the check to pass.
    tutorial->setActive(false);
    act(5, inLevel("Section1/Bomb2"));
    EXPECT_TRUE(tutorial->activeSelf());
    EXPECT_FALSE(Initialization::ObjectiveComplete);
    EXPECT_FALSE(objectiveButton->interactable);
    act(5, inLevel("Section1/Bomb3"));
    EXPECT_TRUE(Initialization::ObjectiveComplete);
    EXPECT_TRUE(objectiveButton->interactable);
    // An item beyond the three needed still counts and scores: four items at 1000 each give 4000,
    // with nothing added for the repeated first one.
    act(5, inLevel("Section1/Bomb4"));
    EXPECT_EQ(Initialization::ObjectiveCompleted, 4);
    EXPECT_TRUE(Initialization::ObjectiveComplete);
    EXPECT_EQ(MovementPlayer::Score, 4000);
    frames(1);
    EXPECT_FALSE(first);
    EXPECT_FALSE(inLevel("Section1/Bomb4"));
}

// launch() takes an index, so 1 is the second level.
TEST_F(LevelFixture, NoTutorialHintAfterLevelOne) {
    launch(1);
    act(5, inLevel("Section1/Bomb1"));
    EXPECT_FALSE(tutorial->activeSelf());
}

TEST_F(LevelFixture, GateTooEarlyShowsTheMessageForOneAndAHalfRealSeconds) {
    launch(0);
    Ref<GameObject> gate = inLevel("Section1/Gate");
    action->setActive(true);
    engine->setTimeScale(0); // paused: the message still goes away on time
    act(6, gate.get());
    EXPECT_TRUE(incomplete->activeSelf());
    EXPECT_EQ(incompleteText->text, "Collect all the bombs first!");
    EXPECT_TRUE(action->activeSelf());
    // 1.4 s falls just short of the 1.5 s and 1.6 s in all just past it, measured while scaled
    // time stands still.
    seconds(1.4);
    EXPECT_TRUE(incomplete->activeSelf());
    seconds(0.2);
    EXPECT_FALSE(incomplete->activeSelf());
    EXPECT_TRUE(gate);
}

TEST_F(LevelFixture, GateBreaksOnceTheObjectiveIsMet) {
    launch(0);
    pickAllItems();
    Ref<GameObject> gate = inLevel("Section1/Gate");
    // Set beforehand, so the check below sees the breaking gate clear it.
    hero->collidedLeft = true;
    action->setActive(true);
    act(6, gate.get());
    EXPECT_FALSE(hero->collidedLeft);
    EXPECT_FALSE(action->activeSelf());
    EXPECT_FALSE(incomplete->activeSelf());
    seconds(0.8);
    EXPECT_TRUE(gate); // the break plays for 0.9 s
    seconds(0.2);
    EXPECT_FALSE(gate);
}

TEST_F(LevelFixture, FreeingAnAnimalCountsTheRescue) {
    launch(1);
    GameObject* cage = inLevel("Section1/CageHolder/Cage");
    Ref<GameObject> holder = inLevel("Section1/CageHolder");
    action->setActive(true);
    // The crate comes before the cage, so the count of 1 further down can come from the cage
    // alone.
    act(2, inLevel("Section1/Crate")); // any other tag does nothing
    EXPECT_TRUE(action->activeSelf());
    EXPECT_EQ(level->totalObjectiveCompleted, 0);

    act(2, cage);
    EXPECT_FALSE(action->activeSelf());
    EXPECT_EQ(level->totalObjectiveCompleted, 1);
    EXPECT_EQ(MovementPlayer::Score, 1000);
    EXPECT_EQ(P::AnimalRescued, 1);
    EXPECT_TRUE(services.isUnlocked(GPGSIds::achievement_rescue_first_animal));
    seconds(0.9);
    EXPECT_TRUE(holder);
    seconds(0.2);
    EXPECT_FALSE(holder); // the cage's parent goes after 1 s
}

// The revive keeps the count of 2 and leaves the taken bomb gone; the restart sets the count to 0
// and brings a fresh level. Bomb1 is looked up anew each time, because a pointer from before the
// restart would belong to the old copy.
TEST_F(LevelFixture, ACheckpointReviveKeepsTheItemsAndARestartResetsThem) {
    launch(0);
    act(5, inLevel("Section1/Bomb1"));
    act(5, inLevel("Section1/Bomb2"));
    level->Checkpoint = inLevel("Section1/Checkpoint");
    level->Revieved = true;
    level->revive();
    EXPECT_EQ(Initialization::ObjectiveCompleted, 2);
    frames(1);
    EXPECT_FALSE(inLevel("Section1/Bomb1"));
    level->RestartLevel();
    frames(1);
    EXPECT_EQ(Initialization::ObjectiveCompleted, 0);
    EXPECT_TRUE(inLevel("Section1/Bomb1")); // a new copy with every item
}

TEST_F(LevelFixture, ObjectivePanelShowsTheLevelTextThenHides) {
    // Added before launch(), which opens the panel. The text is chosen by level index, so
    // launch(1) shows the second entry.
    auto* display = objectivePopUp->addComponent<ObjectiveDisplay>();
    Text* text = label(objectivePopUp, "Text");
    display->DisplayTime = 2;
    display->LevelObjective = {"Find 3 bombs", "Free the monkey"};
    launch(1);
    EXPECT_TRUE(objectivePopUp->activeSelf());
    EXPECT_EQ(text->text, "Free the monkey");
    seconds(1.9);
    EXPECT_TRUE(objectivePopUp->activeSelf());
    seconds(0.2);
    EXPECT_FALSE(objectivePopUp->activeSelf());
}

} // namespace
