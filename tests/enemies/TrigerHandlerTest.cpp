// Trigger zones reached by moving the hero into them through the physics world: the order of
// checks, the zones that arm the action button, the zones that act at once, the pressure plate
// with its gate played by the shipped animation controllers, weapon pick-ups, hurting zones
// spaced by the hurt window, the snake's striking zone and the boss's activation zone.

#include "../level/LevelFixture.h"
#include "enemies/BossEnemyBase.h"
#include "enemies/SnakeEnemyScript.h"
#include "enemies/TrigerHandler.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"

#include <fstream>
#include <sstream>

namespace {

using P = PlayerManeger;

class TriggerFixture : public LevelFixture {
protected:
    TriggerFixture() {
        engine->addSystem(std::make_unique<AnimationSystem>(*engine));
        player->layer = 9;
        hero->HealthCount = 3;
        init->ShootFire = child(controls, "ShootFire", false);
        init->ShootHammer = child(controls, "ShootHammer", false);
        away();
    }

    static Asset<AnimatorController> controller(const std::string& file) {
        const std::string path = "anim/triggers/" + file;
        std::ifstream in(std::string(CANOPY_ASSET_DIR) + "/" + path);
        std::stringstream text;
        text << in.rdbuf();
        auto c = AnimatorController::fromText(text.str(), path);
        EXPECT_NE(c, nullptr) << path;
        return {path, c};
    }
    Animator* animated(GameObject* g, const std::string& file) {
        Animator* a = g->addComponent<Animator>();
        a->controller = controller(file);
        return a;
    }

    /// A 1 × 2 trigger zone standing on the ground at x.
    TrigerHandler* zone(const std::string& tag, float x, const std::string& name = "Zone",
                        GameObject* parent = nullptr) {
        GameObject* g = engine->createObject(name);
        g->tag = tag;
        if (parent) g->transform().setParent(&parent->transform(), false);
        g->transform().setPosition({x, 0, 0});
        auto* box = g->addComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {1, 2};
        box->offset = {0, 1};
        return g->addComponent<TrigerHandler>();
    }
    void at(float x) {
        player->transform().setPosition({x, 0.5f, 0});
        frames(3);
    }
    void away() { at(-40); }

    struct PlateGate {
        Ref<GameObject> gate, bars, plate;
        TrigerHandler* handler = nullptr;
        Animator *gateAnim = nullptr, *plateAnim = nullptr;
    };
    /// The plate at x and its gate, the gate first under one root, as the prefab lays them out.
    PlateGate plateGate(float x, const std::string& plateTag = "Untagged") {
        PlateGate p;
        GameObject* root = engine->createObject("PlateGate");
        root->transform().setPosition({x, 0, 0});
        GameObject* gate = child(root, "Gate");
        gate->transform().localPosition = {3, 0, 0};
        child(gate, "Frame");
        p.bars = child(gate, "Bars");
        p.gate = gate;
        p.gateAnim = animated(gate, "plategate.controller.json");
        p.handler = zone(plateTag, x, "TriggerDoorTrigger", root);
        p.plate = p.handler->gameObject();
        child(p.plate.get(), "Top");
        p.plateAnim = animated(p.plate.get(), "plate.controller.json");
        frames(1);
        return p;
    }
};

// ---- zones that arm the action button ------------------------------------------------------

TEST_F(TriggerFixture, ConsentZonesArmTheActionButtonAndHideItOnLeaving) {
    struct Case {
        const char* tag;
        int action;
    } cases[] = {{"House", 1}, {"HouseDoor", 1}, {"Cage", 2}, {"CageMonkey", 2}, {"FinishTrigger", 6}};
    float x = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        TrigerHandler* z = zone(c.tag, x);
        frames(1);
        level->actionNumber = 0;
        level->CurrentObject.reset();
        at(x);
        EXPECT_EQ(level->actionNumber, c.action);
        EXPECT_EQ(level->CurrentObject.get(), z->gameObject());
        EXPECT_TRUE(action->activeSelf());
        away();
        EXPECT_FALSE(action->activeSelf());
        EXPECT_EQ(level->actionNumber, c.action); // the number waits for the next zone
        x += 5;
    }
}

