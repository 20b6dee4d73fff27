// Coins: what one is worth with and without double coins, counted once, the collect animation
// before it goes, the magnet's pull that outlasts the magnet, and the bounce on platforms.

#include "CollectiblesFixture.h"

#include <glm/geometric.hpp>

namespace {

// A test lays a coin, steps the engine in frames of 1/60 s and reads back the hero's counter, the
// coin's flags and its position. The hero is placed by setting its position, so a touch begins
// only when frames run after heroTo.
class CoinPickUp : public CollectiblesFixture {};

TEST_F(CoinPickUp, PaysValueScoreAndOneStarCountDoubledOnlyInCoins) {
    struct Case {
        int value;
        bool doubled;
        int coins;
    };
    // Only the coin count follows value and doubling: the last case starts at 3 coins and ends at
    // 13, while the score goes from 100 to 120 and the star count from 0 to 1 just as for a plain
    // coin.
    for (Case c : {Case{1, false, 1}, Case{1, true, 2}, Case{5, false, 5}, Case{5, true, 10}}) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << (c.doubled ? " doubled" : ""));
        hero->CoinsCount = 3;
        MovementPlayer::Score = 100;
        level->LocalStarTargetCoins = 0;
        powers->power2x = c.doubled;
        heroTo(0, 0);
        Coins* coin = coinAt(4, 0, c.value);
        // The Ref turns false once the object is destroyed, which the last check of the case
        // needs; the raw coin pointer must not be used after that.
        Ref<GameObject> object = coin->gameObject();
        frames(2);
        heroTo(4, 0);
        frames(2);
        EXPECT_EQ(hero->CoinsCount, 3 + c.coins);
        EXPECT_EQ(MovementPlayer::Score, 120);
        EXPECT_EQ(level->LocalStarTargetCoins, 1);
        EXPECT_EQ(hero->CoinsText->text, " " + std::to_string(3 + c.coins));
        ASSERT_TRUE(object);
        EXPECT_TRUE(coin->Counted);
        // The trigger may still be waiting, or the animator may already have used it up to enter
        // the state, so either one proves that the animation has begun.
        EXPECT_TRUE(coin->Anim->isTriggerSet("Destroy") || coin->Anim->isInState("collect"));

        // Touched again while it fades: nothing more.
        heroTo(0, 0);
        frames(2);
        heroTo(4, 0);
        frames(2);
        EXPECT_EQ(hero->CoinsCount, 3 + c.coins);
        EXPECT_EQ(level->LocalStarTargetCoins, 1);
        seconds(0.6);
        EXPECT_FALSE(object) << "gone 0.5 s after the touch";
    }
}

TEST_F(CoinPickUp, OnlyTheHeroCollects) {
    GameObject* other = engine->createObject("Enemy");
    other->tag = "Enemy";
    auto* body = other->addComponent<Rigidbody>();
    body->isKinematic = true;
    other->addComponent<BoxCollider>();
    other->transform().localPosition = {8, 0, 0};
    Coins* coin = coinAt(8, 0);
    frames(3);
    EXPECT_FALSE(coin->Counted);
    EXPECT_EQ(hero->CoinsCount, 0);
}

class Magnet : public CollectiblesFixture {};

TEST_F(Magnet, PullsCoinsInReachWhichKeepFlyingAfterItEnds) {
    powers->MagnetTime = 1;
    // Against a reach of 3 units this coin is about 2.55 away and the other is 6, so one lies
    // inside the circle and one outside.
    Coins* near = coinAt(2.5f, 0.5f);
    Coins* far = coinAt(6, 0);
    frames(2);
    EXPECT_FALSE(near->magnetAcitve) << "no pull while the magnet is off";

    powers->Magnet = true;
    powers->ManageCorutines(1);
    EXPECT_TRUE(visual(1)->activeSelf());
    frames(2);
    ASSERT_TRUE(near->magnetAcitve);
    EXPECT_FLOAT_EQ(near->speedMagnet, 6);
    EXPECT_FALSE(far->magnetAcitve) << "out of reach";
    const glm::vec3 before = near->transform()->position();
    frames(1);
    EXPECT_NEAR(glm::length(before - near->transform()->position()), 6 * frame, 1e-4) << "MagnetPower units/s";
    EXPECT_TRUE(near->Counted || near->transform()->position().x < before.x);

    // Near the end of the magnet's second a coin comes into reach; it arrives after the end.
    Coins* late = coinAt(-5.5f, 0.5f);
    Ref<GameObject> lateObject = late->gameObject();
    seconds(0.8);
    // Moving the hero to -3 brings the late coin from about 5.5 to 2.55 units away. The magnet has
    // run 0.85 s by now and ends within the next 12 frames; in those the coin flies at most 1.2
    // units, so it is still under way when the end is checked, and the 0.5 s after that leaves
    // room for 3 units more.
    heroTo(-3, 0);
    frames(3);
    ASSERT_TRUE(late->magnetAcitve);
    seconds(0.15);
    EXPECT_FALSE(powers->Magnet);
    EXPECT_FALSE(visual(1)->activeSelf());
    ASSERT_TRUE(lateObject);
    EXPECT_FALSE(late->Counted);
    seconds(0.5);
    EXPECT_TRUE(late->Counted) << "the pulled coin reached the hero after the magnet ended";
    EXPECT_EQ(hero->CoinsCount, 2);
    EXPECT_FALSE(far->magnetAcitve);
    EXPECT_EQ(far->transform()->position().x, 6);
}

TEST_F(Magnet, PullNeverOvershootsTheHero) {
    Coins* coin = coinAt(0.05f, 3);
    coin->Counted = true; // stays where the hero is instead of being collected
    frames(1);
    // One frame at 1000 units/s would be about 16.7 units over a distance of 3, so the step has to
    // be cut short to land exactly on the hero.
    coin->magnetActive(1000);
    glm::vec3 p = coin->transform()->position();
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 0);
}

TEST_F(CoinPickUp, BouncingCoinLeapsOffPlatformsAndNeverBlocksTheHero) {
    GameObject* ground = engine->createObject("Ground");
    ground->tag = "platform";
    ground->transform().localPosition = {10, -0.5f, 0};
    ground->addComponent<BoxCollider>()->size = {6, 1};
    Coins* coin = coinAt(10, 1);
    coin->Jumping = true;
    coin->JumpPower = 4;
    auto* body = coin->gameObject()->addComponent<Rigidbody>();
    body->freezeRotation = true;
    // Added after the trigger circle from coinAt, so it is circle 1 of the coin, the index used by
    // the last check.
    coin->gameObject()->addComponent<CircleCollider>()->radius = 0.15f;
    float highest = -1;
    bool rose = false;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        // The coin starts at rest and falls, so upward speed can come only from a bounce. The
        // limit is a little under JumpPower because gravity may have slowed the coin before it is
        // read.
        if (body->velocity().y > 3.5f) rose = true;
        highest = std::max(highest, coin->transform()->position().y);
    }
    EXPECT_TRUE(rose) << "a bounce sets the upward speed JumpPower";
    EXPECT_GT(coin->transform()->position().y, -0.1f) << "it stays on the platform";

    // The hero walks into it: collected, not pushed against.
    heroTo(10, 0.3f);
    frames(2);
    EXPECT_EQ(hero->CoinsCount, 1);
    EXPECT_TRUE(Physics::getIgnoreCollision(coin->gameObject()->getComponents<CircleCollider>()[1],
                                            player->getComponent<BoxCollider>()));
}

} // namespace
