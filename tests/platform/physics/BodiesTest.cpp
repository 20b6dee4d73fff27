// Rigid bodies: script moves, riding a platform, gravity, kinematic, constraints, forces, mass.

#include "PhysicsFixture.h"
#include "platform/reflect/Reflect.h"

namespace {

/// Walks its object by transform, as the hero's walking does.
class Walker : public Component {
public:
    glm::vec3 velocity{0.0f}; // m/s
    // Moves in the parent's space, so a walker without a parent moves in world space. The position
    // is written directly and the rigid body's velocity is not touched.
    void update() override { transform()->localPosition += velocity * Time::deltaTime(); }
};

TEST_F(PhysicsTest, ABodyWalkedByTransformCrossesOntoALedgeAndOffIt) {
    box("Floor", {-3, 0}, {6, 1}); // top at 0.5, x in [-6, 0]
    box("Ledge", {3, 0}, {6, 1});  // same top, x in [0, 6]
    box("Pit", {10, -5}, {6, 1});  // below the ledge's end
    // The floor's top at 0.5 plus half the hero's height puts its centre at 1.0, so it starts out
    // resting.
    GameObject* hero = box("Hero", {-2, 1.0f}, {1, 1}, Body::Dynamic);
    // Keeps the box upright while it hangs over the end of the ledge.
    hero->getComponent<Rigidbody>()->freezeRotation = true;
    Recorder* r = recorder(hero);
    step(20);
    ASSERT_EQ(r->changes(), std::vector<std::string>{"CollisionEnter Floor"});
    hero->addComponent<Walker>()->velocity = {3, 0, 0};
    // 200 steps of 0.06 m take the hero from x = -2 to 10. It clears the ledge at x = 6.5, after
    // about 142 steps, and the 5 m drop into the pit takes about 50 more.
    step(200);
    // The ledge is entered before the floor is left because the hero is 1 m wide: its right edge
    // reaches x = 0 when its centre is at -0.5, its left edge when the centre is at 0.5.
    EXPECT_EQ(r->changes(),
              (std::vector<std::string>{"CollisionEnter Floor", "CollisionEnter Ledge", "CollisionExit Floor",
                                        "CollisionExit Ledge", "CollisionEnter Pit"}));
    // Looks up the step at which an event first occurred, using the fact that the recorder's
    // events and steps share their indices.
    auto stepOf = [&](const std::string& e) {
        return r->steps[static_cast<size_t>(std::find(r->events.begin(), r->events.end(), e) -
                                            r->events.begin())];
    };
    // Across the ledge (6 m plus the hero's width at 3 m/s, 0.06 m a step) it stayed in contact.
    EXPECT_NEAR(stepOf("CollisionExit Ledge") - stepOf("CollisionEnter Ledge"), 117, 2);
    // The pit's top is at -4.5 and the hero's half height is 0.5.
    EXPECT_NEAR(xy(hero).y, -4.0f, 0.02f);
}

TEST_F(PhysicsTest, AKinematicPlatformCarriesAChildBody) {
    GameObject* platform = box("Platform", {0, 0}, {4, 0.5f}, Body::Kinematic);
    // The platform's top is at 0.25, so a centre at 0.75 rests exactly on it.
    GameObject* hero = box("Hero", {0, 0.75f}, {1, 1}, Body::Dynamic);
    hero->getComponent<Rigidbody>()->freezeRotation = true;
    Recorder* r = recorder(hero);
    step(10);
    // The hero keeps its place in the world when it is attached; the 0.75 m offset checked below
    // depends on that.
    hero->transform().setParent(&platform->transform());
    platform->addComponent<Walker>()->velocity = {2, 1, 0};
    step(100); // 2 s: the platform goes 4 m right and 2 m up
    EXPECT_NEAR(xy(platform).x, 4.0f, 0.05f);
    EXPECT_NEAR(xy(hero).x, 4.0f, 0.05f);
    EXPECT_NEAR(xy(hero).y - xy(platform).y, 0.75f, 0.03f);
    // A single enter and no exit shows that the contact held for the whole ride instead of
    // breaking and starting again.
    EXPECT_EQ(r->changes(), std::vector<std::string>{"CollisionEnter Platform"});

    // Let go of the platform: the hero stays behind and drops off its end.
    hero->transform().setParent(nullptr);
    platform->getComponent<Walker>()->velocity = {4, 0, 0};
    // In 1.2 s the platform moves 4.8 m. Half its width plus half the hero's is 2.5 m, so it has
    // left the hero behind after about 31 steps, and the rest of the time is for falling.
    step(60);
    EXPECT_EQ(r->changes().back(), "CollisionExit Platform");
    EXPECT_LT(xy(hero).y, xy(platform).y);
}

TEST_F(PhysicsTest, TeleportingASleepingBodyWakesItAndEndsItsContact) {
    box("Ground", {0, 0}, {10, 1});
    GameObject* crate = box("Crate", {0, 1.0f}, {1, 1}, Body::Dynamic);
    Recorder* r = recorder(crate);
    // The crate starts at its resting height, so these 1.6 s are only there for it to fall asleep.
    step(80);
    auto* rb = crate->getComponent<Rigidbody>();
    ASSERT_TRUE(rb->isSleeping());
    crate->transform().localPosition = {0, 9, 0};
    // One step has to pick up the new position, wake the body, end the old contact and already
    // apply gravity: the first step of a fall is 10 * 0.02² = 0.004 m, enough for the strict
    // comparison with 9 below.
    step(1);
    EXPECT_FALSE(rb->isSleeping());
    EXPECT_EQ(r->changes().back(), "CollisionExit Ground");
    EXPECT_LT(xy(crate).y, 9.0f);
}

TEST_F(PhysicsTest, GravityFollowsUseGravityAndScaleEvenAfterSleeping) {
    struct Case {
        bool useGravity;
        float scale;
        float drop; // m after 25 steps of 10 m/s² (the solver's sum: g dt² n(n+1)/2)
    } cases[] = {{true, 1, 1.3f}, {true, 2, 2.6f}, {true, -1, -1.3f}, {false, 1, 0}, {true, 0, 0}};
    // The drops follow from the formula above with dt = 0.02 and n = 25: 10 * 0.0004 * 25 * 26 / 2
    // = 1.3 m. Doubling or negating the scale does the same to the drop.
    std::vector<Rigidbody*> bodies;
    float x = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The 3 m spacing keeps the 1 m boxes from touching, so gravity alone moves them.
        auto* rb = box("B", {x += 3, 10}, {1, 1}, Body::Dynamic)->getComponent<Rigidbody>();
        rb->useGravity = false; // first they rest long enough to fall asleep
        bodies.push_back(rb);
    }
    step(60);
    for (size_t i = 0; i < bodies.size(); ++i) {
        ASSERT_TRUE(bodies[i]->isSleeping());
        // Only the settings change here and nothing wakes the body explicitly. A body that stayed
        // asleep would show a drop of 0 and fail the first three cases.
        bodies[i]->useGravity = cases[i].useGravity;
        bodies[i]->gravityScale = cases[i].scale;
    }
    step(25);
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_NEAR(10 - xy(bodies[i]->gameObject()).y, cases[i].drop, 0.01f) << "case " << i;
}

