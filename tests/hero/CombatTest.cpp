// Shots and energy, projectile damage, hits and the shield's answers, the hurt window, the
// damage flash, health pick-ups and the death.

#include "MovementFixture.h"
#include "hero/RegenHealth.h"
#include "platform/physics/CircleCollider.h"

#include <string>
#include <vector>

namespace {

// Hits are made by calling takeDamage with a source parked far away, and shots by calling
// shooting(); the test then lets time pass and checks what the hero, the source and the
// projectiles have become. Contacts found by physics matter only in the health pick-up and fire
// tests.
class Combat : public MovementFixture {
protected:
    Combat() {
        for (int kind = 0; kind < 2; ++kind) {
            // Held in the template store, the two models are not found by a tag search, so
            // bullets() counts only fired copies and is 0 before the first shot.
            GameObject* t = engine->createObject(kind == 0 ? "FireBall" : "Hammer", &engine->templateStore());
            t->tag = "Bullet";
            t->layer = 11;
            auto* b = t->addComponent<Rigidbody>();
            b->useGravity = false; // nothing to fall onto: a hammer that hits nothing stays
            auto* circle = t->addComponent<CircleCollider>();
            circle->isTrigger = true;
            circle->radius = 0.1f; // clear of the ground at the hero's middle
            auto* script = t->addComponent<BulletScript>();
            script->projectile = kind;
            script->Damage = {0, 0};
            script->TurnSpeed = 360;
            // The position in the list is the projectile kind: 0 the fire ball, 1 the hammer. It
            // has to agree with the script's projectile field.
            hero->bullet.push_back(Ref<GameObject>(t));
        }
        player->transform().setPosition({0, 0.5f, 0});
    }
    // The reference is static and would otherwise carry over from this test's engine to the next
    // test.
    ~Combat() override { BulletScript::instance.reset(); }

    int bullets() const { return int(GameObject::FindGameObjectsWithTag("Bullet").size()); }

