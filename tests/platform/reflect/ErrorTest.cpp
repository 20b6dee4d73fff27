/*
 * Feeds damaged scene text to the loader and checks both what it reports and what it still builds.
 * The table test puts one broken entry before an intact object, then compares the logged lines and
 * looks at the resulting objects. Failures of a whole file are tested on SceneIO directly, which
 * returns null and an error string. The last test damages a good file in many ways and asks only
 * that loading returns, then checks the limit on nesting exactly. Log::mark() comes before each
 * load whose errors() are compared, since the log is shared by all loads.
 */
#include "TestTypes.h"
#include "platform/net/Json.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <random>

namespace {

using Errors = SceneIOTest;
using Roots = std::vector<GameObject*>;

// Opens all the objects first and closes them afterwards, so that each level sits in the children
// of the one before. nested(1) gives {"name": "L0", "children": [{"name": "L1"}]}, so there are
// levels + 1 objects in one chain.
std::string nested(int levels) {
    std::string s = R"({"name": "L0")";
    for (int i = 1; i <= levels; ++i)
        s += cat(R"(, "children": [{"name": "L)", i, "\"");
    for (int i = 1; i <= levels; ++i)
        s += "}]";
    return s + "}";
}

// Builds an array of n zeros. The count of 1 beside it lets a check see that a refused array does
// not take its neighbours with it.
std::string manyScores(size_t n) {
    std::string s = R"({"name": "E", "components": [{"type": "Sample", "fields": {"count": 1, "scores": [)";
    for (size_t i = 0; i < n; ++i)
        s += i ? ",0" : "0";
    return s + "]}}]}";
}

// The entry is pasted into the file as raw text, so it must be one complete JSON value; a syntax
// error in it would make the loader refuse the whole file, the intact object included. Cases
// without a check are judged by their errors and by the state of the intact object.
struct BrokenCase {
    const char* what;
    std::string entry;               // the first object of the file; an intact one follows it
    std::vector<std::string> errors; // exactly these lines, in order
    std::function<void(const std::vector<GameObject*>&)> check = nullptr;
};

// Asks for two roots because index 0 is the broken entry only when that entry was loaded. If it
// was skipped, the intact object moves to index 0, and the result here is null.
Sample* sampleOf(const std::vector<GameObject*>& roots) {
    return roots.size() == 2 ? roots[0]->getComponent<Sample>() : nullptr;
}

