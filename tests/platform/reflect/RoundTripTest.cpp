/*
 * Checks that writing objects and reading them back loses nothing that the format keeps, and pins
 * down the exact look of the written text. The scene is loaded from JSON, written, cleared,
 * rebuilt from the written text and written again; the two written texts must match. Other tests
 * cover references to objects that are not being written, and the same trip through a file on
 * disk.
 */
#include "TestTypes.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

using RoundTrip = SceneIOTest;

const char* richScene = R"({"objects": [
  { "name": "Hero", "tag": "Player", "layer": 8, "position": [1.25, 2, 0.1], "rotation": 270, "scale": [2, 3],
    "components": [
      { "type": "Sample", "fields": {
          "flag": true, "count": -12, "big": 9000000000, "speed": 0.1, "precise": 0.3333333333333333,
          "label": "h\u00e9 \"quoted\"", "mood": "Sleepy", "dir": [1, -1], "offset": [1, 2, 3], "rect": [1, 2, 3, 4],
          "turn": [10, 20, 30], "tint": "#ff800040", "target": "/Hero/Arm", "marker": "/Twin:SpecialMarker",
          "sprite": "sprites/hero.svg", "scores": [3, 1, 2], "targets": ["/[1]", null, "//Arm/[1]"],
          "home": { "at": [4, 5], "wait": 1.5, "look": "/Hero" },
          "route": [ { "at": [1, 0] }, { "wait": 2, "look": "/Twin" } ], "doubled": 10 } },
      { "type": "Marker", "enabled": false, "fields": { "id": 3 } }
    ],
    "children": [
      { "name": "Arm", "active": false, "position": [0.5, 0], "rotation": [0, 30, 0],
        "children": [ { "name": "Same" }, { "name": "Same" }, { "name": "a/b:c" } ] }
    ] },
  { "name": "Twin", "components": [ { "type": "Marker" }, { "type": "SpecialMarker", "fields": { "note": "x" } },
                                    { "type": "Sample", "fields": { "tint": [0.3, 0.2, 0.1, 0.5], "targets": ["/Hero/Arm/[2]"] } } ] },
  { "name": "Twin" },
  { "prefab": "Pickups/Coin", "position": [7, 0] }
]})";

TEST_F(RoundTrip, ReadWriteReadWriteGivesTheSameText) {
    load(richScene);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    std::string first = writeActive();
    // Clearing leaves only the reread objects for the second write, and the new mark limits
    // errors() to the second load.
    clearScene();
    Log::mark();
    auto roots = load(first, "written.json");
    EXPECT_EQ(errors(), std::vector<std::string>{}) << first;
    std::string second = writeActive();
    // Written text is compared with written text, not with richScene, whose layout and spelling of
    // paths are free to differ.
    EXPECT_EQ(first, second);

    // What came back is what went out.
    ASSERT_EQ(roots.size(), 4u);
    GameObject* hero = roots[0];
    GameObject* arm = child(hero, 0);
    auto* s = hero->getComponent<Sample>();
    // 0.1 has no exact binary form, so the text must carry enough digits to give back the same
    // float; the next check asks the same of a double.
    EXPECT_EQ(s->speed, 0.1f);
    EXPECT_EQ(s->precise, 0.3333333333333333);
    EXPECT_EQ(s->label, "h\u00e9 \"quoted\"");
    EXPECT_EQ(s->big, 9000000000LL);
    EXPECT_EQ(s->target.get(), arm);
    // Twin has a plain Marker first, so a written path without the component type would come back
    // as the wrong one.
    EXPECT_EQ(s->marker.get(), roots[1]->getComponent<SpecialMarker>());
    // By name alone this would come back as the first Same, at index 0. The written path has to
    // tell the two apart.
    EXPECT_EQ(s->targets[2].get(), child(arm, 1));
    // The name "a/b:c" would be split if it were used in a path as it stands.
    EXPECT_EQ(roots[1]->getComponent<Sample>()->targets[0].get(), child(arm, 2));
    EXPECT_EQ(s->route[1].look.get(), roots[1]);
    // The first load set hidden to 5 through "doubled". Since neither is in the written text, the
    // reread object has the default 0.
    EXPECT_EQ(s->hidden, 0) << "properties are not written";
    EXPECT_FALSE(hero->getComponent<Marker>()->enabled());
    EXPECT_FALSE(arm->activeSelf());
    EXPECT_NEAR(hero->transform().localAngleZ(), 270, 1e-3);
    EXPECT_EQ(hero->transform().localScale, glm::vec3(2, 3, 1));
    EXPECT_EQ(roots[3]->getComponent<Sample>()->target.get(), child(roots[3], 0));
}

