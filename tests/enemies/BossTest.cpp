// The shared boss model: damage, popup and bar, the melee alternation, walking inside the edge
// markers, the shooting boss's pending shot, death with reward and gates by kind, hit parts,
// contact damage through the shield, and the coin reward.

#include "BossFixture.h"
#include "enemies/BossHelper.h"
#include "enemies/EnemyBullet.h"

#include <optional>

namespace {

// Builds one boss per test or pass with buildBoss, then calls its trigger, collision and damage
// handlers directly, so a check does not depend on where physics would bring the bodies together.
// Between the calls frames() and seconds() advance the engine for whatever runs on a timer: the
// popup, the attack delay, the pending shot, the removal after death. The hero, the boss and its
// bar, popup and animator are shared fixture state. Tests that loop over cases remove the boss
// root at the end of a pass, so the next buildBoss does not meet the previous boss.
class Bosses : public BossFixture {};

// The fraction is dropped, not rounded: a hit of 18.9 takes 18, so 40 falls to 22, and the popup
// shows the whole number actually taken.
TEST_F(Bosses, ADamageOf18Point9Takes18AndShowsMinus18ForHalfASecond) {
    buildBoss(BossKind::Melee, 40);
    frames(2);
    GameObject* shot = projectile({6, 1});
    boss->TakeDamage(shot);
    EXPECT_EQ(boss->Health, 22);
    EXPECT_EQ(popupText->text, "-18");
    EXPECT_TRUE(popupText->gameObject()->activeSelf());
    EXPECT_EQ(barText->text, "22 / 40");
    EXPECT_NEAR(barFill->fillAmount, 0.55f, 1e-4);
    EXPECT_EQ(bossAnim->currentState(), "bossHurt");
    frames(1);
    EXPECT_TRUE(engine->findObjectsOfType<CircleCollider>().empty()) << "the projectile is used up";
    // The frame above and these 0.45 s make about 0.47 s, still inside the half second; the next
    // 0.1 s passes it.
    seconds(0.45f);
    EXPECT_TRUE(popupText->gameObject()->activeSelf());
    seconds(0.1f);
    EXPECT_FALSE(popupText->gameObject()->activeSelf());
}

// Health is not clamped: two hits of 18 take 20 to 2 and then to -16. The killing hit sets the
// fill to 0 but leaves the text alone, so the bar never reads -16.
TEST_F(Bosses, HealthBelowZeroKeepsTheLastTextEmptiesTheFillAndPaysOnce) {
    buildBoss(BossKind::Melee, 20);
    frames(2);
    boss->TakeDamage(projectile({6, 1}));
    EXPECT_EQ(barText->text, "2 / 20");
    boss->TakeDamage(projectile({6, 1}));
    EXPECT_EQ(boss->Health, -16);
    EXPECT_EQ(barText->text, "2 / 20");
    EXPECT_EQ(barFill->fillAmount, 0.0f);
    EXPECT_FALSE(boss->Alive);
    // The dead body stays in the scene for a while, so its contact damage and its collisions must
    // end at the moment of death, not at removal.
    EXPECT_EQ(boss->Damage, 0);
    EXPECT_FALSE(bossBody->getComponent<Rigidbody>()->detectCollisions);
    EXPECT_EQ(bossAnim->currentState(), "BossDie");
    // A third hit, on a boss already dead: a second payment would lift the score above 500.
    boss->TakeDamage(projectile({6, 1}));
    EXPECT_EQ(MovementPlayer::Score, 500) << "the reward is paid once";
    // 0.7 s and then 0.8 s in total lie on either side of the 0.75 s removal delay.
    seconds(0.7f);
    EXPECT_TRUE(bossBody->activeSelf());
    seconds(0.1f);
    EXPECT_EQ(GameObject::Find("Boss"), nullptr) << "the melee body goes 0.75 s after death";
}

// AttackType picks the opening strike and each strike hands over to the other one: 0 gives Attack1
// then Attack2, 1 the reverse. With 2 neither trigger is ever set.
TEST_F(Bosses, MeleeAttacksAlternateAndAnotherAttackTypeNeverStrikes) {
    struct Case {
        float attackType;
        const char* first;
        const char* second;
    };
    for (Case c : {Case{0, "Attack1", "Attack2"}, Case{1, "Attack2", "Attack1"}, Case{2, "", ""}}) {
        SCOPED_TRACE(c.attackType);
        buildBoss(BossKind::Melee);
        boss->AttackType = c.attackType;
        frames(2);
        // Returns the strike trigger that is set and clears it, so each call reports only what was
        // set since the last one; an empty string means no strike.
        auto fired = [&]() -> std::string {
            for (const char* t : {"Attack1", "Attack2"})
                if (bossAnim->isTriggerSet(t)) {
                    bossAnim->resetTrigger(t);
                    return t;
                }
            return "";
        };
        boss->onTriggerEnter(heroCollider());
        EXPECT_EQ(fired(), c.first);
        EXPECT_TRUE(boss->AttackNow);
        // This holds for type 2 as well: the boss spends its readiness even though no strike was
        // triggered.
        EXPECT_FALSE(boss->Attack);
        // No time has passed since the entry, so the boss is still waiting out its delay.
        boss->onTriggerStay(heroCollider());
        EXPECT_EQ(fired(), "") << "the attack delay holds the next strike";
        seconds(1.05f);
        boss->onTriggerStay(heroCollider());
        EXPECT_EQ(fired(), c.second);
        boss->onTriggerExit(heroCollider());
        EXPECT_FALSE(boss->AttackNow);
        engine->destroyImmediate(bossRoot);
    }
}

// Walking needs both conditions: an attack that is ready and no edge marker on the side of the
// hero. Each standing case breaks just one of them.
TEST_F(Bosses, TheMeleeBossWalksAfterItsAttackDelayAndNotPastAnEdgeMarker) {
    struct Case {
        bool attackReady, edgeLeft;
        bool walks;
    };
    for (Case c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.attackReady << c.edgeLeft);
        buildBoss(BossKind::Melee, 40, 6);
        frames(2);
        boss->FollowPlayer = true;
        // Set after the first frames, so that the case's value is what the boss works with. With
        // false it has to stand for the whole half second.
        boss->Attack = c.attackReady;
        GameObject* marker = engine->createObject("BossRangeLeft");
        marker->tag = "BossRange";
        auto* edge = marker->addComponent<BoxCollider>();
        edge->isTrigger = true;
        if (c.edgeLeft) boss->onTriggerEnter(*edge);
        seconds(0.5f);
        const float x = bossBody->transform().position().x;
        if (c.walks) {
            // From 6 at 2 units/s for 0.5 s: 6 - 1 = 5.
            EXPECT_NEAR(x, 5, 0.05f) << "2 units/s towards the hero on the left";
            EXPECT_NEAR(zone->transform().position().x, x, 1e-4) << "the zone follows the body";
            EXPECT_TRUE(bossAnim->getBool("Walk"));
        } else {
            EXPECT_NEAR(x, 6, 1e-4);
            EXPECT_FALSE(bossAnim->getBool("Walk"));
        }
        EXPECT_TRUE(boss->Flipped == false) << "the hero is on its left: it keeps facing left";
        // In the two cases that never met the marker this is an exit without an entry, and it must
        // leave the flag clear too.
        boss->onTriggerExit(*edge);
        EXPECT_FALSE(boss->OutOfRangeLeft);
        engine->destroyImmediate(marker);
        engine->destroyImmediate(bossRoot);
    }
}