// Each file is { "objects": [ <entry>, <After> ] }; After must always load whole.
TEST_F(Errors, TableOfBrokenFilesGivesOneLineEachAndLoadsTheRest) {
    // The place of a value is written as a JSON pointer; this is the part shared by the fields of
    // the first component of the first object.
    const std::string f = "test.json: /objects/0/components/0/fields/";
    std::vector<BrokenCase> cases = {
        {"float given a word",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"speed": "fast", "count": 3}}]})",
         {f + "speed: expected a number, found \"fast\""},
         [](const Roots& r) {
             // The refused field keeps its default, and the field beside it is still set.
             EXPECT_EQ(sampleOf(r)->speed, 0);
             EXPECT_EQ(sampleOf(r)->count, 3);
         }},
        {"int with a fraction",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"count": 2.5}}]})",
         {f + "count: expected an integer, found 2.5"},
         [](const Roots& r) { EXPECT_EQ(sampleOf(r)->count, 0); }},
        {"int out of range",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"count": 3000000000}}]})",
         {f + "count: expected an integer from -2147483648 to 2147483647, found 3000000000"}},
        {"int64 out of range",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"big": 1e30}}]})",
         {f + "big: expected an integer from -9223372036854775808 to 9223372036854775807, found 1e+30"}},
        {"float out of range",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"speed": 1e300}}]})",
         {f + "speed: expected a number in float range, found 1e+300"}},
        {"bool given a number",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"flag": 1}}]})",
         {f + "flag: expected true or false, found 1"}},
        {"string given a number",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"label": 5}}]})",
         {f + "label: expected a string, found 5"}},
        {"unknown enum name",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"mood": "Furious"}}]})",
         {f + "mood: expected one of Calm, Angry, Sleepy or a number, found \"Furious\""},
         [](const Roots& r) { EXPECT_EQ(sampleOf(r)->mood, Mood::Calm); }},
        {"vec2 too short",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"dir": [1]}}]})",
         {f + "dir: expected [x, y], found [1]"}},
        {"vec3 of words",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"offset": ["a", 1]}}]})",
         {f + "offset: expected [x, y] or [x, y, z] of numbers, found [\"a\",1]"}},
        {"colour hex too short",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"tint": "#12345"}}]})",
         {f + "tint: expected \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1, found \"#12345\""},
         [](const Roots& r) { EXPECT_EQ(sampleOf(r)->tint, Color::white()); }},
        {"colour channel above 1",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"tint": [2, 0, 0]}}]})",
         {f + "tint: expected colour channels in 0..1, found [2,0,0]"}},
        {"quat given a word",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"turn": "left"}}]})",
         {f + "turn: expected degrees about z or [x, y, z] Euler degrees, found \"left\""}},
        {"reference not a string",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"target": 5}}]})",
         {f + "target: expected a path string or null, found 5"}},
        {"unresolved references",
         R"({"name": "E", "children": [{"name": "K"}], "components": [{"type": "Sample", "fields": {
             "targets": ["/Nobody", "//Ghost", "/[7]", "/E/K/[0]", "E/K", "/E//K", "/After"], "marker": "/E:Sample", "target": "/After:Marker"}}]})",
         {f + "marker: unresolved reference \"/E:Sample\": Sample on \"E\" does not fit Ref<Marker>; left "
              "none",
          f + "target: unresolved reference \"/After:Marker\": no object named \"After:Marker\" among the "
              "roots; left none",
          f + "targets/0: unresolved reference \"/Nobody\": no object named \"Nobody\" among the roots; left "
              "none",
          f + "targets/1: unresolved reference \"//Ghost\": no object named \"Ghost\" in the file; left none",
          f + "targets/2: unresolved reference \"/[7]\": no object at [7] among the roots (2 there); left "
              "none",
          f + "targets/3: unresolved reference \"/E/K/[0]\": no object at [0] under \"K\" (0 there); left "
              "none",
          f + "targets/4: unresolved reference \"E/K\": a path starts with / (from the file's roots) or // "
              "(an object by name); left none",
          f + "targets/5: unresolved reference \"/E//K\": empty step in the path; left none"},
         [](const Roots& r) {
             // The bad references leave empty slots and are not dropped, so the good one stays at
             // index 6. The expected lines come in key order (marker, target, targets), although
             // targets is written first in the entry.
             Sample* s = sampleOf(r);
             ASSERT_EQ(s->targets.size(), 7u);
             for (size_t i = 0; i < 6; ++i)
                 EXPECT_FALSE(s->targets[i]) << i;
             EXPECT_EQ(s->targets[6].get(), r[1]) << "the good one in the same array";
             EXPECT_FALSE(s->marker);
         }},
        {"component reference to a missing type",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"marker": "/After:Nope"}}]})",
         {f + "marker: unresolved reference \"/After:Nope\": unknown component type \"Nope\"; left none"}},
        {"component reference to an object without one",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"marker": "/E"}}]})",
         {f + "marker: unresolved reference \"/E\": \"E\" has no component for Ref<Marker>; left none"}},
        {"asset that does not load",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"sprite": "missing/x.svg"}}]})",
         {"assets: cannot load test sprite \"missing/x.svg\"",
          f + "sprite: cannot load Asset<TestSprite> \"missing/x.svg\"; left empty"},
         [](const Roots& r) { EXPECT_FALSE(sampleOf(r)->sprite); }},
        {"asset path out of the asset folder",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"sprite": "sprites/../../secret"}}]})",
         {f + "sprite: expected a relative path under assets/, found \"sprites/../../secret\""},
         [](const Roots& r) { EXPECT_EQ(sampleOf(r)->sprite.path, ""); }},
        {"bad array element keeps its place",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"scores": [1, "x", 3]}}]})",
         {f + "scores/1: expected an integer, found \"x\""},
         [](const Roots& r) {
             // The refused middle element becomes 0 and holds its slot, so 3 stays at index 2.
             EXPECT_EQ(sampleOf(r)->scores, (std::vector<int>{1, 0, 3}));
         }},
        {"array given an object",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"scores": {}}}]})",
         {f + "scores: expected an array, found an object"}},
        {"struct member unknown",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"home": {"at": [1, 1], "speed": 3}}}]})",
         {f + "home/speed: Waypoint has no field \"speed\"; ignored"},
         [](const Roots& r) { EXPECT_EQ(sampleOf(r)->home.at, glm::vec2(1, 1)); }},
        {"unknown field",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"sped": 1, "count": 2}}]})",
         {f + "sped: Sample has no field \"sped\"; ignored"},
         [](const Roots& r) { EXPECT_EQ(sampleOf(r)->count, 2); }},
        {"static field",
         R"({"name": "E", "components": [{"type": "Sample", "fields": {"Instance": 3}}]})",
         {f + "Instance: Sample.Instance is static; data files set instance fields only"},
         [](const Roots&) { EXPECT_EQ(Sample::Instance, 0); }},
        {"fields not an object",
         R"({"name": "E", "components": [{"type": "Sample", "fields": [1]}]})",
         {"test.json: /objects/0/components/0/fields: expected an object of field values, found [1]"}},
        {"enabled not a bool",
         R"({"name": "E", "components": [{"type": "Sample", "enabled": "no"}]})",
         {"test.json: /objects/0/components/0/enabled: expected true or false, found \"no\""},
         [](const Roots& r) { EXPECT_TRUE(sampleOf(r)->isActiveAndEnabled()); }},
        {"unknown component type",
         R"({"name": "E", "components": [{"type": "Nope"}, {"type": "Marker", "fields": {"id": 4}}]})",
         {"test.json: /objects/0/components/0/type: unknown component type \"Nope\"; component skipped"},
         [](const Roots& r) { EXPECT_EQ(r[0]->getComponent<Marker>()->id, 4); }},
        {"transform as a component",
         R"({"name": "E", "components": [{"type": "Transform"}]})",
         {"test.json: /objects/0/components/0/type: the transform is set with \"position\", \"rotation\" and "
          "\"scale\", not as a component; skipped"},
         [](const Roots& r) { EXPECT_EQ(r[0]->components().size(), 1u); }},
        {"abstract component type",
         R"({"name": "E", "components": [{"type": "AbstractThing"}]})",
         {"test.json: /objects/0/components/0/type: AbstractThing is abstract and cannot be created; "
          "component skipped"}},
        {"component without a type",
         R"({"name": "E", "components": [{"fields": {}}]})",
         {"test.json: /objects/0/components/0: missing \"type\"; component skipped"}},
        {"component type not a string",
         R"({"name": "E", "components": [{"type": 7}]})",
         {"test.json: /objects/0/components/0/type: expected a component type name, found 7; component "
          "skipped"}},
        {"component not an object",
         R"({"name": "E", "components": [5]})",
         {"test.json: /objects/0/components/0: expected an object, found 5"}},
        {"unknown component key",
         R"({"name": "E", "components": [{"type": "Marker", "feilds": {}}]})",
         {"test.json: /objects/0/components/0/feilds: unknown key \"feilds\"; ignored"}},
        {"entry not an object",
         R"("oops")",
         {"test.json: /objects/0: expected an object, found \"oops\""},
         [](const Roots& r) { EXPECT_EQ(r.size(), 1u); }},
        {"name not a string skips the subtree",
         R"({"name": 5, "children": [{"name": "Kid"}]})",
         {"test.json: /objects/0/name: expected a string, found 5; object skipped"},
         [](const Roots& r) { EXPECT_EQ(r.size(), 1u); }},
        {"bad child entry",
         R"({"name": "E", "children": [3, {"name": "Ok"}]})",
         {"test.json: /objects/0/children/0: expected an object, found 3"},
         [](const Roots& r) {
             // Unlike a bad array element, a bad child leaves no gap: Ok is second in the text but
             // becomes child 0.
             ASSERT_EQ(r[0]->transform().childCount(), 1);
             EXPECT_EQ(child(r[0], 0)->name, "Ok");
         }},
        {"children not an array",
         R"({"name": "E", "children": {}})",
         {"test.json: /objects/0/children: expected an array of objects, found an object"}},
        {"layer out of range",
         R"({"name": "E", "layer": 40, "tag": "Enemy"})",
         {"test.json: /objects/0/layer: expected an integer from 0 to 31, found 40"},
         [](const Roots& r) {
             // The layer keeps its default of 0, and the tag, which is fine, is still applied.
             EXPECT_EQ(r[0]->layer, 0);
             EXPECT_EQ(r[0]->tag, "Enemy");
         }},
        {"tag not a string",
         R"({"name": "E", "tag": null})",
         {"test.json: /objects/0/tag: expected a string, found null"}},
        {"active not a bool",
         R"({"name": "E", "active": 0})",
         {"test.json: /objects/0/active: expected true or false, found 0"},
         [](const Roots& r) { EXPECT_TRUE(r[0]->activeSelf()); }},
        {"position of four",
         R"({"name": "E", "position": [1, 2, 3, 4], "scale": 3})",
         {"test.json: /objects/0/position: expected [x, y] or [x, y, z], found [1,2,3,4]"},
         [](const Roots& r) { EXPECT_EQ(r[0]->transform().localScale, glm::vec3(3)); }},
        {"rotation of two",
         R"({"name": "E", "rotation": [1, 2]})",
         {"test.json: /objects/0/rotation: expected degrees about z or [x, y, z] Euler degrees, found "
          "[1,2]"}},
        {"scale given a word",
         R"({"name": "E", "scale": "big"})",
         {"test.json: /objects/0/scale: expected a number, [x, y] or [x, y, z], found \"big\""}},
        {"unknown object key",
         R"({"name": "E", "postion": [1, 1]})",
         {"test.json: /objects/0/postion: unknown key \"postion\"; ignored"}},
        {"too deep",
         nested(70),
         {cat(
             "test.json: /objects/0",
             [] {
                 // Spells out the path to the object at level 64, whose own children are the first
                 // to be refused. The text appended after this ends the path with that object's
                 // children key.
                 std::string p;
                 for (int i = 0; i < 64; ++i)
                     p += "/children/0";
                 return p;
             }(),
             "/children: more than 64 levels of children; these are skipped")},
         [](const Roots& r) {
             // Counts the steps down from the root L0. The entry has 70 levels below it, of which
             // L1 to L64 are built and L65 to L70 are skipped with a single error line.
             int depth = 0;
             for (GameObject* g = r[0]; g->transform().childCount() > 0; g = child(g, 0))
                 ++depth;
             EXPECT_EQ(depth, 64);
         }},
        {"huge array",
         manyScores(100001),
         {f + "scores: more than 100000 entries (100001); ignored"},
         [](const Roots& r) {
             // One entry over the limit drops the whole array; it is not cut to the first 100000.
             // The count in the same fields object is still read.
             EXPECT_TRUE(sampleOf(r)->scores.empty());
             EXPECT_EQ(sampleOf(r)->count, 1);
         }},
        {"prefab that does not exist",
         R"({"prefab": "Nope/Missing", "name": "E"})",
         {"resources: cannot load \"Nope/Missing\": Resources/Nope/Missing.json: cannot open the file (No "
          "such file or directory)",
          "test.json: /objects/0/prefab: cannot load prefab \"Nope/Missing\"; object skipped"},
         [](const Roots& r) { EXPECT_EQ(r.size(), 1u); }},
        {"prefab path not a string",
         R"({"prefab": 3})",
         {"test.json: /objects/0/prefab: expected a resource path string, found 3; object skipped"}},
        {"prefab path leaving the folder",
         R"({"prefab": "../scenes/First"})",
         {"resources: refusing path \"../scenes/First\" outside the resource folder",
          "test.json: /objects/0/prefab: cannot load prefab \"../scenes/First\"; object skipped"}},
    };
    for (const BrokenCase& c : cases) {
        // Adds the name of the case to each failure below, including those inside check, which do
        // not name it themselves.
        SCOPED_TRACE(c.what);
        // Objects of the previous case must go first, so that they cannot mix with those of this
        // one. The mark follows the clearing, which keeps anything logged by it out of this case's
        // errors.
        clearScene();
        Log::mark();
        auto roots =
            load(R"({"objects": [)" + c.entry +
                 R"(, {"name": "After", "components": [{"type": "Marker", "fields": {"id": 9}}]}]})");
        EXPECT_EQ(errors(), c.errors);
        // An ASSERT, because back() on an empty vector is undefined. It ends the whole test, so
        // later cases do not run after such a failure.
        ASSERT_FALSE(roots.empty());
        // Taken from the end and not from index 1: when the entry is skipped, as with "oops", the
        // intact object is the only root.
        GameObject* after = roots.back();
        EXPECT_EQ(after->name, "After");
        // Checked before the next line reads through the pointer.
        ASSERT_NE(after->getComponent<Marker>(), nullptr);
        EXPECT_EQ(after->getComponent<Marker>()->id, 9);
        EXPECT_TRUE(after->activeInHierarchy());
        if (c.check) c.check(roots);
    }
}

