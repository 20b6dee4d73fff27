// Which notices arrive, in what order, and what happens when game code acts inside them.

#include "PhysicsFixture.h"

namespace {

// One row of the table below: the body kind and trigger flag of each side, and the notice that
// should result.
struct PairCase {
    Body a;
    bool triggerA;
    Body b;
    bool triggerB;
    const char* expected; // the notice both sides get first: "Trigger", "Collision" or "" for none
};

// Supplies the body part of the generated test names.
const char* bodyName(Body b) {
    return b == Body::Static ? "static" : b == Body::Kinematic ? "kinematic" : "dynamic";
}

// Joins the physics fixture with a parameter, so each row runs as a test of its own in a fresh
// world.
class PairTable : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairTable, BothSidesHearTheRightNotice) {
    const PairCase& c = GetParam();
    Physics::setGravity({0, 0}); // keep the two where they are placed
    GameObject* a = box("A", {0, 0}, {1, 1}, c.a, c.triggerA);
    // Two 1 m boxes whose centres are 0.6 m apart overlap by 0.4 m from the start, so no motion is
    // needed to bring them together.
    GameObject* b = box("B", {0.6f, 0}, {1, 1}, c.b, c.triggerB);
    Recorder* ra = recorder(a);
    Recorder* rb = recorder(b);
    step(2);
    std::string want = c.expected;
    if (want.empty()) {
        // The message is evaluated only when the check fails, and then the list has a first
        // element to show.
        EXPECT_TRUE(ra->events.empty()) << ra->events.front();
        EXPECT_TRUE(rb->events.empty()) << rb->events.front();
        return;
    }
    // Fatal checks, because front() below needs a non-empty list.
    ASSERT_FALSE(ra->events.empty());
    ASSERT_FALSE(rb->events.empty());
    EXPECT_EQ(ra->events.front(), want + "Enter B");
    EXPECT_EQ(rb->events.front(), want + "Enter A");
    // Two steps have run, so a pair that entered anew on each step would be counted twice.
    EXPECT_EQ(ra->count(want + "Enter B"), 1);
}

// A trigger hears every collider it overlaps when at least one of the two has a body; solid
// contacts need a dynamic body.
INSTANTIATE_TEST_SUITE_P(Physics, PairTable,
                         ::testing::Values(PairCase{Body::Static, false, Body::Static, false, ""},
                                           PairCase{Body::Static, true, Body::Static, false, ""},
                                           PairCase{Body::Static, true, Body::Static, true, ""},
                                           PairCase{Body::Static, false, Body::Kinematic, false, ""},
                                           PairCase{Body::Static, true, Body::Kinematic, false, "Trigger"},
                                           PairCase{Body::Static, false, Body::Kinematic, true, "Trigger"},
                                           PairCase{Body::Static, true, Body::Kinematic, true, "Trigger"},
                                           PairCase{Body::Static, false, Body::Dynamic, false, "Collision"},
                                           PairCase{Body::Static, true, Body::Dynamic, false, "Trigger"},
                                           PairCase{Body::Static, false, Body::Dynamic, true, "Trigger"},
                                           PairCase{Body::Static, true, Body::Dynamic, true, "Trigger"},
                                           PairCase{Body::Kinematic, false, Body::Kinematic, false, ""},
                                           PairCase{Body::Kinematic, true, Body::Kinematic, false, "Trigger"},
                                           PairCase{Body::Kinematic, true, Body::Kinematic, true, "Trigger"},
                                           PairCase{Body::Kinematic, false, Body::Dynamic, false,
                                                    "Collision"},
                                           PairCase{Body::Kinematic, true, Body::Dynamic, false, "Trigger"},
                                           PairCase{Body::Kinematic, false, Body::Dynamic, true, "Trigger"},
                                           PairCase{Body::Dynamic, false, Body::Dynamic, false, "Collision"},
                                           PairCase{Body::Dynamic, true, Body::Dynamic, false, "Trigger"},
                                           PairCase{Body::Dynamic, true, Body::Dynamic, true, "Trigger"}),
                         [](const ::testing::TestParamInfo<PairCase>& i) {
                             const PairCase& c = i.param;
                             // The row {Static, true, Kinematic, false} becomes
                             // staticTrigger_kinematicSolid. GoogleTest needs the names to be
                             // unique and made of letters, digits and underscores.
                             return std::string(bodyName(c.a)) + (c.triggerA ? "Trigger" : "Solid") + "_" +
                                    bodyName(c.b) + (c.triggerB ? "Trigger" : "Solid");
                         });

