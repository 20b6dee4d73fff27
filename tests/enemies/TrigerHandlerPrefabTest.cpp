// The trigger prefabs as shipped: each loads without an error line, its zone carries the tag and
// the trigger the zone code keys on, and the layouts and animation names that code relies on exist.

#include "enemies/TrigerHandler.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

class TriggerPrefabs : public ::testing::Test {
protected:
    TriggerPrefabs() {
        Log::setEcho(false);
        engine = std::make_unique<Engine>(CANOPY_ASSET_DIR);
        Log::mark();
    }
    ~TriggerPrefabs() override {
        Resources::clearCache();
        engine.reset();
        Log::setEcho(true);
    }

    static GameObject* at(GameObject* root, const std::string& path) {
        if (path.empty()) return root;
        Transform* t = root->transform().find(path);
        return t ? t->gameObject() : nullptr;
    }
    static bool hasState(const Animator* a, const char* state) {
        return a && a->controller && a->controller->findState(Animator::stringToHash(state)) >= 0;
    }
    static bool hasParameter(Animator* a, const char* name) { return a && a->controller && a->hasParameter(name); }
    static std::string errors() {
        std::string out;
        for (const std::string& line : Log::linesSinceMark())
            if (line.rfind("error", 0) == 0) out += line + "\n";
        return out;
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(TriggerPrefabs, EachZoneCarriesItsTagAndATriggerWithTheHandler) {
    struct Case {
        const char *prefab, *zone, *tag;
    } cases[] = {{"Triggers/Cage", "Cage", "Cage"},
                 {"Triggers/CageMonkey", "Cage", "CageMonkey"},
                 {"Triggers/PlateGate", "TriggerDoorTrigger", "Untagged"},
                 {"Triggers/House", "", "House"},
                 {"Triggers/HouseDoor", "", "HouseDoor"},
                 {"Triggers/Bomb", "", "Bomb"},
                 {"Triggers/FinishGate", "", "FinishTrigger"},
                 {"Triggers/Finish", "", "Finish"},
                 {"Triggers/HammerPickup", "", "HammerCollect"},
                 {"Triggers/FirePickup", "", "FireCollect"},
                 {"Triggers/DieZone", "", "DieCollider"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        GameObject* root = Resources::load(c.prefab);
        ASSERT_NE(root, nullptr);
        GameObject* zone = at(root, c.zone);
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->tag, c.tag);
        EXPECT_NE(zone->getComponent<TrigerHandler>(), nullptr);
        Collider* trigger = zone->getComponent<Collider>();
        EXPECT_TRUE(trigger && trigger->isTrigger);
    }
    EXPECT_EQ(errors(), "");
}

TEST_F(TriggerPrefabs, CagesPlateAndPickUpsHaveTheLayoutsAndAnimationsTheZonesUse) {
    // Cages: the zone's own controller opens on "Free", the animal's shows "Hope", and the zone
    // sits under the root that is removed once the animal is free.
    for (const char* prefab : {"Triggers/Cage", "Triggers/CageMonkey"}) {
        SCOPED_TRACE(prefab);
        GameObject* root = Resources::load(prefab);
        ASSERT_NE(root, nullptr);
        GameObject* cage = at(root, "Cage");
        ASSERT_NE(cage, nullptr);
        EXPECT_EQ(cage->transform().parent(), &root->transform());
        EXPECT_TRUE(hasParameter(cage->getComponent<Animator>(), "Free"));
        auto* zone = cage->getComponent<TrigerHandler>();
        Animator* animal = std::string(prefab) == "Triggers/Cage" ? zone->anim.get() : zone->anim2.get();
        EXPECT_TRUE(hasParameter(animal, "Hope"));
        EXPECT_EQ(animal ? animal->gameObject()->transform().parent() : nullptr, &cage->transform());
    }

    // The plate and its gate: the gate is child 0 of the plate's parent, and its child 1 holds the
    // solid bars that its open and close states switch.
    GameObject* plateGate = Resources::load("Triggers/PlateGate");
    ASSERT_NE(plateGate, nullptr);
    GameObject* gate = plateGate->transform().getChild(0)->gameObject();
    auto* gateAnim = gate->getComponent<Animator>();
    EXPECT_TRUE(hasState(gateAnim, "TriggeredGate"));
    EXPECT_TRUE(hasState(gateAnim, "TriggeredGateOff"));
    ASSERT_GT(gate->transform().childCount(), 1);
    Collider* bars = gate->transform().getChild(1)->gameObject()->getComponent<Collider>();
    EXPECT_TRUE(bars && !bars->isTrigger);
    auto* plateAnim = at(plateGate, "TriggerDoorTrigger")->getComponent<Animator>();
    EXPECT_TRUE(hasState(plateAnim, "TriggeredGateTrigger"));
    EXPECT_TRUE(hasState(plateAnim, "TriggeredGateTriggerOff"));

    EXPECT_TRUE(hasState(Resources::load("Triggers/FirePickup")->getComponent<Animator>(), "WeaponCollectAnimFire"));
    EXPECT_TRUE(hasParameter(Resources::load("Triggers/FinishGate")->getComponent<Animator>(), "Destroy"));
    EXPECT_EQ(errors(), "");
}

} // namespace
