/*
 * Checks how a template subtree is copied into the live scene, and how transforms behave when they
 * change parent. The Cloning tests share one template, built in the engine's template store, whose
 * Probe components refer to objects inside and outside the subtree. Each test instantiates all or
 * part of it, then follows the copy's references, placement or logged calls. The Transforms test
 * needs no template and works on plain scene objects.
 */
#include "Probe.h"

#include <gtest/gtest.h>

#include "platform/core/Scene.h"

namespace {

struct Cloning : ::testing::Test, EngineFixture {
    // template: Root(Probe) -> [Arm(Probe), Leg]; references inside and one outside
    GameObject* outside = nullptr;
    GameObject* makeTemplate() {
        // Created without a store, unlike the three below, so it is not part of what gets cloned.
        outside = engine.createObject("Outside");
        GameObject* root = engine.createObject("Root", &engine.templateStore());
        GameObject* arm = engine.createObject("Arm", &engine.templateStore());
        GameObject* leg = engine.createObject("Leg", &engine.templateStore());
        arm->transform().setParent(&root->transform());
        leg->transform().setParent(&root->transform());
        // Switched off by its own flag, so a test can see that the copy keeps that flag while the
        // copied root is active.
        leg->setActive(false);
        arm->transform().localPosition = {1, 2, 0};
        Probe* rp = probe(root, "root");
        Probe* ap = probe(arm, "arm");
        rp->target = arm;
        rp->peer = ap;
        // One reference to a descendant, one out of the subtree and one back to the root: the
        // first and last must be redirected to the copy, and the middle one kept.
        rp->targets = {Ref<GameObject>(leg), Ref<GameObject>(outside), Ref<GameObject>(root)};
        ap->target = outside;
        ap->counter = 7;
        return root;
    }
};

TEST_F(Cloning, ReferencesInsideTheSubtreePointIntoTheCopy) {
    GameObject* tmpl = makeTemplate();
    EXPECT_FALSE(tmpl->activeInHierarchy());
    EXPECT_TRUE(callLog().empty()) << "templates are never woken";

    // The position given is the copied root's. The arm keeps its local (1, 2, 0), so it ends up at
    // (6, 2, 0). glm::quat takes w first, which makes this the identity rotation.
    GameObject* copy = engine.instantiate(tmpl, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->transform().position(), glm::vec3(5, 0, 0));
    Transform& t = copy->transform();
    ASSERT_EQ(t.childCount(), 2);
    GameObject* arm = t.getChild(0)->gameObject();
    GameObject* leg = t.getChild(1)->gameObject();
    EXPECT_EQ(arm->name, "Arm");
    EXPECT_EQ(arm->transform().position(), glm::vec3(6, 2, 0));
    EXPECT_FALSE(leg->activeSelf());

    auto* rp = copy->getComponent<Probe>();
    auto* ap = arm->getComponent<Probe>();
    EXPECT_EQ(rp->target.get(), arm);
    EXPECT_EQ(rp->peer.get(), ap);
    ASSERT_EQ(rp->targets.size(), 3u);
    EXPECT_EQ(rp->targets[0].get(), leg);
    EXPECT_EQ(rp->targets[1].get(), outside);
    EXPECT_EQ(rp->targets[2].get(), copy);
    EXPECT_EQ(ap->target.get(), outside);
    EXPECT_EQ(ap->counter, 7);
    EXPECT_EQ(rp->label, "root");
    // The root is both awakened and enabled before the arm is awakened. The leg has no Probe and
    // logs nothing.
    EXPECT_EQ(callLog(), (std::vector<std::string>{"root.awake", "root.onEnable", "arm.awake", "arm.onEnable"}));
}

TEST_F(Cloning, ReferencesIntoADestroyedCloneReadNone) {
    GameObject* tmpl = makeTemplate();
    GameObject* copy = engine.instantiate(tmpl);
    auto* rp = copy->getComponent<Probe>();
    Probe* holder = probe(engine.createObject("Holder"), "holder");
    holder->target = rp->target;  // the clone's arm
    engine.destroy(copy);
    // The reference is checked after a frame has run, so this does not show that it reads none
    // directly after destroy().
    frame();
    EXPECT_FALSE(holder->target);
    EXPECT_TRUE(tmpl->getComponent<Probe>()->target) << "the template is untouched";
}

TEST_F(Cloning, UnderAParentTheCopyKeepsItsLocalPlacement) {
    GameObject* tmpl = makeTemplate();
    GameObject* parent = engine.createObject("Parent");
    parent->transform().localPosition = {10, 0, 0};
    // Clones only the arm, without its template parent. Its local (1, 2, 0) is kept under the
    // parent at (10, 0, 0), giving (11, 2, 0).
    GameObject* copy = engine.instantiate(tmpl->transform().getChild(0)->gameObject(), &parent->transform());
    EXPECT_EQ(copy->transform().parent(), &parent->transform());
    EXPECT_EQ(copy->transform().position(), glm::vec3(11, 2, 0));
    EXPECT_EQ(copy->scene(), &engine.activeScene());
}

TEST(Transforms, ReparentKeepsWorldPlacementOrLocalValues) {
    EngineFixture f;
    GameObject* a = f.engine.createObject("A");
    GameObject* b = f.engine.createObject("B");
    a->transform().localPosition = {2, 0, 0};
    a->transform().localScale = {2, 2, 1};
    a->transform().setLocalAngleZ(90);
    b->transform().localPosition = {3, 1, 0};

    // Passing true keeps the world placement, so the local values must change: B's offset of (1,
    // 1) from A, turned back 90 degrees and halved, is (0.5, -0.5), and its local scale becomes
    // 0.5.
    b->transform().setParent(&a->transform(), true);
    glm::vec3 p = b->transform().position();
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    EXPECT_NEAR(b->transform().lossyScale().x, 1, 1e-5);

    GameObject* c = f.engine.createObject("C");
    c->transform().localPosition = {1, 0, 0};
    c->transform().setParent(&a->transform(), false);
    p = c->transform().position();
    EXPECT_NEAR(p.x, 2, 1e-5);  // (1,0) scaled by 2 and turned 90 degrees is (0,2), plus (2,0)
    EXPECT_NEAR(p.y, 2, 1e-5);

    // B was attached first, so C comes in at index 1. Moving C to the front shifts B, which must
    // still be found by name.
    EXPECT_EQ(c->transform().siblingIndex(), 1);
    c->transform().setAsFirstSibling();
    EXPECT_EQ(a->transform().getChild(0), &c->transform());
    EXPECT_EQ(a->transform().find("B"), &b->transform());
}

}  // namespace
