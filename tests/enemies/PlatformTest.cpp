// Platforms, springs and hazards with the physical hero standing on a ground box: the platform
// sensors (moving, dropping, jump-through, the floating bar's release), the springs' zones,
// rolling logs and spikes, blades and the cannon.

#include "../hero/MovementFixture.h"
#include "enemies/EnemyBullet.h"
#include "enemies/PatrollingEnemy.h"
#include "level/LevelToSub.h"
#include "enemies/MovingPlatformScript.h"
#include "enemies/Obstacles.h"
#include "enemies/Spring.h"
#include "enemies/spikyLog.h"

namespace {

class Platforms : public MovementFixture {
protected:
    Platforms() {
        // The game's hero stands on its position: its collider spans the 1.05 units above it.
        auto* box = player->getComponent<BoxCollider>();
        box->size = {0.5f, 1.05f};
        box->offset = {0, 0.53f};
        heroAt(0, 0.05f);
        seconds(0.3f);
    }
    GameObject* make(const std::string& name, GameObject* parent = nullptr, glm::vec3 at = {0, 0, 0}) {
        GameObject* g = engine->createObject(name);
        if (parent) g->transform().setParent(&parent->transform(), false);
        g->transform().localPosition = at;
        return g;
    }

    struct Platform {
        GameObject* root = nullptr;
        BoxCollider *top = nullptr, *second = nullptr;
        Rigidbody* body = nullptr;
        MovingPlatformScript* sensor = nullptr;
    };
    /// A 2-wide platform whose top is at `at.y`, laid out as the sensor expects: solid box on the
    /// platform and on its child 0 (both off), a kinematic body, and the sensor as child 1.
    Platform platform(const std::string& name, glm::vec3 at, GameObject* parent = nullptr) {
        Platform p;
        p.root = make(name, parent, at);
        p.root->tag = "platform";
        p.body = p.root->addComponent<Rigidbody>();
        p.body->isKinematic = true;
        p.body->useGravity = false;
        p.top = p.root->addComponent<BoxCollider>();
        p.top->size = {2, 0.3f};
        p.top->offset = {0, -0.15f};
        p.top->setEnabled(false);
        GameObject* lip = make("Lip", p.root);
        p.second = lip->addComponent<BoxCollider>();
        p.second->size = {1.6f, 0.3f};
        p.second->offset = {0, -0.15f};
        p.second->setEnabled(false);
        GameObject* zone = make("Sensor", p.root);
        auto* box = zone->addComponent<BoxCollider>();
        box->isTrigger = true;
        // High enough that a hero jumping up from below reaches it with its feet near the top.
        box->size = {2, 0.75f};
        box->offset = {0, 1.125f};
        p.sensor = zone->addComponent<MovingPlatformScript>();
        return p;
    }
    void heroAt(float atX, float atY) {
        player->transform().setPosition({atX, atY, 0});
        body->setVelocity({0, 0});
    }
    /// The hero's rigid body pushed upwards at `speed` from where it stands.
    void jumpUp(float speed) {
        hero->jump = true;
        body->setVelocity({0, speed});
    }
};

TEST_F(Platforms, JumpThroughFromBelowThenStandOnTop) {
    Platform p = platform("Ledge", {3, 2, 0});
    heroAt(3, 0.05f);
    frames(2);
    jumpUp(11.5f); // about 2.2 units: the head passes the platform at 2
    float top = 0;
    for (int i = 0; i < 90; ++i) {
        frames(1);
        top = std::max(top, y());
    }
    EXPECT_GT(top, 2.05f) << "the platform stopped the hero from below";
    EXPECT_NEAR(y(), 2, 0.1f) << "the hero lands on the platform";
    EXPECT_TRUE(p.top->enabled());
    EXPECT_TRUE(p.second->enabled());
    EXPECT_EQ(p.sensor->Player.get(), player);
    // Walking off the far edge switches the colliders off again.
    heroAt(8, 0.05f);
    frames(3);
    EXPECT_FALSE(p.top->enabled());
    EXPECT_FALSE(p.second->enabled());
}

TEST_F(Platforms, StickPlatformsCarryTheHeroAndStartTheirMover) {
    struct Case {
        const char* what;
        bool underJumpThrough;
        bool stick;
        bool moves;
        bool rides;
    };
    const Case cases[] = {{"moving, stick", false, true, true, true},
                          {"moving, not stick", false, false, true, false},
                          {"jump-through, stick", true, true, true, true},
                          {"jump-through, not stick", true, false, false, false}};
    float atX = 3;
    for (const Case& c : cases) {
        GameObject* parent = c.underJumpThrough ? make("JumpThrough") : nullptr;
        Platform p = platform("Mover", {atX, 1, 0}, parent);
        p.sensor->Stick = c.stick;
        auto* mover = p.root->addComponent<PatrollingEnemy>();
        mover->NotFlip = true;
        mover->moveSpeed = 1;
        mover->patrol = {make("From", nullptr, {atX, 1, 0}), make("To", nullptr, {atX + 3, 1, 0})};
        mover->setEnabled(false);
        seconds(0.5f);
        EXPECT_FLOAT_EQ(p.root->transform().position().x, atX) << c.what << ": idle until the hero comes";
        heroAt(atX, 1.6f);
        frames(30);
        EXPECT_EQ(mover->enabled(), c.moves) << c.what;
        EXPECT_EQ(player->transform().parent() == &p.root->transform(), c.rides) << c.what;
        seconds(1);
        const float moved = p.root->transform().position().x - atX;
        EXPECT_EQ(moved > 0.8f, c.moves) << c.what << " moved " << moved;
        if (c.rides) {
            EXPECT_NEAR(x(), atX + moved, 0.15f) << c.what << ": the rider goes along";
            EXPECT_NEAR(y(), 1, 0.1f) << c.what;
        }
        // Leaving lets go; the mover keeps going.
        heroAt(atX + 30, 0.05f);
        frames(3);
        EXPECT_EQ(player->transform().parent(), nullptr) << c.what;
        EXPECT_FALSE(p.top->enabled()) << c.what;
        EXPECT_EQ(mover->enabled(), c.moves) << c.what;
        atX += 8;
    }
}

TEST_F(Platforms, ADropPlatformFallsAfterItsTime) {
    Platform p = platform("DropDown", {3, 1, 0});
    p.sensor->Droptime = 0.5f;
    heroAt(3, 1.6f);
    frames(20);
    EXPECT_TRUE(p.top->enabled());
    EXPECT_NEAR(y(), 1, 0.1f);
    seconds(0.4f);
    EXPECT_FALSE(p.body->isKinematic);
    EXPECT_FALSE(p.top->enabled());
    EXPECT_FALSE(p.second->enabled());
    seconds(0.5f);
    EXPECT_LT(p.root->transform().position().y, 0.5f);
    // The hero drops with it onto the ground.
    seconds(0.5f);
    EXPECT_NEAR(y(), 0, 0.15f);
}

TEST_F(Platforms, AFloatingBarLetsTheRiderGoForGood) {
    Platform bar = platform("Bar", {3, 1, 0});
    bar.sensor->Stick = true;
    // Not ridden: the release does nothing and the sensor stays live.
    bar.sensor->DetatchPlayer();
    EXPECT_FALSE(bar.sensor->NoStickAgain);
    heroAt(3, 1.6f);
    frames(20);
    ASSERT_EQ(player->transform().parent(), &bar.root->transform());
    bar.sensor->DetatchPlayer();
    EXPECT_EQ(player->transform().parent(), nullptr);
    EXPECT_TRUE(bar.sensor->NoStickAgain);
    EXPECT_FALSE(bar.top->enabled());
    // Later entries are ignored: the hero falls through.
    heroAt(3, 1.6f);
    frames(40);
    EXPECT_EQ(player->transform().parent(), nullptr);
    EXPECT_LT(y(), 0.5f);
}

class Springs : public Platforms {
protected:
    GameObject* spring(const char* name, const char* tag, float atX) {
        GameObject* s = make(name, nullptr, {atX, 0.25f, 0});
        s->tag = tag;
        s->addComponent<BoxCollider>()->size = {1, 0.5f};
        auto* zone = s->addComponent<BoxCollider>();
        zone->isTrigger = true;
        zone->size = {1, 1.2f};
        zone->offset = {0, 0.4f};
        s->addComponent<Spring>();
        return s;
    }
};

TEST_F(Springs, ALightSpringArmsTheBounceWhileTheHeroIsInside) {
    spring("Spring", "SpringLight", 4);
    heroAt(4, 2.5f);
    bool armed = false;
    float top = -1e9f;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        armed = armed || hero->SpringLight;
        top = std::max(top, body->velocity().y);
    }
    EXPECT_TRUE(armed);
    EXPECT_GT(top, hero->jumpPower) << "the armed spring bounced the hero";
    // Out of the zone the flag is clear; walking back in arms it again.
    heroAt(8, 0.05f);
    frames(60);
    EXPECT_FALSE(hero->SpringLight);
    heroAt(4, 1.2f);
    body->setVelocity({0, 0});
    frames(2);
    EXPECT_TRUE(hero->SpringLight);
}