TEST_F(Bosses, APendingRangedShotIsDroppedWhenTheHeroStepsIntoTheZone) {
    // The orb lives in the template store, so the search for EnemyBullet below counts only the
    // copies that were fired. Both passes share it.
    GameObject* orb = engine->createObject("Orb", &engine->templateStore());
    orb->addComponent<EnemyBullet>();
    for (bool stepsIn : {false, true}) {
        SCOPED_TRACE(stepsIn);
        // The downcast is valid only because the kind asked for is Shooting.
        auto* shooter = static_cast<ShootingBossEnemy*>(buildBoss(BossKind::Shooting));
        shooter->Bullet = orb;
        shooter->ShootDelay = 0.5f;
        frames(2);
        boss->onTriggerEnter(heroCollider());
        // Entering only leaves the ranged boss ready, unlike the melee boss, which strikes on
        // entry; the shot is started by the stay that follows.
        EXPECT_TRUE(boss->Attack);
        boss->onTriggerStay(heroCollider());
        EXPECT_TRUE(bossAnim->isTriggerSet("AttackR"));
        EXPECT_TRUE(shooter->DelayBullet);
        // Stands for the hero reaching the zone while the shot is pending. It comes after
        // DelayBullet is set and before the 0.5 s delay runs out, the only span in which a shot
        // can be dropped.
        if (stepsIn) boss->FollowPlayer = true;
        seconds(0.55f);
        std::vector<EnemyBullet*> shots = engine->findObjectsOfType<EnemyBullet>();
        ASSERT_EQ(shots.size(), stepsIn ? 0u : 1u);
        if (!stepsIn) {
            EXPECT_TRUE(shots[0]->BossBullet);
            EXPECT_FALSE(shots[0]->IsFlipped) << "the hero is on its left";
            // Removed so that the second pass, which expects no shots, starts its count from zero.
            engine->destroyImmediate(shots[0]->gameObject());
        }
        engine->destroyImmediate(bossRoot);
    }
}