TEST_F(TriggerFixture, CagedAnimalsHopeWhileTheHeroIsAtTheirCage) {
    GameObject* cub = engine->createObject("Cub");
    GameObject* monkey = engine->createObject("Monkey");
    TrigerHandler* cage = zone("Cage", 20);
    TrigerHandler* monkeyCage = zone("CageMonkey", 30);
    cage->anim = animated(cub, "animal.controller.json");
    monkeyCage->anim2 = animated(monkey, "animal.controller.json");
    monkeyCage->anim = cage->anim; // the monkey cage reads only anim2
    frames(1);

    at(20);
    EXPECT_TRUE(cage->anim->getBool("Hope"));
    frames(10);
    EXPECT_EQ(cage->anim->currentState(), "hope");
    away();
    EXPECT_FALSE(cage->anim->getBool("Hope"));

    at(30);
    EXPECT_TRUE(monkeyCage->anim2->getBool("Hope"));
    EXPECT_FALSE(cage->anim->getBool("Hope"));
    away();
    EXPECT_FALSE(monkeyCage->anim2->getBool("Hope"));
}

TEST_F(TriggerFixture, OnlyTheHeroSetsZonesOff) {
    zone("House", 20);
    GameObject* boar = engine->createObject("Boar");
    boar->tag = "Enemy";
    boar->addComponent<Rigidbody>()->isKinematic = true;
    boar->addComponent<BoxCollider>();
    boar->transform().setPosition({20, 0.5f, 0});
    frames(3);
    EXPECT_EQ(level->actionNumber, 0);
    EXPECT_FALSE(action->activeSelf());
    boar->transform().setPosition({-60, 0.5f, 0});
    action->setActive(true);
    frames(3);
    EXPECT_TRUE(action->activeSelf()); // nor does its leaving hide the button
}

// ---- zones that act at once ----------------------------------------------------------------

TEST_F(TriggerFixture, ObjectiveItemsAndTheFinishActAtOnce) {
    launch(0); // three items needed
    Ref<GameObject> items[3];
    for (int i = 0; i < 3; ++i)
        items[i] = zone("Bomb", 20.0f + 4 * i)->gameObject();
    zone("Finish", 40);
    frames(1);

    at(40); // objective open: the finish does nothing visible
    EXPECT_EQ(level->actionNumber, 3);
    EXPECT_FALSE(levelComplete->activeSelf());
    away();

    for (int i = 0; i < 3; ++i) {
        at(20.0f + 4 * i);
        EXPECT_EQ(level->actionNumber, 5);
        EXPECT_EQ(Initialization::ObjectiveCompleted, i + 1);
        EXPECT_FALSE(action->activeSelf());
        EXPECT_FALSE(items[i]) << "item " << i << " is removed";
    }
    EXPECT_TRUE(Initialization::ObjectiveComplete);

    level->CurrentObject = items[0].get(); // the finish leaves the pending zone alone
    at(40);
    EXPECT_TRUE(levelComplete->activeSelf());
    EXPECT_EQ(Prefs::GetInt("Unlocked_Level"), 1);
}

TEST_F(TriggerFixture, InstantPassageAndDeathZoneRunTheirActionAtOnce) {
    launch(0);
    GameObject* portal = zone("SubLvlInsta", 20)->gameObject();
    zone("DieCollider", 30);
    frames(1);
    at(20);
    EXPECT_EQ(level->actionNumber, 1);
    EXPECT_EQ(level->CurrentObject.get(), portal);
    EXPECT_FALSE(action->activeSelf());

    at(30);
    EXPECT_EQ(level->actionNumber, 4);
    EXPECT_EQ(level->CurrentObject.get(), portal); // the death zone names no zone
    EXPECT_FALSE(action->activeSelf());
}

// ---- order of checks -----------------------------------------------------------------------

TEST_F(TriggerFixture, HurtingAndPlateChecksGoOnToTheZonesKind) {
    // A hurting plate both hurts and opens its gate; a plate that is a house also offers the house.
    PlateGate spiky = plateGate(20, "PlayerHurt");
    spiky.plate->layer = 10;
    at(20);
    EXPECT_EQ(hero->HealthCount, 2);
    EXPECT_EQ(spiky.gateAnim->currentState(), "TriggeredGate");
    away();

    PlateGate house = plateGate(40, "House");
    at(40);
    EXPECT_EQ(house.gateAnim->currentState(), "TriggeredGate");
    EXPECT_EQ(level->actionNumber, 1);
    EXPECT_EQ(level->CurrentObject.get(), house.plate.get());
    EXPECT_TRUE(action->activeSelf());
}

// ---- pressure plate ------------------------------------------------------------------------

