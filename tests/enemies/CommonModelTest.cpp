// The model every enemy kind shares: the floating bar, repeated contact damage in real time,
// projectile kills at exactly 0 health with one reward, removal after the death delay.

#include "EnemyFixture.h"
#include "enemies/BigEnemy.h"
#include "enemies/FrogScript.h"
#include "enemies/PangolineScript.h"
#include "enemies/SmallEnemy.h"
#include "enemies/SnakeEnemyScript.h"
#include "enemies/SpiderScript.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <functional>

namespace {

// Spawns each enemy kind and runs it through the behaviour all kinds have in common. Projectile
// hits go through physics: a resting fire ball is placed on the body and two frames let it land.
// Contact with the hero is played by calling the collision handlers with a handmade Collision.
// Kills, score, experience and the time scale are static, so tests compare with earlier values or
// put them back.
class EnemyModel : public EnemyFixture {};

TEST_F(EnemyModel, TheBarIsDressedHiddenAndFollowsTheBody) {
    Built spider = spawn<SpiderScript>("Spider", {4, 1});
    frames(1);
    GameObject* bar = spider.bar;
    // Nobody assigned the bar: spawn only places it under the root, and the spider finds it there.
    // The BigEnemy tests below set it by hand.
    EXPECT_EQ(spider.body->getComponent<SpiderScript>()->HealthBar.get(), bar);
    EXPECT_FALSE(bar->activeSelf());
    GameObject* back = bar->transform().getChild(0)->gameObject();
    auto* backImage = back->getComponent<Image>();
    auto* fillImage = back->transform().getChild(0)->gameObject()->getComponent<Image>();
    EXPECT_EQ(backImage->sprite.get(), level->EnemyHealthBarSpriteBack.get());
    EXPECT_EQ(fillImage->sprite.get(), level->EnemyHealthBarSprite.get());
    EXPECT_EQ(backImage->color.r, 1.0f);
    // The spider's bar sits higher than the default.
    EXPECT_EQ(back->getComponent<RectTransform>()->anchoredPosition, glm::vec2(0, 5.8f));

    spider.body->transform().setPosition({5, 2, 0});
    frames(1);
    // The bar hangs under the root, not under the body, so moving the body does not carry it
    // along; it has to be moved each frame.
    EXPECT_EQ(bar->transform().position(), glm::vec3(5, 2, 0));
}

// A second hit lowers the fill but does not restart the hiding timer.
TEST_F(EnemyModel, HitsShowTheBarUntilOneAndAHalfSecondsAfterTheEarliest) {
    Built spider = spawn<SpiderScript>("Spider", {4, 0});
    auto* s = spider.body->getComponent<SpiderScript>();
    // The fill is measured against this: 64 - 16 = 48 gives 0.75, and 32 gives 0.5.
    s->Health = 64;
    frames(1);
    // At y 0.3 the circle spans 0.1 to 0.5, within the solid box (0 to 0.6) and clear of the
    // trigger zone on top (0.6 to 1.0). The Ref is needed because the hit destroys the ball.
    Ref<GameObject> first(bullet({4, 0.3f}));
    frames(2);
    EXPECT_FALSE(exists(first));
    EXPECT_FLOAT_EQ(s->Health, 48);
    EXPECT_FLOAT_EQ(EnemyHealthBar::fillOf(spider.bar), 0.75f);
    EXPECT_TRUE(spider.bar->activeSelf());
    seconds(0.5f);
    bullet({4, 0.3f});
    frames(2);
    EXPECT_FLOAT_EQ(EnemyHealthBar::fillOf(spider.bar), 0.5f);
    // About 1.4 s after the first hit, and 1.6 s after the next wait, while the second hit is then
    // only about 1.1 s old.
    seconds(0.85f);
    EXPECT_TRUE(spider.bar->activeSelf());
    seconds(0.2f);
    EXPECT_FALSE(spider.bar->activeSelf()); // the first hit's timer, though the second was later
}

// Contact damage of the kinds that repeat it, driven by hand at time scale 0: the delay is real
// time, and a hit that fell due while apart lands on the next continued contact.
template <class E>
void repeatsContactDamage(EnemyFixture& f, E& enemy, MovementPlayer& hero, const std::function<void(int)>& frames) {
    SCOPED_TRACE(enemy.gameObject()->name);
    // Scaled time stands still, so a repeat hit can only come from a delay counted in real time.
    Time::setTimeScale(0);
    Collision touch;
    touch.gameObject = hero.gameObject();
    const int start = hero.HealthCount;
    enemy.onCollisionEnter(touch);
    EXPECT_EQ(hero.HealthCount, start - 1);
    EXPECT_EQ(enemy.Player.get(), hero.gameObject());
    for (int i = 0; i < 54; ++i) { // 0.9 s
        frames(1);
        enemy.onCollisionStay(touch);
    }
    EXPECT_EQ(hero.HealthCount, start - 1);
    // 54 + 8 = 62 frames, about 1.03 s: the second hit falls between 0.9 s and here.
    for (int i = 0; i < 8; ++i) {
        frames(1);
        enemy.onCollisionStay(touch);
    }
    EXPECT_EQ(hero.HealthCount, start - 2);
    enemy.onCollisionExit(touch);
    frames(75); // apart for 1.25 s: the next hit falls due meanwhile
    // The delay runs on while the two are apart, but being due costs no health by itself; the
    // contact below does that.
    EXPECT_TRUE(enemy.DoDamage);
    enemy.onCollisionStay(touch);
    EXPECT_EQ(hero.HealthCount, start - 3);
    // The time scale is global, and the kinds and tests that follow need it running.
    Time::setTimeScale(1);
    (void)f;
}

TEST_F(EnemyModel, LastingContactHurtsAgainEveryDamageDelayRealSeconds) {
    auto each = [this](auto* enemy) {
        // Each kind lands three hits of 1, so the health is refilled for every kind.
        hero->HealthCount = 10;
        // The enemy's own rhythm is under test: a hurt window shorter than its delay.
        hero->HurtDelay = 0.3f;
        hero->endHurtWindow(); // the previous kind's last hit
        repeatsContactDamage(*this, *enemy, *hero, [this](int n) { frames(n); });
    };
    // The enemies are not removed between kinds, so they are placed 3 units apart.
    each(spawn<BigEnemy>("Boar", {6, 0}).body->getComponent<BigEnemy>());
    each(spawn<SnakeEnemyScript>("Cobra", {9, 0}).body->getComponent<SnakeEnemyScript>());
    each(spawn<SpiderScript>("Spider", {12, 0}).body->getComponent<SpiderScript>());
    each(spawn<PangolineScript>("Pangolin", {15, 0}).body->getComponent<PangolineScript>());
}

// 16 - 16 = 0 kills. The contact then comes before the body is removed, so it is the cleared
// Damage, not a missing enemy, that spares the hero.
TEST_F(EnemyModel, ADeadEnemysContactHurtsNothing) {
    Built boar = spawn<BigEnemy>("Boar", {6, 0});
    auto* b = boar.body->getComponent<BigEnemy>();
    b->HealthBar = boar.bar;
    b->Health = 16;
    frames(1);
    bullet({6, 0.3f});
    frames(2);
    ASSERT_FALSE(b->Alive);
    EXPECT_EQ(b->Damage, 0);
    Collision touch;
    touch.gameObject = player;
    b->onCollisionEnter(touch);
    EXPECT_EQ(hero->HealthCount, 10);
}

// Every kind: one fire ball of 16 on 16 health kills (the test is <= 0), the reward is paid once,
// and the root (the frog: its body) goes after the kind's death delay.
TEST_F(EnemyModel, AProjectileBringingHealthToExactlyZeroKillsAndPaysOnce) {
    struct Case {
        const char* name;
        std::function<Built()> make;
        std::function<bool(GameObject*)> alive;
        float removal; // s
        // True when the root outlives the body.
        bool bodyOnly;
    };
    // One generic lambda sets the fields that the kinds share by name. 16 health equals the damage
    // of one ball.
    auto setUp = [](auto* e) {
        e->Health = 16;
        e->ExperienceContained = 5;
        e->ScoreContained = 40;
    };
    // Each make runs only when the loop reaches its case, so one enemy at a time stands at x = 4.
    // The frog alone has its bar under the body, and its root stays behind.
    const Case cases[] = {
        {"Scorpio", [&] { Built b = spawn<SmallEnemy>("Scorpio", {4, 0}); setUp(b.body->getComponent<SmallEnemy>()); return b; },
         [](GameObject* o) { return o->getComponent<SmallEnemy>()->Alive; }, 0.4f, false},
        {"Boar", [&] { Built b = spawn<BigEnemy>("Boar", {4, 0}); auto* e = b.body->getComponent<BigEnemy>(); setUp(e); e->HealthBar = b.bar; return b; },
         [](GameObject* o) { return o->getComponent<BigEnemy>()->Alive; }, 0.3f, false},
        {"Frog", [&] { Built b = spawn<FrogScript>("Frog", {4, 0}, true, true); setUp(b.body->getComponent<FrogScript>()); return b; },
         [](GameObject* o) { return o->getComponent<FrogScript>()->Alive; }, 0.2f, true},
        {"Snake", [&] { Built b = spawn<SnakeEnemyScript>("Cobra", {4, 0}); setUp(b.body->getComponent<SnakeEnemyScript>()); return b; },
         [](GameObject* o) { return o->getComponent<SnakeEnemyScript>()->Alive; }, 0.2f, false},
        {"Spider", [&] { Built b = spawn<SpiderScript>("Spider", {4, 0}); setUp(b.body->getComponent<SpiderScript>()); return b; },
         [](GameObject* o) { return o->getComponent<SpiderScript>()->Alive; }, 0.2f, false},
        {"Pangolin", [&] { Built b = spawn<PangolineScript>("Pangolin", {4, 0}); setUp(b.body->getComponent<PangolineScript>()); return b; },
         [](GameObject* o) { return o->getComponent<PangolineScript>()->Alive; }, 0.2f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters are static and grow from case to case, so each kill is checked as a
        // difference.
        const int killsBefore = PlayerManeger::EnemiesKilled, scoreBefore = MovementPlayer::Score;
        Built b = c.make();
        // Refs, because the loop asks about both objects after they may have been destroyed.
        Ref<GameObject> root(b.root), corpse(b.body);
        frames(1);
        Ref<GameObject> shot(bullet({4, 0.3f}));
        frames(2);
        EXPECT_FALSE(exists(shot));
        ASSERT_TRUE(exists(corpse));
        EXPECT_FALSE(c.alive(b.body));
        EXPECT_FALSE(b.body->getComponent<Rigidbody>()->detectCollisions);
        EXPECT_EQ(PlayerManeger::EnemiesKilled, killsBefore + 1);
        EXPECT_EQ(MovementPlayer::Score, scoreBefore + 40);
        // The experience total grows by 5 per kill from zero: with two kills before, the third
        // kind brings it to 15.
        EXPECT_EQ(PlayerManeger::PlayerExperience, 5 * (killsBefore + 1));
        // The two waits end 0.1 s short of the kind's delay and 0.05 s past it: for the boar's 0.3
        // s, at 0.2 and 0.35.
        seconds(c.removal - 0.1f);
        EXPECT_TRUE(exists(corpse));
        seconds(0.15f);
        EXPECT_FALSE(exists(corpse));
        EXPECT_EQ(exists(root), c.bodyOnly);
        // Only the frog's root is still there; it must go before the next enemy is built on the
        // same spot.
        if (GameObject* r = root.get()) engine->destroyImmediate(r);
        EXPECT_EQ(PlayerManeger::EnemiesKilled, killsBefore + 1);
    }
}

// 16.5 - 16 = 0.5. Health here keeps its fraction, unlike the boss's, and any remainder above zero
// means alive and no kill counted.
TEST_F(EnemyModel, AHitShortOfZeroHurtsButKeepsTheEnemyAlive) {
    Built boar = spawn<BigEnemy>("Boar", {4, 0}, false);
    auto* b = boar.body->getComponent<BigEnemy>();
    b->HealthBar = boar.bar;
    b->Health = 16.5f;
    frames(1);
    bullet({4, 0.3f});
    frames(2);
    EXPECT_TRUE(b->Alive);
    EXPECT_FLOAT_EQ(b->Health, 0.5f);
    EXPECT_EQ(PlayerManeger::EnemiesKilled, 0);
    EXPECT_TRUE(boar.bar->activeSelf());
}

} // namespace