TEST_F(RoundTrip, WrittenFormIsSmallAndReadable) {
    load(R"({"objects": [
      { "name": "Root", "children": [ { "name": "Kid", "position": [1, 2] } ],
        "components": [ { "type": "Marker", "fields": { "id": 2 } },
                        { "type": "AwakeProbe", "fields": { "target": "/Root/Kid" } } ] }
    ]})");
    // The whole text is compared, including the final newline. Components come before children
    // although the input has them the other way round, values left at their defaults are omitted,
    // and a position with z at 0 takes two numbers.
    EXPECT_EQ(writeActive(), R"({
  "objects": [
    {
      "name": "Root",
      "components": [
        { "type": "Marker", "fields": { "id": 2 } },
        { "type": "AwakeProbe", "fields": { "target": "/Root/Kid" } }
      ],
      "children": [
        { "name": "Kid", "position": [1, 2] }
      ]
    }
  ]
}
)");
}

TEST_F(RoundTrip, ReferencesLeavingTheWrittenObjectsBecomeNull) {
    auto roots = load(R"({"objects": [
      { "name": "Inside", "components": [ { "type": "Sample", "fields": { "target": "/Outside", "targets": ["/Inside", "/Outside"] } } ] },
      { "name": "Outside" }
    ]})");
    ASSERT_EQ(roots.size(), 2u);
    Log::mark();
    // Only the first root is handed over, so the path to Outside would lead nowhere in the result.
    // The reference to Inside itself is kept, and the null holds its place in the list.
    std::string text = SceneIO::write({roots[0]});
    EXPECT_NE(text.find(R"("target": null)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("targets": ["/Inside", null])"), std::string::npos) << text;
    // The loss is logged as info, not as an error, and the message names the field, with the index
    // for a list element.
    EXPECT_TRUE(Log::containsSinceMark("info: scene writer: Inside.Sample.target refers to \"Outside\" "
                                       "outside the written objects; written as null"));
    EXPECT_TRUE(Log::containsSinceMark("info: scene writer: Inside.Sample.targets[1] refers to \"Outside\""));
}

TEST_F(RoundTrip, WriteFileThenParseFile) {
    auto roots = load(richScene);
    // The process id keeps test processes running at the same time from sharing a file.
    std::string path = testing::TempDir() + "/sceneio-roundtrip-" + std::to_string(getpid()) + ".json";
    // A vector of plain pointers does not convert to a vector of const pointers, so it is copied
    // element by element.
    std::vector<const GameObject*> out(roots.begin(), roots.end());
    std::string text = SceneIO::write(out);
    ASSERT_TRUE(SceneIO::writeFile(path, out));
    // Binary mode avoids newline translation, so the file is compared byte for byte with what
    // write() returned.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    std::string error;
    auto parsed = SceneIO::parseFile(path, error);
    ASSERT_TRUE(parsed) << error;
    clearScene();
    auto again = SceneIO::build(*parsed, engine.activeScene());
    EXPECT_EQ(SceneIO::write(std::vector<const GameObject*>(again.begin(), again.end())), text);
    std::remove(path.c_str());
}

} // namespace