TEST_F(TriggerFixture, PlateOpensItsGateAndTheGateShutsOneSecondAfterTheHeroLeaves) {
    PlateGate p = plateGate(20);
    EXPECT_TRUE(p.bars->activeSelf());
    at(20);
    EXPECT_EQ(p.plateAnim->currentState(), "TriggeredGateTrigger");
    EXPECT_EQ(p.gateAnim->currentState(), "TriggeredGate");
    seconds(0.5);
    EXPECT_FALSE(p.bars->activeSelf()); // the opening switched the bars off

    away();
    EXPECT_EQ(p.plateAnim->currentState(), "TriggeredGateTriggerOff");
    seconds(0.85);
    EXPECT_FALSE(p.bars->activeSelf());
    seconds(0.2);
    EXPECT_EQ(p.gateAnim->currentState(), "TriggeredGateOff");
    EXPECT_TRUE(p.bars->activeSelf());

    // Back on the shut gate's plate: it opens again.
    at(20);
    EXPECT_EQ(p.gateAnim->currentState(), "TriggeredGate");
}

TEST_F(TriggerFixture, ReenteringDuringTheCloseTimerOpensOnlyAShutGate) {
    PlateGate p = plateGate(20);
    at(20);
    seconds(0.6);
    away();
    seconds(0.4);
    at(20); // still open: not opened again
    EXPECT_EQ(p.gateAnim->currentState(), "TriggeredGate");
    EXPECT_GT(p.gateAnim->stateTime(), 0.9f);
    // The close that was pending still falls due, and shuts the open gate.
    seconds(0.65);
    EXPECT_EQ(p.gateAnim->currentState(), "TriggeredGateOff");
    EXPECT_TRUE(p.bars->activeSelf());

    // A close that falls due on a gate already shut leaves it alone.
    away();
    p.gateAnim->play("shut");
    seconds(1.2);
    EXPECT_EQ(p.gateAnim->currentState(), "shut");
}

TEST_F(TriggerFixture, DumbDoorPlateKeepsItsGateOpenAndGoesInertAfterTheFirstVisit) {
    PlateGate p = plateGate(20);
    p.handler->DumbDoor = true;
    at(20);
    seconds(0.5);
    away();
    EXPECT_TRUE(p.handler->DumbDoorOpened);
    EXPECT_EQ(p.plateAnim->currentState(), "TriggeredGateTrigger"); // no release animation
    seconds(1.5);
    EXPECT_FALSE(p.bars->activeSelf());

    p.plateAnim->play("up");
    p.gateAnim->play("TriggeredGateOff"); // shut it by hand: the plate must not answer any more
    frames(2);
    at(20);
    EXPECT_EQ(p.plateAnim->currentState(), "up");
    EXPECT_EQ(p.gateAnim->currentState(), "TriggeredGateOff");
}

// ---- weapon pick-ups -----------------------------------------------------------------------

TEST_F(TriggerFixture, WeaponPickUpsAlreadyOwnedAreGoneFromTheStart) {
    struct Case {
        const char* tag;
        int unlocked;
        bool kept;
    } cases[] = {{"HammerCollect", 0, true}, {"HammerCollect", 1, false}, {"FireCollect", 1, true},
                 {"FireCollect", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tag << " with " << c.unlocked << " unlocked");
        P::WeaponsUnlocked = c.unlocked;
        TrigerHandler* pick = zone(c.tag, 20);
        Animator* a = animated(pick->gameObject(), "weapon.controller.json");
        Ref<GameObject> g = pick->gameObject();
        frames(2);
        EXPECT_EQ(bool(g), c.kept);
        if (g) {
            EXPECT_EQ(a->currentState(), c.tag == std::string("FireCollect") ? "WeaponCollectAnimFire" : "WeaponCollect");
            Destroy(g.get());
            frames(1);
        }
    }
}