TEST_F(PhysicsTest, KinematicBodiesIgnoreGravityAndForcesAndMoveByVelocity) {
    GameObject* lift = box("Lift", {0, 0}, {2, 0.5f}, Body::Dynamic);
    auto* rb = lift->getComponent<Rigidbody>();
    step(10);
    // After 0.2 s of free fall the speed is about -2 m/s, so there is real motion for the switch
    // to kinematic to stop.
    ASSERT_LT(rb->velocity().y, -1.0f);
    rb->isKinematic = true; // stops where it is, instead of coasting
    step(1);
    glm::vec2 at = xy(lift);
    rb->addForce({0, 1000});
    step(10);
    // Compared exactly: even a tiny drift from gravity or the force would fail.
    EXPECT_EQ(xy(lift), at);
    rb->setVelocity({1, 0});
    step(50);
    // 50 steps of 0.02 s at 1 m/s make 1 m.
    EXPECT_NEAR(xy(lift).x, at.x + 1.0f, 1e-3f);
    EXPECT_NEAR(xy(lift).y, at.y, 1e-5f);
    rb->isKinematic = false; // a dropping platform lets go
    step(10);
    // Ten steps of falling from rest give 10 * 0.0004 * 10 * 11 / 2 = 0.22 m, well past the 0.1 m
    // asked for.
    EXPECT_LT(xy(lift).y, at.y - 0.1f);
}