TEST_F(Springs, AHeavySpringHandsOverItsBonusRoomOnceAndGoes) {
    GameObject* room = make("BonusRoom");
    room->setActive(false);
    GameObject* heavy = spring("Spring", "Spring", 4);
    heavy->getComponent<Spring>()->BonusLevel = room;
    GameObject* mushroom = spring("MushroomLight", "Untagged", 12);
    Ref<GameObject> heavyRef = heavy, mushroomRef = mushroom;
    heroAt(4, 1.0f);
    frames(3);
    EXPECT_EQ(hero->BonusLevel.get(), room);
    EXPECT_FALSE(hero->SpringLight);
    seconds(2.1f);
    EXPECT_FALSE(heavyRef);
    // A mushroom only squashes: it stays and hands nothing over.
    hero->BonusLevel.reset();
    heroAt(12, 1.0f);
    frames(3);
    seconds(2.1f);
    EXPECT_TRUE(mushroomRef);
    EXPECT_EQ(hero->BonusLevel.get(), nullptr);
}

TEST_F(Springs, AHeavySpringCarriesTheHeroIntoItsBonusRoomAndItsPassageBringsItBack) {
    hero->SpringDelay = 0.1f;
    hero->trampolinPower = 20;
    GameObject* main = make("Main");
    GameObject* room = make("BonusRoom");
    for (const char* name : {"Coins", "Floor", "Exit"}) make(name, room);
    GameObject* door = make("Door", make("Entry", room), {100, 0.1f, 0});
    room->setActive(false);
    auto* passage = door->addComponent<LevelToSub>();
    passage->Level = main;
    passage->Sub_Level = room;
    passage->SubEnterPos = make("Arrive", room, {101, 0.1f, 0});
    passage->LvlEnterPos = make("Back", main, {8, 0.1f, 0});
    passage->IsBonus = true;
    GameObject* heavy = spring("Spring", "Spring", 4);
    heavy->transform().setParent(&main->transform(), true);
    heavy->getComponent<Spring>()->BonusLevel = room;

    heroAt(4, 1.0f);
    seconds(1.4f);
    EXPECT_TRUE(room->activeSelf());
    EXPECT_FALSE(main->activeSelf());
    EXPECT_TRUE(LevelToSub::OnSubLevel);
    EXPECT_NEAR(x(), 101, 0.3f);
    // The room's way out is the same passage, now leading back.
    passage->SwapLevel();
    EXPECT_TRUE(main->activeSelf());
    EXPECT_FALSE(room->activeSelf());
    EXPECT_FALSE(LevelToSub::OnSubLevel);
    EXPECT_NEAR(x(), 8, 0.3f);
    LevelToSub::OnSubLevel = false;
}