TEST_F(TriggerFixture, TakingTheHammerThenTheFireSelectsAndStoresEachWeapon) {
    Ref<GameObject> hammer = zone("HammerCollect", 20)->gameObject();
    Ref<GameObject> fire = zone("FireCollect", 30)->gameObject();
    frames(1);
    at(20);
    EXPECT_FALSE(hammer);
    EXPECT_TRUE(P::HammerReady);
    EXPECT_EQ(P::Projectile, 1);
    EXPECT_EQ(P::WeaponsUnlocked, 1);
    EXPECT_EQ(Prefs::GetInt("HammerBtn"), 1);
    EXPECT_EQ(Prefs::GetInt("Selected_bullet"), 1);
    EXPECT_EQ(Prefs::GetInt("WeaponsUnlocked"), 1);
    EXPECT_TRUE(init->ShootHammer->activeSelf());
    EXPECT_FALSE(init->ShootFire->activeSelf());

    at(30);
    EXPECT_FALSE(fire);
    EXPECT_TRUE(P::FireReady);
    EXPECT_EQ(P::Projectile, 0);
    EXPECT_EQ(Prefs::GetInt("FireBtn"), 1);
    EXPECT_EQ(Prefs::GetInt("Selected_bullet"), 0);
    EXPECT_EQ(Prefs::GetInt("WeaponsUnlocked"), 2);
    EXPECT_TRUE(init->ShootFire->activeSelf());
    EXPECT_FALSE(init->ShootHammer->activeSelf());
}

// ---- hurting zones -------------------------------------------------------------------------

TEST_F(TriggerFixture, StandingInAHurtingZoneHurtsOncePerHurtWindow) {
    TrigerHandler* thorns = zone("PlayerHurt", 20);
    thorns->gameObject()->layer = 10; // hazards share the enemies' layer, which the hurt window mutes
    frames(1);
    at(20);
    EXPECT_EQ(hero->HealthCount, 2);
    seconds(1.2);
    EXPECT_EQ(hero->HealthCount, 2);
    seconds(0.4); // past HurtDelay (1.4 real s): the next hit lands
    EXPECT_EQ(hero->HealthCount, 1);
}

TEST_F(TriggerFixture, TheShieldMakesAHurtingZoneHarmless) {
    Ref<GameObject> thorns = zone("PlayerHurt", 20)->gameObject();
    thorns->layer = 10;
    powers->Shield = true;
    frames(1);
    at(20);
    seconds(2);
    EXPECT_EQ(hero->HealthCount, 3);
    EXPECT_TRUE(thorns);
}

// ---- snake zone ----------------------------------------------------------------------------

TEST_F(TriggerFixture, SnakeZoneTurnsTowardsTheHeroAndStrikes) {
    TrigerHandler* helper = zone("SnakeHelper", 20);
    auto* box = helper->getComponent<BoxCollider>();
    box->size = {6, 2}; // the snake reaches 3 units either side
    GameObject* snakeObject = child(helper->gameObject(), "Snake");
    auto* snake = snakeObject->addComponent<SnakeEnemyScript>();
    frames(1);
    at(21.5f); // right of the zone: it mirrors to face the hero
    EXPECT_TRUE(helper->flipped);
    EXPECT_LT(helper->transform()->localScale.x, 0);
    EXPECT_TRUE(snake->ShootDelay);

    at(18.5f); // the hero crosses to its left while inside: it turns back
    EXPECT_FALSE(helper->flipped);
    EXPECT_GT(helper->transform()->localScale.x, 0);

    at(19); // still left: no more mirroring
    EXPECT_FALSE(helper->flipped);
}

// ---- boss zone ---------------------------------------------------------------------------

TEST_F(TriggerFixture, BossZoneWakesTheBossItsNamesCallFor) {
    struct Case {
        const char *root, *body, *kind;
        bool tracks;
    } cases[] = {{"BossRed", "Body", "BossEnemy", true},
                 {"BossBlue", "Body", "Orcenemyboss", true},
                 {"BossBlue", "Body", "BossEnemy", false}, // the blue root calls for the orc
                 {"BossGreen", "BossShooting", "ShootingBossEnemy", true}};
    float x = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.root << "/" << c.body << " with " << c.kind);
        GameObject* root = engine->createObject(c.root);
        root->transform().setPosition({x, 0, 0});
        // Child 0; wide, as the shooting boss carries its zone along to where it stands.
        zone("BossHelper", x, "Zone", root)->getComponent<BoxCollider>()->size = {6, 2};
        GameObject* body = child(root, c.body);
        body->transform().localPosition = {-2, 0, 0}; // the hero comes in on its right
        auto* boss = static_cast<BossEnemyBase*>(body->attach(Registry::byName(c.kind)->create()));
        frames(1);
        at(x);
        EXPECT_EQ(boss->FollowPlayer, c.tracks);
        EXPECT_EQ(boss->Flipped, c.tracks);
        EXPECT_EQ(body->transform().localScale.x < 0, c.tracks);
        away();
        EXPECT_FALSE(boss->FollowPlayer);
        x += 10;
    }
}

} // namespace
