#include "Probe.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace {

using Calls = std::vector<std::string>;

Calls only(const std::string& what) {
    Calls out;
    for (auto& c : callLog())
        if (c.find(what) != std::string::npos) out.push_back(c);
    return out;
}

struct Lifecycle : ::testing::Test, EngineFixture {};

TEST_F(Lifecycle, AwakeAndEnableAtCreationStartBeforeFirstUpdate) {
    GameObject* g = engine.createObject("A");
    probe(g, "a");
    EXPECT_EQ(callLog(), (Calls{"a.awake", "a.onEnable"}));
    frame();
    EXPECT_EQ(callLog(), (Calls{"a.awake", "a.onEnable", "a.start", "a.update", "a.lateUpdate"}));
    frame();
    EXPECT_EQ(only("start").size(), 1u);
}

TEST_F(Lifecycle, ComponentEnabledDuringUpdateStartsNextFrameBeforeItsUpdate) {
    struct Enabler : Component {
        Component* other = nullptr;
        void update() override { other->setEnabled(true); }
    };
    GameObject* g = engine.createObject("A");
    Probe* late = probe(g, "late");
    late->setEnabled(false);
    g->addComponent<Enabler>()->other = late;
    callLog().clear();
    frame();
    EXPECT_EQ(callLog(), (Calls{"late.onEnable"}));
    frame();
    EXPECT_EQ(callLog(), (Calls{"late.onEnable", "late.start", "late.update", "late.lateUpdate"}));
}

TEST_F(Lifecycle, SetActiveCascadesThroughChildrenAndRemembersOwnFlags) {
    GameObject* parent = engine.createObject("P");
    GameObject* child = engine.createObject("C");
    GameObject* grandchild = engine.createObject("G");
    child->transform().setParent(&parent->transform());
    grandchild->transform().setParent(&child->transform());
    probe(parent, "p");
    probe(child, "c");
    probe(grandchild, "g");
    callLog().clear();

    parent->setActive(false);
    EXPECT_EQ(callLog(), (Calls{"p.onDisable", "c.onDisable", "g.onDisable"}));
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    child->setActive(false);  // its own flag, while the parent is off: no callbacks
    callLog().clear();
    parent->setActive(true);
    EXPECT_EQ(callLog(), (Calls{"p.onEnable"}));
    EXPECT_FALSE(grandchild->activeInHierarchy());
    child->setActive(true);
    EXPECT_EQ(callLog(), (Calls{"p.onEnable", "c.onEnable", "g.onEnable"}));
}

TEST_F(Lifecycle, AwakeWaitsUntilTheObjectIsFirstActive) {
    GameObject* g = engine.createObject("A");
    g->setActive(false);
    probe(g, "a");
    EXPECT_TRUE(callLog().empty());
    g->setActive(true);
    EXPECT_EQ(callLog(), (Calls{"a.awake", "a.onEnable"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrameWithChildren) {
    struct Killer : Component {
        GameObject* victim = nullptr;
        bool stillThere = false;
        void update() override {
            Destroy(victim);
            stillThere = victim->activeInHierarchy();
        }
    };
    GameObject* victim = engine.createObject("V");
    GameObject* child = engine.createObject("VC");
    child->transform().setParent(&victim->transform());
    probe(victim, "v");
    probe(child, "vc");
    Ref<GameObject> victimRef(victim), childRef(child);
    Killer* killer = engine.createObject("K")->addComponent<Killer>();
    killer->victim = victim;
    callLog().clear();

    frame();
    EXPECT_TRUE(killer->stillThere);
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(childRef);
    Calls ends = only("onD");
    EXPECT_EQ(ends, (Calls{"v.onDisable", "vc.onDisable", "v.onDestroy", "vc.onDestroy"}));
}

TEST_F(Lifecycle, DestroyingOthersDuringUpdateIsSafeAndTheyStillUpdateThisFrame) {
    // Every probe destroys the next one's object from its update: iteration must survive it.
    std::vector<GameObject*> objects;
    for (int i = 0; i < 5; ++i) objects.push_back(engine.createObject("O" + std::to_string(i)));
    struct Chain : Component {
        Ref<GameObject> next;
        int* updates = nullptr;
        void update() override {
            ++*updates;
            if (next) Destroy(next.get());
        }
    };
    int updates = 0;
    for (int i = 0; i < 5; ++i) {
        auto* c = objects[static_cast<size_t>(i)]->addComponent<Chain>();
        c->next = i + 1 < 5 ? objects[static_cast<size_t>(i) + 1] : nullptr;
        c->updates = &updates;
    }
    frame();
    EXPECT_EQ(updates, 5);
    EXPECT_EQ(engine.activeScene().objectCount(), 1u);
    frame();
    EXPECT_EQ(updates, 6);
}

TEST_F(Lifecycle, DelayedDestroyUsesScaledTime) {
    GameObject* g = engine.createObject("A");
    Ref<GameObject> ref(g);
    engine.destroy(g, 0.5f);
    frames(20);  // 0.33 s
    EXPECT_TRUE(ref);
    engine.setTimeScale(0);
    frames(60);
    EXPECT_TRUE(ref);
    engine.setTimeScale(1);
    frames(12);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyedComponentLeavesItsObject) {
    GameObject* g = engine.createObject("A");
    Probe* p = probe(g, "a");
    Ref<Probe> ref(p);
    engine.destroy(p);
    frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(g->getComponent<Probe>(), nullptr);
    EXPECT_TRUE(engine.componentsOfType(typeid(Probe)).empty());
    EXPECT_EQ(only("onDestroy"), (Calls{"a.onDestroy"}));
}

TEST_F(Lifecycle, HandlesReadNoneAfterDestroyEvenWhenSlotsAreReused) {
    GameObject* g = engine.createObject("A");
    Ref<GameObject> old(g);
    engine.destroyImmediate(g);
    EXPECT_FALSE(old);
    GameObject* fresh = engine.createObject("B");  // likely takes the freed slot
    EXPECT_FALSE(old);
    EXPECT_FALSE(old == Ref<GameObject>(fresh));
    EXPECT_TRUE(Ref<GameObject>(fresh));
}

TEST_F(Lifecycle, FindSearchesActiveObjectsOfActiveAndPersistentScenes) {
    GameObject* a = engine.createObject("Player");
    a->tag = "Hero";
    GameObject* kept = engine.createObject("SdkManeger");
    engine.dontDestroyOnLoad(kept);
    GameObject* hidden = engine.createObject("Hidden");
    hidden->setActive(false);
    probe(a, "a");

    EXPECT_EQ(engine.find("Player"), a);
    EXPECT_EQ(engine.find("SdkManeger"), kept);
    EXPECT_EQ(engine.find("Hidden"), nullptr);
    EXPECT_EQ(engine.findWithTag("Hero"), a);
    EXPECT_EQ(engine.findObjectOfType<Probe>()->gameObject(), a);

    engine.replaceActiveScene(std::make_unique<Scene>("Next", 1));
    EXPECT_EQ(engine.find("Player"), nullptr);
    EXPECT_EQ(engine.find("SdkManeger"), kept);
    EXPECT_EQ(engine.findObjectOfType<Probe>(), nullptr);
}

TEST_F(Lifecycle, SceneSwitchDestroysOldObjectsWithCallbacks) {
    GameObject* g = engine.createObject("A");
    probe(g, "a");
    Ref<GameObject> ref(g);
    engine.replaceActiveScene(std::make_unique<Scene>("Next", 1));
    EXPECT_FALSE(ref);
    EXPECT_EQ(only("onDestroy"), (Calls{"a.onDestroy"}));
}

}  // namespace