class Hazards : public Platforms {
protected:
    struct Rolling {
        GameObject* root = nullptr;
        GameObject* log = nullptr;
        spikyLog* start = nullptr;
    };
    /// A log at `logX` (local), its end marker at `endX`, a start zone and a hurting zone on it.
    Rolling rolling(float rootX, float logX, float endX, bool gravity) {
        Rolling r;
        r.root = make("RollingLog", nullptr, {rootX, 0, 0});
        make("End", r.root, {endX, 0, 0});
        r.log = make("Log", r.root, {logX, 0.4f, 0});
        auto* b = r.log->addComponent<Rigidbody>();
        b->isKinematic = true;
        b->useGravity = false;
        r.log->addComponent<CircleCollider>()->radius = 0.4f;
        GameObject* zone = make("RollingStoneTrigger", r.log, {-3, 0, 0});
        auto* trigger = zone->addComponent<BoxCollider>();
        trigger->isTrigger = true;
        trigger->size = {1, 2};
        r.start = zone->addComponent<spikyLog>();
        r.start->GravityBall = gravity;
        GameObject* spikes = make("Spikes", r.log);
        spikes->layer = 10;
        auto* hurt = spikes->addComponent<BoxCollider>();
        hurt->isTrigger = true;
        hurt->size = {1, 1};
        spikes->addComponent<spikyLog>();
        return r;
    }
};