TEST_F(PhysicsTest, TriggerEntersStaysAndExitsAsABodyPassesThrough) {
    Physics::setGravity({0, 0});
    GameObject* zone = box("Zone", {0, 0}, {1, 1}, Body::Static, true);
    // The limit of 0.6 is half the zone plus half the mover, 0.5 + 0.1. Starting at -2.05 puts
    // every step 0.05 m or more from that limit, so rounding cannot shift the enter or the exit by
    // a step.
    GameObject* mover = box("Mover", {-2.05f, 0}, {0.2f, 0.2f}, Body::Dynamic);
    Recorder* rz = recorder(zone);
    mover->getComponent<Rigidbody>()->setVelocity({5, 0}); // 0.1 m per step
    step(40);
    // Overlap while the mover's x is within (-0.6, 0.6): after steps 15..26 of the 40 (x = -2.05 + 0.1 k).
    std::vector<std::string> want{"TriggerEnter Mover"};
    // The enter falls on step 15 (x = -0.55) and the stays on steps 16 to 26, which makes 11. At
    // step 27 x is 0.65 and the exit follows.
    for (int i = 0; i < 11; ++i)
        want.push_back("TriggerStay Mover");
    want.push_back("TriggerExit Mover");
    EXPECT_EQ(rz->events, want);
    ASSERT_EQ(rz->steps.size(), want.size());
    EXPECT_EQ(rz->steps.front(), 15);
    EXPECT_EQ(rz->steps.back(), 27);
}

TEST_F(PhysicsTest, ContactBeginsStaysAndEndsWithPointsNormalAndImpactSpeed) {
    box("Ground", {0, 0}, {10, 1});
    GameObject* crate = box("Crate", {0, 2}, {1, 1}, Body::Dynamic);
    Recorder* r = recorder(crate);
    step(60);
    ASSERT_EQ(r->changes(), std::vector<std::string>{"CollisionEnter Ground"});
    // Falling 1 m takes about 22 steps, so well over 10 of the 60 are left for stays. The bound is
    // loose so that the exact landing step does not matter.
    EXPECT_GT(r->count("CollisionStay Ground"), 10);
    const Collision& hit = r->collisions.front();
    EXPECT_EQ(hit.gameObject->name, "Ground");
    EXPECT_EQ(hit.thisCollider, crate->getComponent<BoxCollider>());
    // This is the other side's rigid body, and the ground has none.
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-4f); // away from the ground, towards the crate
    // The contact lies on the ground's top face, at 0.5.
    EXPECT_NEAR(hit.contacts[0].point.y, 0.5f, 0.05f);
    // Fell 1 m under 10 m/s²: about 4.5 m/s downwards, so the ground approaches at +4.5.
    EXPECT_NEAR(hit.relativeVelocity.y, 4.5f, 0.3f);

    crate->getComponent<Rigidbody>()->setVelocity({0, 8});
    // Launched at 8 m/s the crate is in the air for about 1.6 s, so it cannot land again within
    // these 0.6 s.
    step(30);
    EXPECT_EQ(r->changes().back(), "CollisionExit Ground");
    // An exit still delivers a collision record, but with no contact points; a handler must not
    // read the first one unchecked.
    EXPECT_TRUE(r->collisions.back().contacts.empty());
}

TEST_F(PhysicsTest, NoticesReachTheBodysObjectForAChildCollider) {
    box("Ground", {0, 0}, {10, 1});
    GameObject* hero = engine.createObject("Hero");
    hero->transform().localPosition = {0, 3, 0};
    // The body sits on the parent and the only collider on the child, 2 m to the side.
    auto* rb = hero->addComponent<Rigidbody>();
    GameObject* feet = engine.createObject("Feet");
    feet->transform().setParent(&hero->transform(), false);
    feet->transform().localPosition = {2, 0, 0};
    auto* col = feet->addComponent<BoxCollider>();
    Recorder* onHero = recorder(hero);
    Recorder* onFeet = recorder(feet);
    step(80);
    // The collider finds its body by way of the parent, since its own object has none.
    EXPECT_EQ(col->attachedRigidbody(), rb);
    EXPECT_EQ(onHero->changes(), std::vector<std::string>{"CollisionEnter Ground"});
    EXPECT_EQ(onFeet->changes(), std::vector<std::string>{"CollisionEnter Ground"});
    // Even in the parent's notice, thisCollider names the child's collider that actually touched.
    EXPECT_EQ(onHero->collisions.front().thisCollider, col);
    // The body rests on its child's collider: hero at ground top + half the child's height.
    EXPECT_NEAR(hero->transform().position().y, 1.0f, 0.02f);
    // Still 2 m to the side, so landing on the off-centre box neither turned nor shifted the pair.
    EXPECT_NEAR(feet->transform().position().x, 2.0f, 0.01f);
}

