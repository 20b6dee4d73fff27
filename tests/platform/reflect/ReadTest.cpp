/*
 * Checks how scene JSON turns into objects, components and field values, and in what order
 * building, linking and waking happen. Most checks go through the fixture's load(), while the last
 * test calls the parse, build and wake steps one by one to look at the state between them. The
 * component types come from TestTypes.h, where Sample has a field for each kind of value, and
 * AwakeProbe records whether its reference was set when awake() ran.
 */
#include "TestTypes.h"

#include <glm/gtc/epsilon.hpp>

namespace {

using Read = SceneIOTest;

// References here point forwards as well as back: Hero's component names its child Arm and the
// root at index 1, both listed after it. The second Sample gives the alternative spellings for an
// enum, a colour and an integer.
const char* everyKind = R"({
  "objects": [
    { "name": "Hero", "tag": "Player", "layer": 8, "position": [1, 2], "rotation": 90, "scale": 2,
      "components": [
        { "type": "Sample", "fields": {
            "flag": true, "count": -12, "big": 9000000000, "speed": 2.5, "precise": 0.125,
            "label": "hi", "mood": "Sleepy", "dir": [1, -1], "offset": [1, 2], "rect": [1, 2, 3, 4],
            "turn": [0, 0, 45], "tint": "#ff800040", "target": "/Hero/Arm", "marker": "//Arm",
            "sprite": "sprites/hero.svg", "scores": [3, 1, 2], "targets": ["/[1]", null, "/Hero/[0]"],
            "home": { "at": [4, 5], "wait": 1.5, "look": "/Hero" },
            "route": [ { "at": [1, 0] }, { "wait": 2, "look": "//Arm" } ],
            "doubled": 10 } },
        { "type": "Marker", "enabled": false, "fields": { "id": 3 } }
      ],
      "children": [
        { "name": "Arm", "active": false, "position": [0.5, 0, 1], "rotation": [0, 30, 0], "scale": [1, 2],
          "components": [ { "type": "Marker" } ] }
      ] },
    { "name": "Second", "components": [ { "type": "Sample", "fields": { "mood": 1, "tint": [0.5, 0.25, 1], "count": 4.0 } } ] },
    { }
  ]
})";

// Compares rotations, not components: q and -q turn the same way, so the sign of the dot product
// is dropped. For unit quaternions the dot is the cosine of half the angle between them, so the
// limit lets through a difference of about 0.16 degrees.
bool near(glm::quat a, glm::quat b) {
    return std::abs(glm::dot(a, b)) > 1 - 1e-6f;
}