TEST_F(Hazards, ARollingLogStartsOnTheHeroRollsAndGoesPastItsEnd) {
    Rolling r = rolling(10, 0, -8, false);
    Ref<GameObject> root = r.root;
    frames(5);
    EXPECT_FALSE(r.start->ball);
    EXPECT_FLOAT_EQ(r.log->transform().localPosition.x, 0);
    heroAt(7, 0.05f); // inside the start zone, 3 units before the log
    frames(2);
    EXPECT_TRUE(r.start->ball);
    EXPECT_FALSE(r.log->getComponent<Rigidbody>()->isKinematic);
    heroAt(-20, 0.05f);
    seconds(1);
    EXPECT_NEAR(r.log->transform().localPosition.x, -4, 0.2f);
    EXPECT_GT(std::abs(r.log->transform().localAngleZ()), 1.0f);
    seconds(1.1f);
    EXPECT_FALSE(root);
}

TEST_F(Hazards, ALogLeftOfItsEndGoesOnTheFirstMovingFrame) {
    Rolling r = rolling(10, 0, 2, true);
    Ref<GameObject> root = r.root;
    frames(3);
    EXPECT_TRUE(root) << "waiting logs stay";
    heroAt(7, 0.05f);
    frames(3);
    EXPECT_FALSE(root);
}

TEST_F(Hazards, SpikesHurtWhileTheHeroStays) {
    GameObject* spike = make("Spikes", nullptr, {3, 0.3f, 0});
    spike->layer = 10; // the enemies' layer, which the hero ignores for a moment after a hit
    auto* zone = spike->addComponent<BoxCollider>();
    zone->isTrigger = true;
    zone->size = {1, 0.6f};
    spike->addComponent<spikyLog>();
    hero->HealthCount = 3;
    heroAt(3, 0.05f);
    frames(3);
    EXPECT_EQ(hero->HealthCount, 2);
    // The hero's invulnerability spaces the hits; standing on keeps hurting.
    seconds(4);
    EXPECT_LT(hero->HealthCount, 2);
}

TEST_F(Hazards, BladesTurnAndAShooterFiresOneBallEachTimeItIsEnabled) {
    GameObject* saw = make("Saw");
    GameObject* blade = make("Blade", saw);
    auto* blades = saw->addComponent<Obstacles>();
    blades->Blades = {blade};
    blades->BladeTurnSpeed = 180;
    seconds(0.5f);
    EXPECT_NEAR(blade->transform().localAngleZ(), 90, 3);

    GameObject* holder = make("Templates");
    holder->setActive(false);
    GameObject* ball = make("CannonBall", holder);
    ball->tag = "CannonBullet";
    ball->addComponent<EnemyBullet>()->Speed = 5;
    GameObject* target = make("Target", nullptr, {-10, 1, 0});
    GameObject* cannon = make("Cannon", nullptr, {5, 1, 0});
    GameObject* shooter = make("Shooter", cannon);
    shooter->setActive(false);
    auto* gun = shooter->addComponent<Obstacles>();
    gun->CannonBall = ball;
    gun->TargetLocation = target;
    shooter->setActive(true);
    std::vector<EnemyBullet*> fired = engine->findObjectsOfType<EnemyBullet>();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0]->Target.get(), target);
    EXPECT_FLOAT_EQ(fired[0]->transform()->position().x, 5);
    seconds(0.5f);
    EXPECT_LT(fired[0]->transform()->position().x, 3);
    // A second enabling fires a second ball; a shooter does not turn anything.
    shooter->setActive(false);
    shooter->setActive(true);
    EXPECT_EQ(engine->findObjectsOfType<EnemyBullet>().size(), 2u);
}

} // namespace