    // Parked at (20, 5), far from the hero, so that it hits only through an explicit takeDamage
    // call. The kinematic body keeps it hanging there, and lets a test see when a shield kill
    // turns it into a falling one.
    GameObject* source(const char* name, const char* tag, GameObject* parent = nullptr) {
        GameObject* s = engine->createObject(name);
        s->tag = tag;
        s->transform().localPosition = {20, 5, 0};
        if (parent) s->transform().setParent(&parent->transform(), false);
        auto* r = s->addComponent<Rigidbody>();
        r->isKinematic = true;
        s->addComponent<BoxCollider>();
        return s;
    }
};

TEST_F(Combat, ThreeShotsEmptyTheEnergyAndOneUnitReturnsEveryThreeSeconds) {
    PlayerManeger::FireReady = true;
    std::vector<int> energy;
    for (int shot = 0; shot < 3; ++shot) {
        hero->shooting();
        energy.push_back(hero->EnergyCount);
        hero->shooting(); // during the cool-down: nothing
        EXPECT_EQ(hero->EnergyCount, energy.back());
        // Longer than the cool-down, so the first shooting() of the next pass is accepted.
        seconds(0.55f);
    }
    EXPECT_EQ(energy, (std::vector<int>{2, 1, 0}));
    EXPECT_FALSE(hero->EnergyUpdate);
    hero->shooting(); // no energy left
    EXPECT_EQ(hero->EnergyCount, 0);
    // The chain started by the first shot, 3 s after it: 1.65 s have passed.
    seconds(1.45f);
    EXPECT_EQ(hero->EnergyCount, 1);
    // Counted from the first shot, the energy is read at 3.1 s, here at 5.7 s, then at 6.2, 9.2
    // and 12.7 s. Units arrive at 3, 6 and 9 s, and the last reading shows that the chain stops at
    // three.
    seconds(2.6f);
    EXPECT_EQ(hero->EnergyCount, 1);
    seconds(0.5f);
    EXPECT_EQ(hero->EnergyCount, 2);
    seconds(3);
    EXPECT_EQ(hero->EnergyCount, 3);
    EXPECT_TRUE(hero->EnergyUpdate);
    seconds(3.5f);
    EXPECT_EQ(hero->EnergyCount, 3);
}

TEST_F(Combat, AShotCostingMoreThanTheEnergyLeftDoesNothing) {
    // Both kinds cost 2, so the result does not depend on the selected one. With 1 left the shot
    // is refused as a whole: nothing is deducted, no projectile appears and no cool-down starts.
    hero->Energy = {2, 2};
    hero->EnergyCount = 1;
    hero->shooting();
    EXPECT_EQ(hero->EnergyCount, 1);
    EXPECT_FALSE(hero->shoot);
    EXPECT_EQ(bullets(), 0);
}

TEST_F(Combat, FireBallFliesTheFacingWayAndGoesAfterTwoSecondsAHammerStays) {
    hero->flip();
    hero->shooting();
    EXPECT_EQ(bullets(), 1);
    frames(3);
    auto shots = GameObject::FindGameObjectsWithTag("Bullet");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_LT(shots[0]->transform().position().x, -0.1f);
    seconds(2.1f);
    EXPECT_EQ(bullets(), 0);

    // The stored selection and the one in memory are changed together so that they agree on the
    // hammer.
    Prefs::SetInt("Selected_bullet", 1);
    PlayerManeger::Projectile = 1;
    hero->flip();
    seconds(0.6f);
    hero->shooting();
    // Longer than the fire ball's two seconds, so a projectile still present shows that the hammer
    // has no such time limit.
    seconds(2.5f);
    shots = GameObject::FindGameObjectsWithTag("Bullet");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_GT(shots[0]->transform().position().x, 1);
    EXPECT_NE(shots[0]->transform().localAngleZ(), 0); // it spins
}

TEST_F(Combat, DamagePerUpgradeLevelAndKindTwoUsesTheHammers) {
    struct Case {
        int fire, hammer;
        float fireDamage, hammerDamage;
    };
    // Fire damage is 16 plus 2 per level and hammer damage 7 plus 2 per level: level 3 gives 22
    // and 13, level 5 of the hammer gives 17.
    for (Case c : {Case{0, 0, 16, 7}, Case{3, 3, 22, 13}, Case{1, 5, 18, 17}}) {
        PlayerManeger::FireDamage = c.fire;
        PlayerManeger::HammerDamage = c.hammer;
        // Ends the cool-down left by the previous case and refills the energy; otherwise the next
        // shot could be refused.
        hero->shoot = false;
        hero->EnergyCount = 3;
        hero->shooting();
        frames(1);
        BulletScript* b = BulletScript::instance.get();
        ASSERT_TRUE(b);
        EXPECT_FLOAT_EQ(b->damageFor(0), c.fireDamage) << "fire level " << c.fire;
        EXPECT_FLOAT_EQ(b->damageFor(1), c.hammerDamage) << "hammer level " << c.hammer;
        EXPECT_FLOAT_EQ(b->damageFor(2), c.hammerDamage) << "kind 2";
    }
}

TEST_F(Combat, AHitLowersHealthOpensTheHurtWindowAndFlashes) {
    auto* sprite = part->getComponent<SpriteRenderer>();
    GameObject* enemy = source("Enemy", "Enemy");
    hero->takeDamage(1, enemy, 0, 0);
    EXPECT_EQ(hero->HealthCount, 2);
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(9, 10));
    EXPECT_TRUE(animator->isTriggerSet("Hurt") || animator->isInState("hurt"));
    seconds(0.15f);
    EXPECT_FLOAT_EQ(sprite->color.r, 0xe5 / 255.0f); // the hurt red
    EXPECT_LT(sprite->color.g, 0.3f);
    // Now 1.15 s after the hit: the flash has ended while the layers are still apart, so the two
    // run for different times. The next wait reaches 1.45 s, just past the window.
    seconds(1.0f);
    EXPECT_EQ(sprite->color.g, 1); // the flash is over
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(9, 10));
    seconds(0.3f);
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(9, 10)); // 1.4 s, in real time
}

TEST_F(Combat, OneHitPerHurtWindowWhateverTheSourcesLayer) {
    hero->takeDamage(1, source("Scorpio", "Untagged"), 0, 0);
    ASSERT_EQ(hero->HealthCount, 2);
    // Sources the layer split cannot part from the hero: a projectile, a hazard zone, a hit part.
    seconds(0.5f);
    for (const char* tag : {"PlantBullet", "PlayerHurt", "Untagged"}) {
        hero->takeDamage(1, source("Second", tag), 0, 0);
        EXPECT_EQ(hero->HealthCount, 2) << tag;
    }
    // This reaches 1.5 s after the first hit. The refused hits came at 0.5 s, so a window
    // restarted by them would still be open until 1.9 s; a refused hit therefore does not prolong
    // it.
    seconds(1.0f);
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(9, 10));
    hero->takeDamage(1, source("Seed", "PlantBullet"), 0, 0);
    EXPECT_EQ(hero->HealthCount, 1); // the window is over
}

