// The map reader: layers into the object tree, templates into prefab copies, typed properties
// into fields, solid tiles into few colliders, and errors a level maker can act on.

#include "TiledMapFixture.h"

#include "hero/Coins.h"
#include "enemies/Obstacles.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tiled/TileLayer.h"

#include <glm/gtc/epsilon.hpp>

namespace {

::testing::AssertionResult near2(glm::vec3 got, float x, float y) {
    if (std::abs(got.x - x) < 1e-4f && std::abs(got.y - y) < 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not (" << x << ", " << y << ")";
}

GameObject* child(GameObject* g, const std::string& path) {
    Transform* t = g ? g->transform().find(path) : nullptr;
    return t ? t->gameObject() : nullptr;
}

std::vector<BoxCollider*> boxes(GameObject* g) {
    std::vector<BoxCollider*> out;
    for (auto& c : g->components())
        if (auto* b = dynamic_cast<BoxCollider*>(c.get())) out.push_back(b);
    return out;
}

SpriteRenderer* firstSprite(GameObject* g) {
    if (auto* r = g->getComponent<SpriteRenderer>()) return r;
    for (int i = 0; i < g->transform().childCount(); ++i)
        if (auto* r = firstSprite(g->transform().getChild(i)->gameObject())) return r;
    return nullptr;
}

}  // namespace

// Map 10 x 4 tiles, its bottom left at world (-2, -1): pixel (x, y) is world (-2 + x/100, 3 - y/100).
TEST_F(TiledMapTest, LayersObjectsTemplatesAndTilesBecomeTheObjectTree) {
    int ground = gidOf("sprites/world/ground-meadow.svg");
    std::vector<int> cells(40, 0);
    for (int c = 0; c < 10; ++c)
        if (c != 5) cells[30 + c] = ground;  // the bottom row, a gap at column 5
    cells[20] = cells[21] = ground;          // a step on the left, one row up
    json coin = {{"id", 1}, {"name", ""}, {"template", templatePath("Pickups/Coin")}, {"x", 300}, {"y", 200},
                 {"properties", json::array({{{"name", "Coins"}, {"type", "class"}, {"propertytype", "Coins"}, {"value", {{"Value", 5}}}}})}};
    json zone = {{"id", 2}, {"name", "Zone"}, {"x", 200}, {"y", 100}, {"width", 100}, {"height", 200},
                 {"properties", json::array({prop("tag", "string", "Bomb"),
                                             {{"name", "BoxCollider"}, {"type", "class"}, {"value", {{"isTrigger", true}}}}})}};
    json map = mapOf(10, 4,
                     json::array({{{"type", "group"}, {"name", "Section1"}, {"offsetx", 100}, {"offsety", 0},
                                   {"layers", json::array({objectLayer("Coins", json::array({coin, zone}))})}},
                                  {{"type", "tilelayer"}, {"name", "Ground"}, {"width", 10}, {"height", 4}, {"data", cells},
                                   {"properties", json::array({prop("solid", "bool", true), prop("tag", "string", "platform")})}},
                                  startLayer(50, 300)}),
                     json::array({prop("originX", "float", -2), prop("originY", "float", -1),
                                  {{"name", "SetObjective"}, {"type", "class"}, {"value", {{"ObjType", "AnimalFree"}}}}}));
    GameObject* root = load(map, "Level42");
    ASSERT_TRUE(root) << allErrors();
    EXPECT_TRUE(errors.empty()) << allErrors();
    EXPECT_EQ(root->name, "Level42");
    ASSERT_EQ(root->transform().childCount(), 3);

    // The group is an object at its offset; the object layer adds its objects to it in order.
    GameObject* section = child(root, "Section1");
    ASSERT_TRUE(section);
    EXPECT_TRUE(near2(section->transform().localPosition, 1, 0));
    ASSERT_EQ(section->transform().childCount(), 2);
    GameObject* placed = section->transform().getChild(0)->gameObject();
    EXPECT_EQ(placed->name, "Coin");
    ASSERT_TRUE(placed->getComponent<Coins>());
    EXPECT_EQ(placed->getComponent<Coins>()->Value, 5);
    EXPECT_EQ(placed->tag, "Coins");  // the rest as the prefab has it
    // The template's picture stands with its bottom left on the object's point; its pivot is the origin.
    SpriteRenderer* art = firstSprite(placed);
    ASSERT_TRUE(art);
    glm::vec2 lo, hi;
    ASSERT_TRUE(art->worldBounds(lo, hi));
    EXPECT_NEAR(lo.x, 1.0f + 1.0f, 0.02f);  // world x of pixel 300 is 1, plus the group's offset
    EXPECT_NEAR(lo.y, 1.0f, 0.02f);          // world y of pixel 200 is 1

    GameObject* z = section->transform().getChild(1)->gameObject();
    EXPECT_EQ(z->name, "Zone");
    EXPECT_EQ(z->tag, "Bomb");
    auto zb = boxes(z);
    ASSERT_EQ(zb.size(), 1u);
    EXPECT_TRUE(zb[0]->isTrigger);
    EXPECT_FLOAT_EQ(zb[0]->size.x, 1);
    EXPECT_FLOAT_EQ(zb[0]->size.y, 2);
    EXPECT_TRUE(near2(z->transform().localPosition, 0.5f, 1));  // the rectangle's centre

    // Solid tiles: a box per run, runs of the same width grown over rows; no box per tile.
    GameObject* g = child(root, "Ground");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->tag, "platform");
    ASSERT_TRUE(g->getComponent<TileLayer>());
    EXPECT_EQ(g->getComponent<TileLayer>()->sprites.size(), 1u);
    auto gb = boxes(g);
    ASSERT_EQ(gb.size(), 3u);
    struct Want {
        float left, right, bottom, top;
    } want[] = {{-2, 0, 0, 1}, {-2, 3, -1, 0}, {4, 8, -1, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(gb[i]->offset.x - gb[i]->size.x / 2, want[i].left) << i;
        EXPECT_FLOAT_EQ(gb[i]->offset.x + gb[i]->size.x / 2, want[i].right) << i;
        EXPECT_FLOAT_EQ(gb[i]->offset.y - gb[i]->size.y / 2, want[i].bottom) << i;
        EXPECT_FLOAT_EQ(gb[i]->offset.y + gb[i]->size.y / 2, want[i].top) << i;
    }

    GameObject* start = child(root, "PlayerStart");
    ASSERT_TRUE(start);
    EXPECT_TRUE(near2(start->transform().position(), -1.5f, 0));
    EXPECT_NE(TiledMap::origin(placed).find("layer \"Section1/Coins\", object 1 \"\""), std::string::npos) << TiledMap::origin(placed);
}

// A placed prefab reaches below itself ("Child/Path:Type.field"), is scaled and mirrored by its
// size and flip, and an object property points at another object of the map.
TEST_F(TiledMapTest, PlacedPrefabsTakeOverridesBelowThemScaleFlipAndObjectReferences) {
    json tmpl = readJsonFile(templatePath("Triggers/Checkpoint"))["object"];
    double w = tmpl["width"], h = tmpl["height"];
    json checkpoint = {{"id", 3}, {"name", "Check"}, {"template", templatePath("Triggers/Checkpoint")}, {"x", 400}, {"y", 300},
                       {"width", w * 2}, {"height", h * 2},
                       {"properties", json::array({prop("Flag/Cloth:SpriteRenderer.sortingOrder", "int", 9),
                                                   prop("Pole:active", "bool", false)})}};
    checkpoint["gid"] = uint32_t(gidOf("Triggers/Checkpoint")) | 0x80000000u;  // flipped across
    json target = point(4, "Target", 700, 100);
    json shooter = point(5, "Shooter", 100, 100,
                         json::array({{{"name", "Obstacles"}, {"type", "class"}, {"value", {{"TargetLocation", 4}}}}}));
    GameObject* root = load(mapOf(10, 4, json::array({objectLayer("Things", json::array({checkpoint, target, shooter})), startLayer()})));
    ASSERT_TRUE(root) << allErrors();
    EXPECT_TRUE(errors.empty()) << allErrors();
    GameObject* c = child(root, "Check");
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->transform().localScale.x, -2, 1e-4);
    EXPECT_NEAR(c->transform().localScale.y, 2, 1e-4);
    ASSERT_TRUE(child(c, "Flag/Cloth"));
    EXPECT_EQ(child(c, "Flag/Cloth")->getComponent<SpriteRenderer>()->sortingOrder, 9);
    EXPECT_FALSE(child(c, "Pole")->activeSelf());
    Obstacles* o = child(root, "Shooter")->getComponent<Obstacles>();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->TargetLocation.get(), child(root, "Target"));
}

