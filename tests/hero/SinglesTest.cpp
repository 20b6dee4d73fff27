// The scene's single objects are held once found: a renamed hero is still the hero, a new hero
// after the old one is gone is found, and a switched-off one is not there.

#include "HeroFixture.h"
#include "level/Singles.h"

#include "platform/core/Transform.h"

namespace {

TEST_F(HeroFixture, TheHeroAndTheCameraAreHeldOnceFoundAndFoundAgainOnlyWhenGone) {
    loadScene();
    ASSERT_EQ(Singles::hero(), hero);
    EXPECT_EQ(Singles::heroPowerUps(), powers);
    EXPECT_EQ(Singles::hud(), init);
    EXPECT_EQ(Singles::level(), nullptr); // this camera carries no level controller

    // Held, not looked up by name: renaming the object changes nothing.
    hero->gameObject()->name = "Renamed";
    init->gameObject()->name = "Renamed camera";
    EXPECT_EQ(Singles::hero(), hero);
    EXPECT_EQ(Singles::hud(), init);

    hero->gameObject()->setActive(false);
    EXPECT_EQ(Singles::heroObject(), nullptr);
    EXPECT_EQ(Singles::hero(), nullptr);
    hero->gameObject()->setActive(true);
    EXPECT_EQ(Singles::hero(), hero);

    // A new scene: the old objects are gone and the new ones are found.
    reloadScene();
    EXPECT_EQ(Singles::hero(), hero);
    EXPECT_EQ(Singles::heroPowerUps(), powers);
    EXPECT_EQ(Singles::hud(), init);
}

} // namespace