TEST_F(Combat, ThePendingLevelUpKeepsTheHeroPassingThroughEnemies) {
    PlayerManeger::CollisonTest = true;
    hero->takeDamage(1, source("Enemy", "Enemy"), 0, 0);
    // The hurt window of 1.4 s is over by now, but its end must not bring the layers together
    // while CollisonTest is set.
    seconds(1.6f);
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(9, 10));
}

TEST_F(Combat, TheShieldsAnswerBySource) {
    powers->Shield = true;
    struct Case {
        const char* name;
        const char* tag;
        int health;          // after the hit
        bool sourceRemains;  // after 0.5 s
        bool passThrough;    // layers 9 and 10 apart
    };
    // A boss hurts through the shield and opens the usual window. A hazard costs no health and
    // stays, but the layers still part. A projectile or an ordinary enemy is destroyed, and the
    // layers stay together.
    const Case cases[] = {
        {"Boss", "Boss", 2, true, true},
        {"Spikes", "PlayerHurt", 3, true, true},
        {"Seed", "PlantBullet", 3, false, false},
        {"Boar", "Enemy", 3, false, false},
    };
    for (const Case& c : cases) {
        hero->HealthCount = 3;
        Physics::ignoreLayerCollision(9, 10, false);
        Ref<GameObject> s = source(c.name, c.tag);
        // The last two arguments are the experience and the score paid for a shield kill.
        hero->takeDamage(1, s.get(), 5, 50);
        EXPECT_EQ(hero->HealthCount, c.health) << c.name;
        EXPECT_EQ(Physics::getIgnoreLayerCollision(9, 10), c.passThrough) << c.name;
        seconds(0.5f);
        EXPECT_EQ(bool(s), c.sourceRemains) << c.name;
        // With the 0.5 s before it this makes 2 s, past any hurt window, so the next case's hit is
        // not refused because of this one.
        seconds(1.5f);
    }
}

TEST_F(Combat, AShieldKillsAHitBoxsEnemyThroughItsParent) {
    powers->Shield = true;
    GameObject* enemy = engine->createObject("Scorpion");
    Ref<GameObject> bodyObject = source("Body", "Enemy", enemy);
    // The hit comes from this child, but the checks look at its sibling's body and at the common
    // parent: the body must stop colliding and start to fall at once, and the whole enemy must be
    // gone 0.4 s later.
    GameObject* hitBox = source("Colider", "Enemy", enemy);
    Ref<GameObject> parent = enemy;
    hero->takeDamage(1, hitBox, 5, 50);
    EXPECT_FALSE(bodyObject->getComponent<Rigidbody>()->detectCollisions);
    EXPECT_FALSE(bodyObject->getComponent<Rigidbody>()->isKinematic);
    seconds(0.4f);
    EXPECT_FALSE(parent);
    EXPECT_EQ(hero->HealthCount, 3);
}

TEST_F(Combat, EnergyKeepsComingBackThroughAShieldAndItsKills) {
    PlayerManeger::FireReady = true;
    hero->shooting();
    EXPECT_EQ(hero->EnergyCount, 2);
    // The shield taken while the chain runs, an enemy knocked down with it, the shield run out.
    powers->Shield = true;
    powers->ShieldTime = 1;
    // Starts the shield's timer, here one second, which ends while the three-second energy chain
    // is still waiting. Neither that end nor the enemy's removal may cancel the chain.
    powers->ManageCorutines(2);
    hero->takeDamage(1, source("Boar", "Enemy"), 5, 50);
    seconds(3.2f);
    EXPECT_FALSE(powers->Shield);
    EXPECT_EQ(hero->EnergyCount, 3);
    // True means that no chain is running, so the next shot can start one. Were it left false,
    // energy would stop coming back.
    EXPECT_TRUE(hero->EnergyUpdate);
    // Later shots start a new chain.
    seconds(0.5f);
    hero->shooting();
    EXPECT_EQ(hero->EnergyCount, 2);
    seconds(3.1f);
    EXPECT_EQ(hero->EnergyCount, 3);
}