TEST_F(Read, EveryValueKindAndObjectKey) {
    auto roots = load(everyKind);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    ASSERT_EQ(roots.size(), 3u);
    GameObject* hero = roots[0];
    GameObject* arm = child(hero, 0);
    EXPECT_EQ(hero->name, "Hero");
    EXPECT_EQ(hero->tag, "Player");
    EXPECT_EQ(hero->layer, 8);
    EXPECT_TRUE(hero->activeInHierarchy());
    EXPECT_EQ(hero->transform().localPosition, glm::vec3(1, 2, 0));
    EXPECT_NEAR(hero->transform().localAngleZ(), 90, 1e-4);
    // A single number scales all three axes, unlike the two-number form on Arm, which leaves z
    // alone.
    EXPECT_EQ(hero->transform().localScale, glm::vec3(2));
    EXPECT_EQ(arm->name, "Arm");
    EXPECT_FALSE(arm->activeSelf());
    EXPECT_EQ(arm->transform().localPosition, glm::vec3(0.5f, 0, 1));
    EXPECT_TRUE(near(arm->transform().localRotation, glm::quat(glm::radians(glm::vec3(0, 30, 0)))));
    EXPECT_EQ(arm->transform().localScale, glm::vec3(1, 2, 1)) << "[x, y] scale keeps z at 1";
    EXPECT_EQ(roots[2]->name, "GameObject") << "every key is optional";

    auto* s = hero->getComponent<Sample>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->count, -12);
    // The value does not fit in 32 bits, so a reader that went through int would fail here.
    EXPECT_EQ(s->big, 9000000000LL);
    EXPECT_EQ(s->speed, 2.5f);
    EXPECT_EQ(s->precise, 0.125);
    EXPECT_EQ(s->label, "hi");
    EXPECT_EQ(s->mood, Mood::Sleepy);
    EXPECT_EQ(s->dir, glm::vec2(1, -1));
    EXPECT_EQ(s->offset, glm::vec3(1, 2, 0));
    EXPECT_EQ(s->rect, glm::vec4(1, 2, 3, 4));
    // Three numbers are angles in degrees about x, y and z, so [0, 0, 45] equals a 45 degree turn
    // about z.
    EXPECT_TRUE(near(s->turn, glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1))));
    // The last two of the eight hex digits are alpha: 0x40 is 64, and 64 / 255 is about 0.25.
    EXPECT_EQ(s->tint, Color::fromHex(0xff8000, 0x40 / 255.0f));
    EXPECT_EQ(s->target.get(), arm);
    // The path names an object, but the field holds a Marker, so the reference ends at the
    // component found on that object.
    EXPECT_EQ(s->marker.get(), arm->getComponent<Marker>());
    ASSERT_TRUE(s->sprite);
    EXPECT_EQ(s->sprite->path, "sprites/hero.svg");
    EXPECT_EQ(s->scores, (std::vector<int>{3, 1, 2}));
    ASSERT_EQ(s->targets.size(), 3u);
    // "/[1]" counts roots from zero and gives Second; "/Hero/[0]" goes on to count children and
    // gives Arm. The null between them keeps its place in the list as an empty reference.
    EXPECT_EQ(s->targets[0].get(), roots[1]);
    EXPECT_FALSE(s->targets[1]);
    EXPECT_EQ(s->targets[2].get(), arm);
    EXPECT_EQ(s->home.at, glm::vec2(4, 5));
    EXPECT_EQ(s->home.wait, 1.5f);
    EXPECT_EQ(s->home.look.get(), hero);
    ASSERT_EQ(s->route.size(), 2u);
    EXPECT_EQ(s->route[0].at, glm::vec2(1, 0));
    EXPECT_EQ(s->route[0].wait, 0) << "a struct member not given keeps its default";
    EXPECT_EQ(s->route[1].wait, 2);
    EXPECT_EQ(s->route[1].look.get(), arm);
    // The file gives "doubled" as 10, and the setter stores half of it.
    EXPECT_EQ(s->hidden, 5) << "a property goes through its setter";

    auto markers = hero->getComponents<Marker>();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->id, 3);
    EXPECT_FALSE(markers[0]->enabled());
    EXPECT_FALSE(markers[0]->isActiveAndEnabled());

    auto* s2 = roots[1]->getComponent<Sample>();
    // An enum may be given by number as well as by name; 1 is Angry.
    EXPECT_EQ(s2->mood, Mood::Angry);
    // Three numbers leave alpha at 1.
    EXPECT_EQ(s2->tint, (Color{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(s2->count, 4) << "a float without a fraction is an integer";
}

TEST_F(Read, ReferencesByPathIndexNameAndComponentType) {
    auto roots = load(R"({"objects": [
      { "name": "A", "children": [ { "name": "B", "children": [ { "name": "C" }, { "name": "D" }, { "name": "C" } ] } ] },
      { "name": "Holder", "components": [
          { "type": "Sample", "fields": {
              "targets": ["/A/B/[2]", "/A/B/C", "//B/[1]", "//D", "/[0]/[0]", "/[1]"],
              "marker": "/Tagged:SpecialMarker" } },
          { "type": "Sample", "fields": { "marker": "/Tagged" } } ] },
      { "name": "Tagged", "components": [ { "type": "Marker", "fields": { "id": 1 } },
                                          { "type": "SpecialMarker", "fields": { "id": 2 } } ] },
      { "name": "D" }
    ]})");
    EXPECT_EQ(errors(), std::vector<std::string>{});
    ASSERT_EQ(roots.size(), 4u);
    GameObject* b = child(roots[0], 0);
    auto samples = roots[1]->getComponents<Sample>();
    ASSERT_EQ(samples.size(), 2u);
    std::vector<GameObject*> got;
    for (auto& r : samples[0]->targets)
        got.push_back(r.get());
    // In order: index 2 under B is the second C; the name C takes the first one, index 0;
    // "//B/[1]" finds B at any depth and takes its second child, D; "//D" gives that same D;
    // "/[0]/[0]" is the first child of the first root, B; "/[1]" is Holder itself.
    EXPECT_EQ(got,
              (std::vector<GameObject*>{child(b, 2), child(b, 0), child(b, 1), child(b, 1), b, roots[1]}))
        << "names take the first match; //D finds the nested D before the root D (depth-first)";
    auto markers = roots[2]->getComponents<Marker>();
    EXPECT_EQ(samples[0]->marker.get(), markers[1]) << ":Type picks that type";
    // Tagged lists Marker before SpecialMarker and both fit the field, so component order decides.
    EXPECT_EQ(samples[1]->marker.get(), markers[0]) << "no type: the first component the field accepts";
}

TEST_F(Read, ReferencesAreInPlaceBeforeAnyAwake) {
    // The two roots refer to each other, so no order of building and waking them one at a time
    // could satisfy both. All objects must exist and be linked before the first awake().
    auto roots = load(R"({"objects": [
      { "name": "First", "components": [ { "type": "AwakeProbe", "fields": { "target": "/Last" } } ] },
      { "name": "Last", "components": [ { "type": "AwakeProbe", "fields": { "target": "/First" } } ] }
    ]})");
    ASSERT_EQ(roots.size(), 2u);
    for (GameObject* r : roots) {
        auto* p = r->getComponent<AwakeProbe>();
        EXPECT_EQ(p->awakes, 1);
        EXPECT_TRUE(p->targetSetAtAwake) << r->name;
    }
}

TEST_F(Read, BuildDoesNotWakeAndAddsRootsInFileOrder) {
    std::string error;
    auto parsed = SceneIO::parseText(
        R"({"objects": [ {"name": "X", "components": [{"type": "AwakeProbe"}]}, {"name": "Y"} ]})", "t.json",
        error);
    ASSERT_TRUE(parsed) << error;
    // A root already in the scene shows that build() appends and does not replace.
    GameObject* before = engine.createObject("Before");
    auto roots = SceneIO::build(*parsed, engine.activeScene());
    ASSERT_EQ(roots.size(), 2u);
    // build() leaves its objects inactive and not yet woken. The caller must pass each root to
    // awakeAndEnable(), as load() does.
    EXPECT_EQ(roots[0]->getComponent<AwakeProbe>()->awakes, 0);
    EXPECT_FALSE(roots[0]->activeInHierarchy());
    EXPECT_EQ(engine.activeScene().roots(), (std::vector<GameObject*>{before, roots[0], roots[1]}));
    EXPECT_EQ(roots[0]->scene(), &engine.activeScene());
    for (GameObject* r : roots)
        engine.awakeAndEnable(r);
    EXPECT_EQ(roots[0]->getComponent<AwakeProbe>()->awakes, 1);
    EXPECT_EQ(engine.find("Y"), roots[1]);
}

} // namespace