// The Orc alone opens the second gate, and its arena object is then switched off. The EasyOrc
// alone leaves no reward to be found.
TEST_F(Bosses, DeathShowsTheRewardAndOpensTheGatesByKind) {
    struct Case {
        BossKind kind;
        float rewardY;
        bool secondGateOpens, rewardLeft;
    };
    for (Case c : {Case{BossKind::Melee, 0, false, true}, Case{BossKind::Shooting, -0.11f, false, true},
                   Case{BossKind::Orc, -0.88f, true, true}, Case{BossKind::EasyOrc, 0, false, false}}) {
        SCOPED_TRACE(int(c.kind));
        buildBoss(c.kind, 10);
        buildArena(false);
        frames(2);
        arena->onTriggerEnter(heroCollider());
        EXPECT_TRUE(barPanel->activeSelf());
        // One hit is enough: 10 - 18 = -8.
        boss->TakeDamage(projectile({6, 1}));
        EXPECT_FALSE(reward->activeSelf()) << "nothing before the body is removed";
        // Long enough to cover the death and removal of all four kinds.
        seconds(1.9f);
        EXPECT_FALSE(barPanel->activeSelf());
        EXPECT_EQ(gates[0]->currentState(), "CageGateOff");
        EXPECT_EQ(gates[1]->currentState(), c.secondGateOpens ? "CageGateOff" : "CageGate");
        EXPECT_EQ(arena->gameObject()->activeSelf(), !c.secondGateOpens);
        GameObject* left = GameObject::Find("Reward");
        ASSERT_EQ(left != nullptr, c.rewardLeft);
        if (left) {
            EXPECT_NEAR(left->transform().localPosition.y, c.rewardY, 1e-4);
            EXPECT_NEAR(left->transform().localPosition.x, 0, 1e-4);
            Transform* pickup = left->transform().getChild(0);
            EXPECT_EQ(pickup->gameObject()->getComponent<Rewarded>()->Value, 50);
            EXPECT_EQ(pickup->getChild(0)->gameObject()->getComponent<TextMesh>()->text, "+50 Coins");
            EXPECT_FALSE(zone->activeSelf());
        }
        engine->destroyImmediate(arena->gameObject());
        for (const char* g : {"CageOne", "CageTwo"}) engine->destroyImmediate(GameObject::Find(g));
        // The root's name depends on the kind. It is looked up again, not reached through a kept
        // pointer, because it may already have gone with its boss.
        if (GameObject* root = GameObject::Find(c.kind == BossKind::Melee || c.kind == BossKind::Shooting ? "BossRoot" : "BossBlue"))
            engine->destroyImmediate(root);
    }
}

