// What sets each member apart: the stomp and its bounce, the dinosaur's two stomps and facing,
// the frog spent on touch, the snake's two components and strike cool-down, the pangolin's roll.

#include "EnemyFixture.h"
#include "enemies/FrogScript.h"
#include "enemies/PangolineScript.h"
#include "enemies/SmallEnemy.h"
#include "enemies/SnakeEnemyScript.h"
#include "platform/ui/RectTransform.h"

#include <vector>

namespace {

class Members : public EnemyFixture {
protected:
    /// Drops the hero from `height` above x onto whatever is below.
    void dropHero(float x, float height) {
        player->transform().setPosition({x, height, 0});
        body->setVelocity({0, 0});
        hero->jump = true;
    }
};

TEST_F(Members, TheHeroFallingOnAScorpionStompsItAndBouncesUnhurt) {
    Built scorpion = spawn<SmallEnemy>("Scorpio", {4, 0}, true, false, "anim/enemies/scorpion.controller.json");
    auto* s = scorpion.body->getComponent<SmallEnemy>();
    s->ExperienceContained = 3;
    s->ScoreContained = 25;
    Ref<GameObject> root(scorpion.root);
    frames(2);
    EXPECT_FALSE(s->NotSmall);
    dropHero(4, 2.2f);
    float bounce = -1;
    for (int i = 0; i < 60 && s->Alive; ++i) frames(1);
    ASSERT_FALSE(s->Alive);
    bounce = body->velocity().y;
    EXPECT_GT(bounce, 3.0f); // 4 units/s up, less one step of gravity at most
    EXPECT_TRUE(hero->jump);
    EXPECT_TRUE(animator->getBool("Jump"));
    EXPECT_EQ(hero->HealthCount, 10);
    EXPECT_EQ(PlayerManeger::EnemiesKilled, 1);
    EXPECT_EQ(MovementPlayer::Score, 25);
    frames(1);
    EXPECT_TRUE(scorpion.body->getComponent<Animator>()->isInState("ScorpionDie"));
    seconds(0.55f);
    EXPECT_FALSE(exists(root));
    EXPECT_EQ(hero->HealthCount, 10);
}

TEST_F(Members, WalkingIntoAScorpionHurtsOnceWithoutStompingIt) {
    Built scorpion = spawn<SmallEnemy>("Scorpio", {2, 0});
    auto* s = scorpion.body->getComponent<SmallEnemy>();
    frames(2);
    hero->move(1);
    for (int i = 0; i < 90 && hero->HealthCount == 10; ++i) frames(1);
    hero->move(2);
    EXPECT_EQ(hero->HealthCount, 9);
    seconds(1.0f); // inside the hero's hurt window: passing through, no stomp, no second hit
    EXPECT_EQ(hero->HealthCount, 9);
    EXPECT_TRUE(s->Alive);
}

// The dinosaur ("Enemy") halves health above half of its total, else loses half the total:
// 10 -> 5 -> 0, 6 -> 3 -> -2, 4 -> -1.
TEST_F(Members, TheDinosaurNeedsTwoStompsFromAboveHalfHealthAndOneFromBelow) {
    struct Case {
        float start;
        std::vector<float> after; // health after each stomp; the last one kills
    };
    const Case cases[] = {{10, {5, 0}}, {6, {3, -2}}, {4, {-1}}};
    int x = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Built dino = spawn<SmallEnemy>("Enemy", {float(x), 0}, true, false, "anim/enemies/dino.controller.json");
        x += 4;
        auto* d = dino.body->getComponent<SmallEnemy>();
        frames(1);
        ASSERT_FLOAT_EQ(d->TotalHealth, 10);
        d->Health = c.start;
        const int kills = PlayerManeger::EnemiesKilled;
        for (size_t i = 0; i < c.after.size(); ++i) {
            body->setVelocity({0, -5});
            d->Die(player);
            EXPECT_FLOAT_EQ(d->Health, c.after[i]);
            EXPECT_EQ(body->velocity(), glm::vec2(0, 4)); // every stomp bounces
            const bool last = i + 1 == c.after.size();
            EXPECT_EQ(d->Alive, !last);
            if (!last) {
                EXPECT_TRUE(dino.bar->activeSelf());
                EXPECT_FLOAT_EQ(EnemyHealthBar::fillOf(dino.bar), c.after[i] / 10);
            }
        }
        EXPECT_EQ(PlayerManeger::EnemiesKilled, kills + 1);
        EXPECT_EQ(d->Damage, 0);
        d->Die(player); // a corpse: nothing
        EXPECT_EQ(PlayerManeger::EnemiesKilled, kills + 1);
        frames(1);
        EXPECT_TRUE(dino.body->getComponent<Animator>()->isInState("Die"));
    }
}