// Each fault names the map, the layer, the object's id and name and the property, and the rest loads.
TEST_F(TiledMapTest, FaultsNameTheMapLayerObjectAndProperty) {
    struct Case {
        const char* what;
        json object;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown template", {{"id", 7}, {"name", "Ghost"}, {"template", "../nowhere/Ghost.tj"}, {"x", 0}, {"y", 0}},
         "Test.tmj: layer \"Objects\", object 7 \"Ghost\": unknown template \"../nowhere/Ghost.tj\""},
        {"unknown type", point(7, "Odd", 0, 0, json::array({prop("Sprinkler.speed", "float", 2)})),
         "Test.tmj: layer \"Objects\", object 7 \"Odd\", property \"Sprinkler.speed\": no component type \"Sprinkler\""},
        {"unknown object type", {{"id", 7}, {"name", "Odd"}, {"type", "Sprinkler"}, {"point", true}, {"x", 0}, {"y", 0}},
         "Test.tmj: layer \"Objects\", object 7 \"Odd\": unknown type \"Sprinkler\""},
        {"no such field", point(7, "Odd", 0, 0, json::array({prop("SpriteRenderer.sortOrder", "int", 2)})),
         "Test.tmj: layer \"Objects\", object 7 \"Odd\", property \"SpriteRenderer.sortOrder\": SpriteRenderer has no field \"sortOrder\""},
        {"wrong type", point(7, "Odd", 0, 0, json::array({prop("SpriteRenderer.sortingOrder", "string", "front")})),
         "Test.tmj: layer \"Objects\", object 7 \"Odd\", property \"SpriteRenderer.sortingOrder\": int expects an int, found string \"front\""},
        {"wrong member type", point(7, "Odd", 0, 0, json::array({{{"name", "BoxCollider"}, {"type", "class"}, {"value", {{"isTrigger", 3}}}}})),
         "object 7 \"Odd\", property \"BoxCollider.isTrigger\": bool expects a bool, found 3"},
        {"missing object by path", point(7, "Odd", 0, 0, json::array({prop("Obstacles.TargetLocation", "string", "/Test/Nowhere")})),
         "Test.tmj: layer \"Objects\", object 7 \"Odd\", property \"Obstacles.TargetLocation\": unresolved reference \"/Test/Nowhere\""},
        {"missing object by id", point(7, "Odd", 0, 0, json::array({{{"name", "Obstacles"}, {"type", "class"}, {"value", {{"TargetLocation", 41}}}}})),
         "Test.tmj: layer \"Objects\", object 7 \"Odd\", property \"Obstacles.TargetLocation\": unresolved reference \"(object 41, not in the map)\""},
        {"missing prefab", point(7, "Odd", 0, 0, json::array({prop("prefab", "string", "Pickups/Nothing")})),
         "Test.tmj: layer \"Objects\", object 7 \"Odd\": cannot load prefab \"Pickups/Nothing\""},
        {"below a prefab", {{"id", 7}, {"name", "Check"}, {"template", templatePath("Triggers/Checkpoint")}, {"x", 0}, {"y", 0},
                            {"properties", json::array({prop("Flag/Sheet:SpriteRenderer.sortingOrder", "int", 1)})}},
         "Test.tmj: layer \"Objects\", object 7 \"Check\": no object \"Flag/Sheet\" below \"Check\""},
    };
    for (const Case& c : cases) {
        GameObject* root = load(mapOf(4, 4, json::array({objectLayer("Objects", json::array({c.object, point(8, "Fine", 0, 0)})), startLayer()})));
        ASSERT_TRUE(root) << c.what;
        bool found = false;
        for (const auto& e : errors) found |= e.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": wanted\n  " << c.expected << "\ngot\n" << allErrors();
        EXPECT_TRUE(child(root, "Fine")) << c.what << ": the rest of the map still loads";
    }

    // No start: the map still loads, and says what to add.
    GameObject* root = load(mapOf(4, 4, json::array({objectLayer("Objects", json::array({point(8, "Fine", 0, 0)}))})));
    ASSERT_TRUE(root);
    ASSERT_EQ(errors.size(), 1u) << allErrors();
    EXPECT_NE(errors[0].find("Test.tmj: no hero start: add a point object named \"PlayerStart\""), std::string::npos) << errors[0];

    // A file that is not a map at all fails the load with its name.
    fs::path file = dir / "Broken.tmj";
    std::ofstream(file) << "{\"layers\": [";
    std::string error;
    EXPECT_FALSE(TiledMap::parseFile(file.string(), error));
    EXPECT_NE(error.find("Broken.tmj: "), std::string::npos) << error;
}