TEST_F(Errors, WholeFileFailuresNameTheFileAndWhere) {
    struct Case {
        std::string text, error;
    };
    std::vector<Case> cases = {
        {"{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}",
         "Levels/L.json: line 3, column 18: syntax error while parsing object key - unexpected '}'; expected "
         "string literal"},
        {"{\"objects\": [tru]}", "Levels/L.json: line 1, column 17: syntax error while parsing value - "
                                 "invalid literal; last read: '\"objects\": [tru]'"},
        {"", "Levels/L.json: line 1, column 1: syntax error while parsing value - unexpected end of input; "
             "expected '[', '{', or a literal"},
        {"{\"objects\": [\n", "Levels/L.json: line 2, column 1: syntax error while parsing value - "
                              "unexpected end of input; expected '[', '{', or a literal"},
        {"[]", "Levels/L.json: the top level must be an object with an \"objects\" array"},
        {"{\"object\": []}", "Levels/L.json: the top level must be an object with an \"objects\" array"},
        {"{\"objects\": 5}", "Levels/L.json: /objects: expected an array of objects, found 5"},
    };
    for (auto& c : cases) {
        std::string error;
        // The second argument is the name that the messages begin with. A failed parse returns
        // null and leaves its reason in error, which is a new string for each case so that no text
        // carries over.
        EXPECT_EQ(SceneIO::parseText(c.text, "Levels/L.json", error), nullptr) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_EQ(SceneIO::parseFile(fixtureDir() + "/scenes/NotThere.json", error), nullptr);
    // The message names the file from scenes/ on, without the fixture folder that was part of the
    // path passed in.
    EXPECT_EQ(error, "scenes/NotThere.json: cannot open the file (No such file or directory)");
}

// The reader must take any input without crashing: byte-level damage for the parser and
// type-level damage for the builder. The sanitizer build runs this too.
TEST_F(Errors, SurvivesDamagedFiles) {
    // The undamaged starting point for both kinds of damage. It uses many features at once, such
    // as a prefab, references in both directions, an asset, nested structs and arrays, so that one
    // altered spot can reach many branches of the reader.
    const std::string good = R"({"objects": [
      {"name": "A", "prefab": "Pickups/Coin", "position": [1, 2], "rotation": 30, "scale": [1, 2],
       "components": [{"type": "Sample", "enabled": false, "fields": {"count": 1, "speed": 2, "label": "x", "mood": "Angry",
          "dir": [1, 2], "tint": "#ffffff", "target": "/B", "marker": "/B:Marker", "sprite": "sprites/a.svg",
          "scores": [1, 2], "targets": ["//B", null], "home": {"at": [1, 1], "look": "/A"}, "route": [{"wait": 1}], "doubled": 4}}],
       "children": [{"name": "C", "components": [{"type": "Marker", "fields": {"id": 1}}]}]},
      {"name": "B", "tag": "T", "layer": 2, "active": false, "components": [{"type": "Marker"}, {"type": "AwakeProbe", "fields": {"target": "/A/C"}}]}
    ]})";
    // A fixed seed makes a build repeat the same damage on each run, so a crash can be reproduced.
    std::mt19937 rng(1234);
    // Gives an index from 0 to n - 1. n must not be zero, as it is the divisor.
    auto pick = [&](size_t n) { return size_t(rng() % n); };

    // Byte damage: cut, duplicate or replace characters that carry structure.
    const std::string structural = "{}[],:\"/0123456789.-e\\ ";
    for (int round = 0; round < 1500; ++round) {
        std::string text = good;
        // Makes one to four edits per round; n is drawn once, in the loop header. Four edits
        // remove at most 32 characters from a text of several hundred, so text is never empty when
        // pick() divides by its size.
        for (int k = 0, n = 1 + int(pick(4)); k < n; ++k) {
            size_t at = pick(text.size());
            switch (pick(3)) {
            case 0:
                // Removes one to eight characters. Near the end of the text erase() stops at the
                // last one, and at is always a valid position.
                text.erase(at, 1 + pick(8));
                break;
            case 1:
                // Copies up to 12 characters from anywhere in the text to the chosen place, which
                // can double braces, quotes or whole keys.
                text.insert(at, text.substr(pick(text.size()), 1 + pick(12)));
                break;
            default:
                text[at] = structural[pick(structural.size())];
                break;
            }
        }
        // The result is not looked at, since some edits leave a file that is still valid. What
        // counts is that load() returns.
        load(text);
        // Clears after each round, so that objects from the files that did load do not pile up.
        clearScene();
    }

    // Type damage: any one value anywhere replaced by a value of another shape.
    const nlohmann::json replacements[] = {
        nullptr,
        true,
        -1,
        4294967296LL,
        1e300,
        2.5,
        "x",
        "/[99]",
        "//A/[0]",
        nlohmann::json::array(),
        nlohmann::json::parse("[1, 2, 3]"),
        nlohmann::json::object(),
        nlohmann::json::parse(R"({"name": 1, "children": [1]})"),
        nlohmann::json::parse(R"([{"type": "Sample"}, {"prefab": "Pickups/Coin"}])")};
    const nlohmann::json doc = nlohmann::json::parse(good);
    std::vector<nlohmann::json::json_pointer> pointers;
    // Maps the pointer of each plain value to that value. It has a name because items() only
    // refers to the json it is called on, and a temporary would be gone before the loop ran.
    const nlohmann::json flat = doc.flatten();
    for (auto& [path, value] : flat.items()) {
        nlohmann::json::json_pointer p(path);
        // Climbs from a plain value towards the top, so objects and arrays are damaged as well as
        // values. /objects/0/position/0 adds itself, /objects/0/position, /objects/0 and /objects.
        // The empty pointer, the whole document, is left out. A container is added once for each
        // plain value below it, so the list holds repeats.
        for (; !p.empty(); p = p.parent_pointer())
            pointers.push_back(p);
    }
    for (auto& p : pointers)
        for (auto& r : replacements) {
            // Starts from a fresh copy each time, so exactly one place differs from the good file.
            nlohmann::json damaged = doc;
            damaged[p] = r;
            // Written back to text so that the damage passes through the same load() as a real
            // file. The text is always valid JSON, which leaves the builder to deal with the wrong
            // shapes.
            load(damaged.dump());
            clearScene();
        }
    SUCCEED() << pointers.size() << " places damaged";

    // Nesting far deeper than any file, within what is read at all: the reader walks only the
    // levels it expects.
    auto deepFile = [](size_t levels) {
        // Two levels give [[]] here and {"a":{"a":1}} for the object below.
        std::string deepArray = std::string(levels, '[') + std::string(levels, ']');
        std::string deepObject;
        for (size_t i = 0; i < levels; ++i)
            deepObject += R"({"a":)";
        deepObject += "1" + std::string(levels, '}');
        // Puts the deep values where the reader expects something else: the array as route and as
        // children, the object as home and as the second entry of objects.
        return R"({"objects": [{"name": "D", "components": [{"type": "Sample", "fields": {"route": )" + deepArray +
               R"(, "home": )" + deepObject + R"(}}], "children": )" + deepArray + "}, " + deepObject + "]}";
    };
    // Past the limit the file is refused before it is parsed, as any unreadable file is.
    Log::mark();
    // 50000 levels are far past the limit of 256, so no roots come back, not even for the parts of
    // the file that are shallow.
    EXPECT_TRUE(load(deepFile(50000)).empty());
    // The text before route does not depend on the number of levels, so the column can be worked
    // out from a small file.
    const std::string shallow = deepFile(1);
    // The six levels are the top object, objects, its entry, components, the Sample and fields.
    // The first bracket of route is thus level 7, and the first one too deep, level 257, comes 250
    // characters later, which is 256 - 6. The 1 added below turns the offset into a column counted
    // from 1.
    const size_t route = shallow.find('[', shallow.find("\"route\"")); // the fields object is 6 levels in
    EXPECT_EQ(errors(), (std::vector<std::string>{cat("test.json: line 1, column ", route + (maxJsonDepth - 6) + 1,
                                                      ": arrays and objects nest deeper than 256 levels")}));
    Log::mark();
    // With the six levels around it, the deepest value is at level 206, within the limit, so this
    // file is parsed and reaches the builder.
    auto roots = load(deepFile(200));
    // The second entry is the deep object itself. It counts as an object with one unknown key, so
    // it still becomes a root.
    ASSERT_EQ(roots.size(), 2u);
    // One line for each of the four places: the reader reports the outermost level that does not
    // fit and goes no deeper, so 200 levels do not give 200 lines.
    EXPECT_EQ(errors(),
              (std::vector<std::string>{
                  "test.json: /objects/0/children/0: expected an object, found an array of 1 value",
                  "test.json: /objects/0/components/0/fields/home/a: Waypoint has no field \"a\"; ignored",
                  "test.json: /objects/0/components/0/fields/route/0: expected an object of Waypoint fields, "
                  "found an array of 1 value",
                  "test.json: /objects/1/a: unknown key \"a\"; ignored"}));
}

} // namespace