TEST_F(Members, TheDinosaurTurnsToFaceTheHero) {
    Built dino = spawn<SmallEnemy>("Enemy", {4, 0});
    auto* d = dino.body->getComponent<SmallEnemy>();
    cameraMovement->player = player;
    frames(1);
    EXPECT_FALSE(d->Fliped); // the hero is on its left, the way the art faces
    EXPECT_GT(dino.root->transform().localScale.x, 0);
    player->transform().setPosition({6, 0.5f, 0});
    frames(1);
    EXPECT_TRUE(d->Fliped);
    EXPECT_LT(dino.root->transform().localScale.x, 0);
    frames(1);
    EXPECT_GT(dino.bar->transform().lossyScale().x, 0); // the bar still fills from the left
    frames(2);
    EXPECT_LT(dino.root->transform().localScale.x, 0); // mirrored once, not every frame
    player->transform().setPosition({1, 0.5f, 0});
    frames(1);
    EXPECT_FALSE(d->Fliped);
    EXPECT_GT(dino.root->transform().localScale.x, 0);
}

TEST_F(Members, AFrogTouchingTheHeroIsSpentAndStillPaysItsReward) {
    Built frog = spawn<FrogScript>("Frog", {1.2f, 0}, false, true);
    auto* f = frog.body->getComponent<FrogScript>();
    f->ExperienceContained = 4;
    f->ScoreContained = 30;
    Ref<GameObject> frogBody(frog.body);
    frames(1);
    EXPECT_EQ(f->HealthBar.get(), frog.bar); // its own child
    frog.body->transform().setPosition({0.6f, 0, 0}); // onto the hero
    for (int i = 0; i < 20 && f->Alive; ++i) frames(1);
    EXPECT_FALSE(f->Alive);
    EXPECT_EQ(hero->HealthCount, 9);
    EXPECT_EQ(PlayerManeger::EnemiesKilled, 1);
    EXPECT_EQ(MovementPlayer::Score, 30);
    seconds(0.25f);
    EXPECT_FALSE(exists(frogBody));
    EXPECT_TRUE(exists(Ref<GameObject>(frog.root))); // the frog takes only its body
}

TEST_F(Members, OneStompKillsAFrogAndItsCorpsePaysNothingMore) {
    Built frog = spawn<FrogScript>("Frog", {4, 0}, true, true, "anim/enemies/frog.controller.json");
    auto* f = frog.body->getComponent<FrogScript>();
    frames(1);
    f->Die(player);
    EXPECT_FALSE(f->Alive);
    EXPECT_FLOAT_EQ(f->Health, 0);
    EXPECT_EQ(body->velocity(), glm::vec2(0, 4));
    EXPECT_EQ(PlayerManeger::EnemiesKilled, 1);
    f->Die(player);
    Collision touch;
    touch.gameObject = player;
    f->onCollisionEnter(touch);
    EXPECT_EQ(PlayerManeger::EnemiesKilled, 1);
    EXPECT_EQ(hero->HealthCount, 10);
    frames(1);
    EXPECT_TRUE(frog.body->getComponent<Animator>()->isInState("Die"));
}

TEST_F(Members, AFrogHopsTowardsMinusXAfterItsDelay) {
    Built frog = spawn<FrogScript>("Frog", {4, 0}, false, true);
    auto* f = frog.body->getComponent<FrogScript>();
    auto* rb = frog.body->getComponent<Rigidbody>();
    rb->isKinematic = false;
    rb->useGravity = true;
    f->JumpDistance = 2;
    f->JumpHeight = 6;
    frames(1);
    EXPECT_EQ(f->Jump, glm::vec3(-2, 6, 0));
    f->hop();
    seconds(0.4f);
    EXPECT_NEAR(rb->velocity().y, 0, 0.01f);
    seconds(0.15f);
    EXPECT_GT(rb->velocity().y, 4);
    EXPECT_LT(rb->velocity().x, -1.5f);
}

// The idle animation asks for a hop every cycle, near the hero or not: a frog placed far along
// hops up to the edge of a pit before it and waits there instead of falling out of the world.
TEST_F(Members, AFrogHopsUpToAPitsEdgeAndNoFurther) {
    GameObject* ledge = engine->createObject("Ledge");
    ledge->tag = "platform";
    ledge->transform().localPosition = {26, -0.5f, 0}; // 22 to 30; the pit is 20 to 22
    ledge->addComponent<BoxCollider>()->size = {8, 1};
    Built frog = spawn<FrogScript>("Frog", {24, 0}, false, true, "anim/enemies/frog.controller.json");
    auto* f = frog.body->getComponent<FrogScript>();
    auto* rb = frog.body->getComponent<Rigidbody>();
    rb->isKinematic = false;
    rb->useGravity = true;
    f->JumpHeight = 5.5f;
    f->JumpDistance = 2;
    seconds(12); // eight idle cycles, room for five hops
    const glm::vec3 at = frog.body->transform().position();
    EXPECT_LT(at.x, 23); // it did hop towards the pit
    EXPECT_GT(at.x, 22);
    EXPECT_NEAR(at.y, 0, 0.05f);
    EXPECT_TRUE(f->Alive);
}