TEST_F(PhysicsTest, DisablingTheOtherColliderInsideANoticeEndsThePairAtOnce) {
    Physics::setGravity({0, 0});
    GameObject* zone = box("Zone", {0, 0}, {2, 2}, Body::Static, true);
    GameObject* visitor = box("Visitor", {0, 0}, {0.5f, 0.5f}, Body::Dynamic);
    Recorder* rz = recorder(zone);
    Recorder* rv = recorder(visitor);
    // The hook runs inside the zone's notice, so the visitor's collider is switched off while the
    // pair's notices are still being delivered.
    rz->react = [&](const std::string& kind, Collider& other) {
        if (kind == "TriggerEnter") other.setEnabled(false);
    };
    step(3);
    // Three steps ran, yet there is no stay: the exit came right after the enter, and a disabled
    // collider starts no new pair.
    EXPECT_EQ(rz->events, (std::vector<std::string>{"TriggerEnter Visitor", "TriggerExit Visitor"}));
    // The zone is older, so it heard first; the visitor's side ended before its enter was due.
    EXPECT_TRUE(rv->events.empty());

    visitor->getComponent<BoxCollider>()->setEnabled(true);
    // Without this the hook would switch the visitor off again on its next enter, and the visitor
    // would again hear nothing.
    rz->react = nullptr;
    step(1);
    EXPECT_EQ(rz->events.back(), "TriggerEnter Visitor");
    EXPECT_EQ(rv->events.back(), "TriggerEnter Zone");
}

TEST_F(PhysicsTest, ActingInsideNoticesIsSafeAndTakesEffectAfterTheStep) {
    box("Ground", {0, 0}, {20, 1});
    GameObject* crate = box("Crate", {0, 2}, {1, 1}, Body::Dynamic);
    GameObject* bouncer = box("Bouncer", {5, 2}, {1, 1}, Body::Dynamic);
    GameObject* doomed = box("Doomed", {-5, 2}, {1, 1}, Body::Dynamic);
    GameObject* hidden = box("Hidden", {-8, 2}, {1, 1}, Body::Dynamic);
    // The ground takes part in all four contacts, so its recorder sees them all, including those
    // of the crate that is destroyed.
    Recorder* rg = recorder(engine.find("Ground"));
    // Inside the notices: move a body by transform, set a velocity, destroy, deactivate.
    recorder(crate)->react = [&](const std::string& kind, Collider&) {
        // From y = 6 the crate cannot fall back to the ground in the steps that remain, which
        // keeps its enter count at 1.
        if (kind == "CollisionEnter") crate->transform().localPosition = {0, 6, 0};
    };
    recorder(bouncer)->react = [&](const std::string& kind, Collider&) {
        // Leaves the ground at 10 m/s, so the bouncer is still high above its starting height of 2
        // when the test ends.
        if (kind == "CollisionEnter") bouncer->getComponent<Rigidbody>()->setVelocity({0, 10});
    };
    recorder(doomed)->react = [&](const std::string& kind, Collider&) {
        if (kind == "CollisionEnter") Destroy(doomed);
    };
    recorder(hidden)->react = [&](const std::string& kind, Collider&) {
        if (kind == "CollisionEnter") hidden->setActive(false);
    };
    // All four fall 1 m and land after about 22 steps, which leaves about 18 for the effects of
    // the hooks to show.
    step(40);
    for (const char* name : {"Crate", "Bouncer", "Doomed", "Hidden"}) {
        // However the contact was ended, the ground must hear exactly one enter and one exit for
        // each box; a missing exit would leave it believing the box is still there.
        EXPECT_EQ(rg->count(std::string("CollisionEnter ") + name), 1) << name;
        EXPECT_EQ(rg->count(std::string("CollisionExit ") + name), 1) << name;
    }
    EXPECT_EQ(engine.find("Doomed"), nullptr);
    EXPECT_GT(bouncer->transform().position().y, 2.0f);
}

TEST_F(PhysicsTest, ExitNoticesFollowDisablingDeactivatingAndDestroying) {
    Physics::setGravity({0, 0});
    GameObject* zone = box("Zone", {0, 0}, {10, 2}, Body::Static, true);
    Recorder* rz = recorder(zone);
    // Kinematic bodies are enough here, since a trigger hears them even when it is static itself.
    GameObject* a = box("ByDisable", {-3, 0}, {0.5f, 0.5f}, Body::Kinematic);
    GameObject* b = box("ByDeactivate", {0, 0}, {0.5f, 0.5f}, Body::Kinematic);
    GameObject* c = box("ByDestroy", {3, 0}, {0.5f, 0.5f}, Body::Kinematic);
    step(2);
    ASSERT_EQ(rz->changes().size(), 3u);
    a->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(rz->events.back(), "TriggerExit ByDisable"); // at once, not at the next step
    b->setActive(false);
    EXPECT_EQ(rz->events.back(), "TriggerExit ByDeactivate");
    Destroy(c);
    // Unlike the two cases above, the exit for a destroyed object is looked for only after a step
    // has run.
    step(1);
    EXPECT_EQ(rz->events.back(), "TriggerExit ByDestroy");
    // Extra steps give a repeated exit the chance to show up before the counts are taken.
    step(3);
    EXPECT_EQ(rz->count("TriggerExit ByDisable") + rz->count("TriggerExit ByDeactivate") +
                  rz->count("TriggerExit ByDestroy"),
              3);
    // Three enters and three exits, and nothing else.
    EXPECT_EQ(rz->changes().size(), 6u);
}

} // namespace
