/*
 * Checks what happens when an object in a scene file names a prefab: the object is a copy of the
 * template with the entry's own keys laid over it. Each test passes JSON text to the fixture's
 * load(), which parses, builds and wakes it, then compares the objects and the logged errors. Part
 * of the expected values come from prefab files such as Pickups/Coin in the fixture folder, so
 * editing those files can break these tests.
 */
#include "TestTypes.h"

namespace {

using Prefabs = SceneIOTest;

TEST_F(Prefabs, CopyTakesTheFilesOverridesAndKeepsTheRest) {
    auto roots = load(R"({"objects": [
      { "name": "Level", "children": [
          { "prefab": "Pickups/Coin", "name": "Gold", "position": [4, 1], "layer": 5,
            "components": [ { "type": "Sample", "fields": { "count": 5 } },
                            { "type": "Marker", "enabled": false },
                            { "type": "Marker", "fields": { "id": 7 } },
                            { "type": "SpecialMarker", "fields": { "note": "new" } } ],
            "children": [ { "name": "Extra" } ] } ] },
      { "prefab": "Pickups/Coin" },
      { "name": "Holder", "components": [ { "type": "Sample", "fields": { "target": "/Level/Gold/Sparkle" } } ] }
    ]})");
    EXPECT_EQ(errors(), std::vector<std::string>{});
    ASSERT_EQ(roots.size(), 3u);
    GameObject* gold = child(roots[0], 0);
    EXPECT_EQ(gold->name, "Gold");
    EXPECT_EQ(gold->tag, "Pickup") << "keys the file does not give come from the prefab";
    EXPECT_EQ(gold->layer, 5);
    EXPECT_EQ(gold->transform().localPosition, glm::vec3(4, 1, 0));
    EXPECT_EQ(gold->transform().localScale, glm::vec3(0.5f));
    ASSERT_EQ(gold->transform().childCount(), 2);
    // The prefab's own child keeps index 0, and the child added by the file follows it.
    GameObject* sparkle = child(gold, 0);
    EXPECT_EQ(sparkle->name, "Sparkle");
    EXPECT_FALSE(sparkle->activeInHierarchy());
    EXPECT_EQ(child(gold, 1)->name, "Extra") << "children are appended";

    auto* s = gold->getComponent<Sample>();
    EXPECT_EQ(s->count, 5);
    EXPECT_EQ(s->label, "coin");
    EXPECT_EQ(s->target.get(), sparkle) << "references inside the prefab point into the copy";
    EXPECT_EQ(s->marker.get(), sparkle->getComponent<Marker>());
    // SpecialMarker derives from Marker, so this lookup returns it too. The prefab's component
    // comes first, then the added ones in file order.
    auto markers = gold->getComponents<Marker>();
    ASSERT_EQ(markers.size(), 3u) << "the prefab's Marker, one added Marker, one added SpecialMarker";
    EXPECT_EQ(markers[0]->id, 1);
    EXPECT_FALSE(markers[0]->enabled()) << "the first listed Marker updates the prefab's";
    EXPECT_EQ(markers[1]->id, 7);
    EXPECT_EQ(dynamic_cast<SpecialMarker*>(markers[2])->note, "new");

    // The same prefab without overrides: its reference must lead to its own child, not to the one
    // under Gold.
    GameObject* plain = roots[1];
    EXPECT_EQ(plain->name, "Coin");
    EXPECT_EQ(plain->getComponent<Sample>()->target.get(), child(plain, 0));
    EXPECT_TRUE(plain->activeInHierarchy());
    // The path uses the overriding name Gold and a child that only the prefab supplies, so it can
    // resolve only once the copy is made and renamed.
    EXPECT_EQ(roots[2]->getComponent<Sample>()->target.get(), sparkle) << "paths reach into prefab copies";

    // Fetched after both copies were changed and woken, so a write that leaked through to the
    // shared template would show up as count 5 or extra Markers.
    GameObject* tmpl = Resources::load("Pickups/Coin");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_FALSE(tmpl->activeInHierarchy());
    EXPECT_EQ(tmpl->getComponent<Sample>()->count, 1) << "the template is untouched";
    EXPECT_EQ(tmpl->getComponents<Marker>().size(), 1u);
    EXPECT_EQ(tmpl->getComponent<Sample>()->target.get(), child(tmpl, 0));
}

TEST_F(Prefabs, AnInactivePrefabSwitchedOnWakesOnlyWithTheRest) {
    auto roots = load(R"({"objects": [
      { "prefab": "Pickups/Hidden", "active": true, "components": [ { "type": "AwakeProbe", "fields": { "target": "/Later" } } ] },
      { "name": "Later" }
    ]})");
    EXPECT_EQ(errors(), std::vector<std::string>{});
    ASSERT_EQ(roots.size(), 2u);
    // The target is a later root. Waking the copy as soon as "active" is applied would run awake()
    // with the reference still empty, or run it twice.
    auto* p = roots[0]->getComponent<AwakeProbe>();
    EXPECT_TRUE(roots[0]->activeInHierarchy());
    EXPECT_EQ(p->awakes, 1);
    EXPECT_TRUE(p->targetSetAtAwake);
}

TEST_F(Prefabs, APrefabThatIncludesItselfIsCut) {
    auto roots = load(R"({"objects": [ { "prefab": "Loops/Self" }, { "name": "Fine" } ]})");
    // The location is inside the prefab's own file, not in the scene text. Only the nested object
    // is dropped: the outer copy and the root after it are still built.
    EXPECT_EQ(errors(), std::vector<std::string>{"Resources/Loops/Self.json: /objects/0/children/0/prefab: "
                                                 "prefab \"Loops/Self\" includes itself; object skipped"});
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name, "Self");
    EXPECT_EQ(roots[1]->name, "Fine");
}

} // namespace