// A hanging snake carries SmallEnemy (stomp) and SnakeEnemyScript (contact, projectiles, strike).
class Snake : public Members {
protected:
    Snake() {
        snake = spawn<SnakeEnemyScript>("Snake", {4, 1.5f}, true, false, "anim/enemies/snake.controller.json");
        snake.body->tag = "Snake";
        stomp = snake.body->addComponent<SmallEnemy>();
        script = snake.body->getComponent<SnakeEnemyScript>();
        frames(1);
    }
    Built snake;
    SmallEnemy* stomp = nullptr;
    SnakeEnemyScript* script = nullptr;
};

TEST_F(Snake, HangsStillAndOnlyItsSnakeScriptTakesProjectiles) {
    auto* rb = snake.body->getComponent<Rigidbody>();
    EXPECT_TRUE(stomp->NotSmall);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_TRUE(rb->freezePositionX && rb->freezePositionY && rb->freezeRotation);
    EXPECT_EQ(snake.bar->transform().getChild(0)->gameObject()->getComponent<RectTransform>()->anchoredPosition,
              glm::vec2(0, 5.9f));
    seconds(0.5f);
    EXPECT_NEAR(snake.body->transform().position().y, 1.5f, 1e-4f);
    bullet({4, 1.8f});
    frames(2);
    EXPECT_FLOAT_EQ(script->Health, 14);
    EXPECT_FLOAT_EQ(stomp->Health, 10);
}

TEST_F(Snake, AStompDropsItWithTheSnakeScriptsDeath) {
    Ref<GameObject> root(snake.root);
    const float startY = snake.body->transform().position().y;
    stomp->Die(player);
    auto* rb = snake.body->getComponent<Rigidbody>();
    EXPECT_TRUE(rb->useGravity);
    EXPECT_FALSE(rb->freezePositionY);
    EXPECT_FALSE(rb->detectCollisions);
    EXPECT_EQ(PlayerManeger::EnemiesKilled, 1);
    frames(1);
    EXPECT_TRUE(snake.body->getComponent<Animator>()->isInState("Die"));
    seconds(0.1f);
    EXPECT_LT(snake.body->transform().position().y, startY); // falling
    seconds(0.15f);
    EXPECT_FALSE(exists(root)); // after the snake script's DieTime of 0.2 s
}

TEST_F(Snake, StrikesOnlyOncePerCoolDown) {
    auto* anim = snake.body->getComponent<Animator>();
    script->attack();
    EXPECT_TRUE(script->ShootDelay);
    frames(1);
    EXPECT_TRUE(anim->isInState("Attack"));
    seconds(0.6f);
    script->attack(); // cooling down: nothing
    frames(1);
    EXPECT_FALSE(anim->isInState("Attack"));
    seconds(1.15f);
    EXPECT_FALSE(script->ShootDelay);
    script->attack();
    frames(1);
    EXPECT_TRUE(anim->isInState("Attack"));
}

TEST_F(Members, APangolinRollsUpWhenTheHeroComesNear) {
    Built pangolin = spawn<PangolineScript>("Pangolin", {1.5f, 0}, false, false, "anim/enemies/pangolin.controller.json");
    auto* zone = pangolin.body->addComponent<BoxCollider>();
    zone->isTrigger = true;
    zone->size = {3, 1};
    zone->offset = {2, 0.5f};
    frames(1);
    pangolin.body->transform().setPosition({-1.5f, 0, 0}); // its zone now covers the hero
    frames(3);
    EXPECT_TRUE(pangolin.body->getComponent<Animator>()->isInState("Roll"));
}

} // namespace

namespace {

TEST_F(Members, AProjectileInThePangolinsRollZoneCountsOnlyOnceItMeetsTheBody) {
    Built pangolin = spawn<PangolineScript>("Pangolin", {6, 0}, false);
    auto* p = pangolin.body->getComponent<PangolineScript>();
    auto* zone = pangolin.body->addComponent<BoxCollider>();
    zone->isTrigger = true;
    zone->size = {3, 1.2f};
    zone->offset = {-2, 0.6f};
    frames(1);
    GameObject* shot = bullet({4.2f, 0.3f}); // inside the zone, clear of the body
    Ref<GameObject> shotRef(shot);
    frames(3);
    EXPECT_TRUE(exists(shotRef));
    EXPECT_FLOAT_EQ(p->Health, 30);
    shot->transform().setPosition({5.9f, 0.3f, 0});
    frames(2);
    EXPECT_FALSE(exists(shotRef));
    EXPECT_FLOAT_EQ(p->Health, 14);
}

} // namespace
