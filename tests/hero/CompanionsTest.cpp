// The feet probe and the stop-and-land helper.

#include "MovementFixture.h"
#include "hero/PlayerJump.h"
#include "hero/PlayerMovementHelper.h"

namespace {

// Each test builds one helper object beside the fixture's hero, fakes a jump by setting the flag
// and the animator's bool by hand, and expects contact with the helper or the ledge to clear it.
class Companions : public MovementFixture {};

TEST_F(Companions, TheFeetProbeFollowsItsMarkerAndLandsTheHero) {
    GameObject* marker = engine->createObject("Feet");
    marker->transform().setParent(&player->transform(), false);
    GameObject* probe = engine->createObject("Probe");
    probe->transform().setParent(&player->transform(), false);
    probe->tag = "Hero";
    auto* box = probe->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {0.3f, 0.1f};
    auto* feet = probe->addComponent<PlayerJump>();
    feet->player = marker;
    // The probe is held this far below the marker, which sits at the hero's origin.
    feet->distance = 0.3f;

    GameObject* ledge = engine->createObject("Ledge");
    ledge->tag = "platform";
    ledge->transform().localPosition = {10, 2, 0};
    ledge->addComponent<BoxCollider>()->size = {2, 0.2f};
    frames(2);
    EXPECT_NEAR(probe->transform().position().y, player->transform().position().y - 0.3f, 1e-4f);

    body->isKinematic = true; // the probe alone meets the ledge
    hero->jump = true;
    animator->setBool("Jump", true);
    // Puts the probe at y 2.0, inside the ledge, which spans 1.9 to 2.1.
    player->transform().setPosition({10, 2.3f, 0});
    frames(3);
    EXPECT_FALSE(hero->jump);
    EXPECT_FALSE(animator->getBool("Jump"));
}

TEST_F(Companions, TheHelperStopsTheWalkLandsTheHeroAndEatsProjectiles) {
    GameObject* helper = engine->createObject("JumpHelper");
    helper->transform().localPosition = {3, 0.5f, 0};
    // The solid part spans x 2.8 to 3.2 and the trigger zone below spans 2 to 4, so a hero walking
    // from the left is landed by the zone before the solid part stops it.
    helper->addComponent<BoxCollider>()->size = {0.4f, 1};
    auto* zone = helper->addComponent<BoxCollider>();
    zone->isTrigger = true;
    zone->size = {2, 1};
    helper->addComponent<PlayerMovementHelper>();

    hero->move(1);
    hero->jump = true;
    animator->setBool("Jump", true);
    seconds(1);
    EXPECT_FALSE(hero->jump);    // the zone lands it
    EXPECT_FALSE(hero->forward); // the solid part stops it
    EXPECT_LT(x(), 3);

    GameObject* shot = engine->createObject("FireBall");
    shot->tag = "Bullet";
    // At x 3.8 the shot is inside the zone but clear of the solid part, so the zone alone must
    // destroy it.
    shot->transform().localPosition = {3.8f, 0.5f, 0};
    shot->addComponent<Rigidbody>()->useGravity = false;
    shot->addComponent<CircleCollider>()->radius = 0.1f;
    Ref<GameObject> handle = shot;
    frames(3);
    EXPECT_FALSE(handle);
}

} // namespace