TEST_F(Bosses, TheEasyOrcClosesARegisteredArenaItselfWhenItStartsFollowing) {
    buildBoss(BossKind::EasyOrc, 40);
    buildArena(false);
    frames(2);
    // The precondition of this test: the boss reaches the arena through this registration, since
    // nothing enters the arena's trigger here.
    ASSERT_EQ(init->BossCageTrigger.get(), arena->gameObject());
    boss->FollowPlayer = true;
    frames(1);
    for (Animator* gate : gates) {
        EXPECT_TRUE(gate->enabled());
        EXPECT_EQ(gate->currentState(), "CageGate");
    }
    EXPECT_TRUE(barPanel->activeSelf());
    EXPECT_EQ(barText->text, "40 / 40");
    EXPECT_TRUE(arena->getComponent<BoxCollider>()->enabled()) << "the zone itself was never entered";
}

// A part with a Boss forwards the projectile, 40 - 18 = 22. Its contact damage needs no Boss, as
// the orphan shows.
TEST_F(Bosses, HitPartsPassProjectilesToTheirBossAndHurtTheHero) {
    buildBoss(BossKind::Orc, 40);
    GameObject* axe = child(bossBody, "Axe");
    auto* weapon = axe->addComponent<BossHelper>();
    weapon->Damage = 2;
    GameObject* loose = child(bossRoot, "Spike");
    auto* orphan = loose->addComponent<BossHelper>();
    frames(2);
    weapon->Boss = bossBody;
    GameObject* shot = projectile({6, 1});
    weapon->onTriggerEnter(*shot->getComponent<Collider>());
    EXPECT_EQ(boss->Health, 22);
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(10, 10));
    weapon->onTriggerEnter(heroCollider());
    // The hero starts with 3 and the weapon takes its own Damage of 2.
    EXPECT_EQ(hero->HealthCount, 1);
    orphan->onTriggerEnter(*projectile({6, 1})->getComponent<Collider>());
    EXPECT_EQ(boss->Health, 22) << "a part without a boss ignores projectiles";
    hero->endHurtWindow(); // a later touch, once the first hit's window is over
    orphan->onTriggerEnter(heroCollider());
    EXPECT_EQ(hero->HealthCount, 0) << "and still hurts the hero";
    // The layer table is static and outlives this test, so the pair is restored for the tests that
    // follow.
    Physics::ignoreLayerCollision(10, 10, false);
}

// With the shield up, a body tagged Boss still takes 1 of 3, while the same boss under another tag
// takes nothing: the tag decides, not the script.
TEST_F(Bosses, ContactDamagePiercesTheShieldOnlyForABodyTaggedBoss) {
    for (const char* tag : {"Boss", "Untagged"}) {
        SCOPED_TRACE(tag);
        hero->HealthCount = 3;
        buildBoss(BossKind::Melee);
        bossBody->tag = tag;
        frames(2);
        powers->Shield = true;
        Collision touch;
        touch.gameObject = player;
        boss->onCollisionEnter(touch);
        EXPECT_EQ(hero->HealthCount, std::string(tag) == "Boss" ? 2 : 3);
        powers->Shield = false;
        engine->destroyImmediate(bossRoot);
        frames(1);
    }
}

TEST_F(Bosses, TheCoinRewardPaysOnceAndGoesWithItsHolder) {
    buildBoss(BossKind::Melee);
    // Shown by hand, so the pickup is tested without a boss death.
    reward->setActive(true);
    auto* pickup = reward->transform().getChild(0)->gameObject()->getComponent<Rewarded>();
    pickup->Value = 50;
    Text* label = child(player, "CoinLabel")->addComponent<Text>();
    hero->CoinsText = label;
    hero->CoinsCount = 4;
    frames(1);
    pickup->onTriggerEnter(heroCollider());
    // A second touch in the same frame, before the holder is gone: 4 + 50 = 54, not 104.
    pickup->onTriggerEnter(heroCollider());
    EXPECT_EQ(hero->CoinsCount, 54);
    EXPECT_EQ(MovementPlayer::Score, 20);
    EXPECT_EQ(label->text, " 54");
    frames(1);
    EXPECT_EQ(GameObject::Find("Reward"), nullptr);
}

} // namespace