TEST_F(PhysicsTest, FreezeConstraintsHoldTheirAxes) {
    Physics::setGravity({0, 0});
    struct Case {
        bool x, y, rotation;
    } cases[] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
    float x0 = 0;
    for (const Case& c : cases) {
        // Bodies from earlier cases keep drifting while later ones run, so each new one starts 5 m
        // further along to stay clear of them.
        GameObject* g = box("B", {x0 += 5, 0}, {1, 1}, Body::Dynamic);
        auto* rb = g->getComponent<Rigidbody>();
        rb->freezePositionX = c.x;
        rb->freezePositionY = c.y;
        rb->freezeRotation = c.rotation;
        step(1);
        // Every case gets the same push and twist, so any difference in the outcome comes from the
        // constraints. Over 0.5 s an unfrozen x moves 2 * 0.5 = 1 m and an unfrozen y 3 * 0.5 =
        // 1.5 m.
        rb->setVelocity({2, 3});
        rb->addTorque(5, ForceMode::Impulse);
        step(25); // 0.5 s
        glm::vec2 p = xy(g);
        EXPECT_NEAR(p.x, c.x ? x0 : x0 + 1.0f, 1e-3f);
        EXPECT_NEAR(p.y, c.y ? 0.0f : 1.5f, 1e-3f);
        float angle = g->transform().localAngleZ();
        if (c.rotation)
            EXPECT_NEAR(angle, 0.0f, 1e-3f);
        else
            EXPECT_GT(std::abs(angle), 10.0f);
    }
}