TEST_F(Combat, AHitAtOneHealthKillsOnTheNextFrame) {
    hero->HealthCount = 1;
    hero->takeDamage(2, source("Enemy", "Enemy"), 0, 0);
    // Health is not held at zero: 1 minus 2 gives -1, so death has to be recognised for negative
    // values too. takeDamage itself leaves alive true, and the frame after it notices the death.
    EXPECT_EQ(hero->HealthCount, -1);
    EXPECT_FALSE(animator->isTriggerSet("Hurt"));
    EXPECT_TRUE(hero->alive);
    frames(1);
    EXPECT_FALSE(hero->alive);
    // The source is null, so the check for a dead hero has to come before any use of it.
    hero->takeDamage(1, nullptr, 0, 0); // a dead hero takes nothing
    EXPECT_EQ(hero->HealthCount, -1);
    hero->move(1);
    EXPECT_FALSE(hero->forward);
}

TEST_F(Combat, HealthPickUpFillsOnlyWhenItFitsAndIsAlwaysConsumed) {
    struct Case {
        int before, after;
    };
    // With a maximum of 3, a hero at 2 or 1 gains one heart. At 3 nothing is added, yet the
    // pick-up is still destroyed.
    for (Case c : {Case{2, 3}, Case{3, 3}, Case{1, 2}}) {
        hero->HealthCount = c.before;
        GameObject* pick = engine->createObject("Heart");
        pick->transform().localPosition = {10, 0.5f, 0};
        pick->addComponent<BoxCollider>()->isTrigger = true;
        pick->addComponent<RegenHealth>();
        Ref<GameObject> handle = pick;
        frames(2);
        pick->transform().setPosition(player->transform().position());
        frames(3);
        EXPECT_EQ(hero->HealthCount, c.after) << "from " << c.before;
        EXPECT_FALSE(handle) << "from " << c.before;
    }
}

TEST_F(Combat, ABurningFireGoesOutAndLightsAgain) {
    GameObject* fire = engine->createObject("Fire");
    fire->tag = "PlayerHurt";
    fire->transform().localPosition = {2.3f, 0.5f, 0};
    fire->addComponent<BoxCollider>()->size = {0.5f, 0.5f};
    frames(1);
    player->transform().setPosition({2, 0.5f, 0});
    frames(3);
    EXPECT_EQ(hero->HealthCount, 2);
    // The fire is switched off, not destroyed, so the raw pointer stays valid for the second
    // check.
    EXPECT_FALSE(fire->activeSelf());
    player->transform().setPosition({0, 0.5f, 0});
    seconds(0.4f);
    EXPECT_TRUE(fire->activeSelf());
}

} // namespace

namespace {

// Dying stops the time scale and changes the game state, both static. The destructor restores
// them, since a following test would otherwise begin with its time standing still.
class Death : public Combat {
protected:
    ~Death() override {
        Time::setTimeScale(1);
        Statemachine::selectedState = GameState::Playing;
    }
};

TEST_F(Death, NoticedOnTheNextFramePausesTheGameForTheGameOverPanel) {
    // Health is set without takeDamage, which shows that the per-frame check alone is enough to
    // find the death.
    hero->HealthCount = 0;
    frames(1);
    EXPECT_FALSE(hero->alive);
    frames(2);
    EXPECT_TRUE(animator->isInState("die"));
    EXPECT_EQ(Statemachine::selectedState, GameState::Paused);
    EXPECT_EQ(Time::timeScale(), 0);
    hero->jumping();
    hero->shooting();
    EXPECT_FALSE(hero->jump);
    EXPECT_EQ(hero->EnergyCount, 3);
}

TEST_F(Death, AfterReturningToTheMapNothingIsShownAndTimeRuns) {
    // In this state the death is still recorded in alive, but the step that pauses the game is
    // skipped, so the state and the time scale stay as they were.
    Statemachine::selectedState = GameState::InMap;
    hero->HealthCount = -1;
    frames(3);
    EXPECT_FALSE(hero->alive);
    EXPECT_EQ(Statemachine::selectedState, GameState::InMap);
    EXPECT_EQ(Time::timeScale(), 1);
}

} // namespace