TEST_F(PhysicsTest, ForceModesChangeVelocityByTheirUnits) {
    Physics::setGravity({0, 0});
    // For a step of 0.02 s and a mass of 2 kg: Force gives 10 * 0.02 / 2 = 0.1, Acceleration
    // ignores the mass and gives 10 * 0.02 = 0.2, Impulse ignores the time and gives 10 / 2 = 5,
    // and VelocityChange ignores both and gives 10.
    struct Case {
        ForceMode mode;
        float dv; // m/s after one step, for 10 units on a 2 kg body
    } cases[] = {{ForceMode::Force, 0.1f},
                 {ForceMode::Acceleration, 0.2f},
                 {ForceMode::Impulse, 5},
                 {ForceMode::VelocityChange, 10}};
    float x = 0;
    for (const Case& c : cases) {
        auto* rb = box("B", {x += 3, 0}, {1, 1}, Body::Dynamic)->getComponent<Rigidbody>();
        rb->mass = 2;
        step(1);
        rb->addForce({10, 0}, c.mode);
        step(1);
        EXPECT_NEAR(rb->velocity().x, c.dv, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST_F(PhysicsTest, ANonPositiveMassIsLoggedAndTakenAsOne) {
    Physics::setGravity({0, 0});
    auto* rb = box("Bad", {0, 0}, {1, 1}, Body::Dynamic)->getComponent<Rigidbody>();
    rb->mass = 0;
    // The search below covers only messages logged after this mark.
    Log::mark();
    // The mass is checked when the step runs, not when it is assigned.
    step(1);
    EXPECT_TRUE(Log::containsSinceMark("Rigidbody on 'Bad': mass 0 is not positive; using 1"));
    rb->addForce({1, 0}, ForceMode::Impulse);
    // An impulse of 1 on the substituted mass of 1 gives 1 m/s, and it can be read at once without
    // another step.
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, DetectCollisionsOffFallsThroughAndHearsNothing) {
    box("Ground", {0, 0}, {10, 1});
    box("Zone", {0, -3}, {10, 1}, Body::Static, true);
    GameObject* corpse = box("Corpse", {0, 2}, {1, 1}, Body::Dynamic);
    corpse->getComponent<Rigidbody>()->detectCollisions = false;
    Recorder* r = recorder(corpse);
    // In 60 steps the corpse falls 10 * 0.0004 * 60 * 61 / 2 = 7.32 m, from y = 2 to about -5.3,
    // through both the ground and the trigger zone.
    step(60);
    EXPECT_TRUE(r->events.empty());
    EXPECT_LT(xy(corpse).y, -4.0f);
    // The ray climbs from y = -10 to -5 and the corpse's lower edge is near -5.8, so a body that
    // still took part in queries would be hit.
    EXPECT_FALSE(Physics::raycast(glm::vec2(0, -10), glm::vec2(0, 1), 5.0f));

    // Switched off while resting, as a defeated enemy drops out of the level.
    GameObject* enemy = box("Enemy", {5, 1.0f}, {1, 1}, Body::Kinematic);
    GameObject* feeler = box("Feeler", {5, 1.0f}, {2, 2}, Body::Static, true);
    Recorder* re = recorder(enemy);
    step(2);
    // The enemy also touches the ground, but a kinematic body gets no notice from a solid static
    // one, so only the feeler is heard.
    ASSERT_EQ(re->changes(), std::vector<std::string>{"TriggerEnter Feeler"});
    auto* rb = enemy->getComponent<Rigidbody>();
    rb->detectCollisions = false;
    // Made dynamic so that gravity can act. With collisions off the ground no longer holds it, and
    // 31 steps drop it almost 2 m.
    rb->isKinematic = false;
    step(1);
    EXPECT_EQ(re->changes().back(), "TriggerExit Feeler");
    step(30);
    EXPECT_LT(xy(enemy).y, 0.0f);
    (void)feeler;
}

TEST_F(PhysicsTest, ColliderBodiesFollowRigidbodiesAndParents) {
    box("Ground", {0, 0}, {20, 1});
    GameObject* crate = box("Crate", {0, 3}, {1, 1}); // no body yet: scenery in mid-air
    step(10);
    // Exact equality, because a collider without a rigid body must not be moved at all.
    EXPECT_EQ(xy(crate).y, 3.0f);
    EXPECT_EQ(crate->getComponent<Collider>()->attachedRigidbody(), nullptr);
    auto* rb = crate->addComponent<Rigidbody>();
    // The 2 m fall takes about 32 steps; the others let the crate settle at ground top 0.5 plus
    // half its height.
    step(60);
    EXPECT_EQ(crate->getComponent<Collider>()->attachedRigidbody(), rb);
    EXPECT_NEAR(xy(crate).y, 1.0f, 0.02f);

    // A loose collider put under the crate moves with it from the next step.
    GameObject* lid = box("Lid", {5, 5}, {1, 0.2f});
    lid->transform().setParent(&crate->transform(), false);
    // The lid's centre at 0.6 with a half height of 0.1 covers 0.5 to 0.7 above the crate's
    // centre. It sits on the crate's top face, and its own top is the 0.7 used below.
    lid->transform().localPosition = {0, 0.6f, 0};
    rb->setVelocity({0, 5});
    step(5);
    RaycastHit hit;
    // Cast straight down from above, so the lid is met before the crate under it. A lid collider
    // left at its old place would be missed.
    ASSERT_TRUE(Physics::raycast(glm::vec2(0, 20), glm::vec2(0, -1), 30, allLayers, &hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Lid");
    EXPECT_NEAR(hit.point.y, xy(crate).y + 0.7f, 1e-3f);

    // Without its Rigidbody the crate is scenery again and stays put.
    Destroy(rb);
    // The step completes the removal. The crate is still in the air from its launch, so standing
    // still afterwards cannot be explained by the ground holding it up.
    step(1);
    glm::vec2 at = xy(crate);
    step(20);
    EXPECT_EQ(xy(crate), at);
    EXPECT_EQ(physics.bodyCount(), 3); // ground, crate and lid each have a static body
}

TEST_F(PhysicsTest, PhysicsWritesWorldPoseAndKeepsDepth) {
    GameObject* holder = engine.createObject("Holder");
    holder->transform().localPosition = {10, 10, 0};
    GameObject* crate = box("Crate", {0, 0}, {1, 1}, Body::Dynamic);
    crate->transform().setParent(&holder->transform(), false);
    // With the holder at (10, 10, 0) the crate starts at (11, 10, 2.5) in the world, straight
    // above the ground box.
    crate->transform().localPosition = {1, 0, 2.5f};
    box("Ground", {11, 5}, {4, 1});
    box("Wedge", {10.6f, 6.2f}, {0.4f, 0.4f}); // under the crate's left edge: it tips over
    step(100);
    glm::vec3 w = crate->transform().position();
    // The simulation works in x and y only, so writing the pose back must leave z as it was.
    EXPECT_NEAR(w.z, 2.5f, 1e-5f);
    EXPECT_LT(w.y, 7.0f);
    EXPECT_GT(std::abs(crate->transform().localAngleZ() - 180.0f), 1.0f);
    RaycastHit hit;
    // Casting at the crate's world x checks that the collider is where the transform says,
    // although the crate hangs under a moved parent.
    ASSERT_TRUE(Physics::raycast(glm::vec2(w.x, 20), glm::vec2(0, -1), 30, allLayers, &hit));
    EXPECT_EQ(hit.collider->gameObject(), crate);
}

TEST_F(PhysicsTest, ClonesAndDataFieldsCarryBodySettings) {
    GameObject* original = box("Template", {0, 0}, {1, 1}, Body::Kinematic);
    auto* rb = original->getComponent<Rigidbody>();
    rb->mass = 3;
    rb->freezeRotation = true;
    original->getComponent<BoxCollider>()->size = {2, 0.5f};
    original->getComponent<BoxCollider>()->isTrigger = true;
    // The copy gets its own position and no rotation; the quaternion's first argument is w.
    GameObject* copy = engine.instantiate(original, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    auto* crb = copy->getComponent<Rigidbody>();
    EXPECT_TRUE(crb->isKinematic);
    EXPECT_EQ(crb->mass, 3.0f);
    EXPECT_TRUE(crb->freezeRotation);
    EXPECT_EQ(copy->getComponent<BoxCollider>()->size, glm::vec2(2, 0.5f));
    EXPECT_TRUE(copy->getComponent<BoxCollider>()->isTrigger);

    // The velocity property reaches the body through the registry.
    const FieldInfo* velocity = Registry::of<Rigidbody>()->field("velocity");
    ASSERT_NE(velocity, nullptr);
    glm::vec2 v{1, 2};
    // The value goes in through an untyped-looking pointer interface, so v has to be of the
    // property's own type, glm::vec2.
    velocity->set(crb, &v);
    EXPECT_EQ(crb->velocity(), v);
    EXPECT_NE(Registry::byName("CapsuleCollider")->field("isTrigger"), nullptr);
}

// Builds its own engine instead of using the fixture, because the objects have to exist before the
// physics system is installed.
TEST(PhysicsInstall, ObjectsMadeBeforePhysicsJoinIt) {
    // The echo setting outlives this test's engine, so it is switched back on at the end.
    Log::setEcho(false);
    Engine engine;
    GameObject* ground = engine.createObject("Ground");
    ground->addComponent<BoxCollider>()->size = {10, 1};
    GameObject* crate = engine.createObject("Crate");
    crate->transform().localPosition = {0, 3, 0};
    crate->addComponent<BoxCollider>();
    crate->addComponent<Rigidbody>();
    PhysicsSystem::install(engine, {0, -10});
    // Each frame lasts one fixed step. Falling from y = 3 to the resting height of 1 needs about
    // 32 of the 80.
    for (int i = 0; i < 80; ++i)
        engine.runFrame(Time::fixedDeltaTime);
    EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.02f);
    Log::setEcho(true);
}

} // namespace
