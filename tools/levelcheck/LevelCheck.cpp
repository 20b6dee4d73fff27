// The level checker's rules. Each rule mirrors a place where the game's code addresses a level's
// objects by position, name or tag, so a template that passes cannot silently break that code.

#include "LevelCheck.h"

#include "hero/Coins.h"
#include "enemies/BigEnemy.h"
#include "enemies/BossCageTrigger.h"
#include "enemies/BossEnemy.h"
#include "enemies/BossEnemyBase.h"
#include "enemies/FrogScript.h"
#include "enemies/Orcenemyboss.h"
#include "enemies/PangolineScript.h"
#include "enemies/PlantEnemy.h"
#include "enemies/ShootingBossEnemy.h"
#include "enemies/SmallEnemy.h"
#include "enemies/SpiderScript.h"
#include "hero/RegenHealth.h"
#include "level/Checkpoint.h"
#include "level/LevelToSub.h"
#include "enemies/MovingPlatformScript.h"
#include "level/SetObjective.h"
#include "enemies/Spring.h"
#include "enemies/spikyLog.h"
#include "enemies/TrigerHandler.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/SceneIO.h"
#include "platform/tiled/TiledMap.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

namespace {

// The failure text in checkCoin spells this number out as "layer 12", so a change here needs the
// same change there.
constexpr int coinLayer = 12;           // the hero's pick-up contacts only see this layer
constexpr float heroHeight = 1.2f;      // units: the hero's body above the ground it stands on
constexpr float jumpPeak = 2.1f;        // units: the top of a plain jump
constexpr float finishSideSlack = 0.5f; // units: a surface this close beside the zone still reaches it
constexpr float runningJump = 6.0f;     // units: the length of a running jump, peaking at its middle
constexpr float clearance = 0.2f;       // units: a wall must top the highest jump by this much
// Measured from the lowest fixed "platform" top in the area: with that ground at 0, a piece
// topping out at 0.9 is still floor, while one at 1.4 can serve only as a stepping stone or a
// wall.
constexpr float floorBand = 1.0f;       // units above an area's lowest ground that still walk as floor
constexpr float endSlack = 1.5f;        // units: how far inside the floor's end a closing wall may stand
constexpr float rollOverHeight = 0.5f;  // units above the floor: a rolling log rolls over anything lower
constexpr float tolerance = 0.05f;      // units: placement slack when edges meet
// A walking jump's length: the hero walks at movementSpeed whatever the input, and is in the air
// 2 * jumpPower / gravity seconds. It leaves with its back edge on one side and lands with its front
// edge on the other, so it spans its width more; the margin leaves room for a late take-off.
constexpr float walkSpeed = 4.0f;       // units/s: MovementPlayer.movementSpeed
constexpr float jumpPower = 11.5f;      // units/s: MovementPlayer.jumpPower
constexpr float gravity = 30.0f;        // units/s²: the world's gravity on the hero
constexpr float heroWidth = 0.5f;       // units: the hero's capsule
// With the values above, the hero is airborne for 2 * 11.5 / 30 = 0.77 s and covers 3.07 units.
// heroWidth and this margin are equal and cancel, so walkingJump also comes to about 3.07;
// changing one of the two alone moves the limit in checkPitWidth.
constexpr float reachMargin = 0.5f;     // units
constexpr float walkingJump = walkSpeed * 2 * jumpPower / gravity + heroWidth - reachMargin;

// The height a jump reaches above its take-off, `gap` units along from the edge it leaves: a running
// jump stays near its peak over its first half and falls back over the second.
float jumpReach(float gap) {
    // With a running jump of 6 units, half is 3. A gap of 2 gives past = 0 and the full 2.1; a gap
    // of 4.5 gives past = 0.5 and 2.1 * 0.75 = 1.58; a gap of 6 gives 0.
    const float half = runningJump / 2;
    const float past = std::max(0.0f, gap - half) / half;
    // Beyond the full jump length the parabola turns negative, so the result is held at 0;
    // highestJumpAt drops such gaps before it gets here.
    return std::max(0.0f, jumpPeak * (1 - past * past));
}

// Tags the game's code compares: any other tag on a level object is a misspelling or dead data.
const std::set<std::string> knownTags = {
    "Untagged", "Hero", "Bullet", "platform", "Static", "PlantBullet", "CannonBullet", "PlayerHurt",
    "MainCamera", "Coins", "Spring", "SpringLight", "House", "HouseDoor", "SubLvlInsta", "Cage",
    "CageMonkey", "Finish", "FinishTrigger", "DieCollider", "Bomb", "HammerCollect", "FireCollect",
    "SnakeHelper", "BossHelper", "Magnet", "Shield", "2x", "Box", "Boss", "BossRange", "Snake",
    "SkipOldMan", "NextOldMan", "UIRaycast", "FloatingBarBonus"};

// Object names the game's code looks for; a near-miss spelling never matches.
const std::vector<std::string> knownNames = {
    "TriggeredPlatform", "DropDown", "JumpThrough", "Portal", "CageTrigger", "Shooter",
    "RollingStoneTrigger", "MushroomLight", "TriggerDoorTrigger", "BossShooting", "OrcEnemy",
    "BossBlue", "Old man_1_0", "staticobjects", "Player"};

// Reduces a spelling to what near misses have in common: lower case without white space,
// underscores or hyphens. "Cage Trigger" and "cage_trigger" both become "cagetrigger". Digits and
// other punctuation stay, so "DropDown (1)" does not fold to the same text as "DropDown".
std::string folded(const std::string& s) {
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// An axis-aligned box in world units with y pointing up. worldRect keeps left <= right and bottom
// <= top, and the overlap tests further down rely on that.
struct Rect {
    float left, right, bottom, top;
};

// Takes the centre through the object's full transform and the extents from size times world
// scale. Each path returns a value, which is why callers dereference the result without testing
// it.
std::optional<Rect> worldRect(const BoxCollider& box) {
    const Transform& t = box.gameObject()->transform();
    glm::vec3 centre = t.transformPoint(glm::vec3(box.offset, 0.0f));
    glm::vec3 scale = t.lossyScale();
    // The absolute value matters for mirrored objects: a scale of -1 would otherwise give a
    // negative half width and swap left and right.
    float hw = std::abs(box.size.x * scale.x) / 2, hh = std::abs(box.size.y * scale.y) / 2;
    return Rect{centre.x - hw, centre.x + hw, centre.y - hh, centre.y + hh};
}

// Accepts a trigger of any collider shape, unlike the solid-surface rules, which look at box
// colliders alone.
bool hasTrigger(const GameObject& g) {
    for (Collider* c : g.getComponents<Collider>())
        if (c->isTrigger) return true;
    return false;
}

// A missing animator or one without a controller counts as not having the state, so callers can
// pass a null pointer and report both cases with one message.
bool hasState(const Animator* a, const char* state) {
    return a && a->controller && a->controller->findState(Animator::stringToHash(state)) >= 0;
}

// In play at some point: every object from here up to the level root is switched on, or is a
// sub-level or bonus room (`enterable`) that a door or spring switches on.
bool activeInLevel(const GameObject& g, const GameObject& root, const std::set<const GameObject*>& enterable) {
    // The walk includes the root itself and stops there, so whatever the root hangs under has no
    // say. One switched-off ancestor that no door or spring leads to is enough to rule the object
    // out.
    for (const Transform* t = &g.transform(); t; t = t->parent()) {
        if (!t->gameObject()->activeSelf() && !enterable.count(t->gameObject())) return false;
        if (t->gameObject() == &root) break;
    }
    return true;
}

bool isEnemy(const GameObject& g) {
    return g.getComponent<SmallEnemy>() || g.getComponent<BigEnemy>() || g.getComponent<FrogScript>() ||
           g.getComponent<PangolineScript>() || g.getComponent<PlantEnemy>() || g.getComponent<SpiderScript>() ||
           g.getComponent<BossEnemyBase>();
}

// Deliberately wider than what checkCoin accepts: an object that resembles a coin in just one
// respect, such as the tag "Coin", must be caught here so that checkCoin can say what it lacks.
bool looksLikeCoin(const GameObject& g) {
    return g.compareTag("Coins") || g.compareTag("Coin") || g.name == "Coin" || g.getComponent<Coins>();
}

// Walks one level's object tree, applies every rule to it and gathers the breaches as a list
// instead of stopping at the first. The rules share state gathered along the way: the flat object
// list, the areas doors and springs lead to, the coin groups' members, the cage count and the
// solid boxes. That makes the order in run() part of the design. An instance serves one run, since
// the object list is appended to and the problems are moved out at the end.
class Checker {
public:
    Checker(std::string level, GameObject& root, const LevelNeeds& needs)
        : level_(std::move(level)), root_(root), needs_(needs) {}

    std::vector<LevelProblem> run() {
        // This walk must finish before any rule runs: a door late in the tree can make an object
        // visited earlier reachable, and activeInLevel and areaOf both depend on the complete
        // enterable_ set.
        forEach(root_, [&](GameObject& g) {
            all_.push_back(&g);
            // An unset reference puts a null pointer into the set. That has no effect on lookups,
            // because they ask for the addresses of existing objects.
            if (auto* door = g.getComponent<LevelToSub>()) enterable_.insert(door->Sub_Level.get());
            if (auto* spring = g.getComponent<Spring>()) enterable_.insert(spring->BonusLevel.get());
        });
        checkObjective();
        // Fills grouped_, which checkCoin reads in the loop below; run later, each well-formed
        // active coin would be reported as ungrouped.
        checkCoinSections();
        for (GameObject* g : all_) {
            checkTagAndName(*g);
            checkCoin(*g);
            checkZone(*g);
            checkDoor(*g);
            checkSpring(*g);
            checkPlatform(*g);
            checkArena(*g);
            checkBossZone(*g);
            checkPlate(*g);
            checkCage(*g);
        }
        // Needs objective_ from checkObjective and the final cages_ count, so it can run only
        // after the loop has passed every object through checkCage.
        checkObjectiveItems();
        checkFinish();
        // The shape rules after this point read solids_ and keep pointers into it, so the vector
        // must be complete here and must not grow afterwards.
        collectSolids();
        checkEndsAndFalls();
        for (GameObject* g : all_) {
            checkGateHeight(*g);
            checkRollingPath(*g);
        }
        return std::move(problems_);
    }

private:
    // Visits a parent before its children, in sibling order, and does not skip switched-off
    // objects: hidden rooms have to be checked too.
    static void forEach(GameObject& g, const std::function<void(GameObject&)>& f) {
        f(g);
        for (int i = 0; i < g.transform().childCount(); ++i) forEach(*g.transform().getChild(i)->gameObject(), f);
    }

    std::string pathOf(const GameObject* g) const {
        if (!g) return "(none)";
        if (g == &root_) return g->name;
        std::string path;
        // Climbs from the object towards the root and puts each name in front, so the path reads
        // downwards and leaves out the root's own name.
        for (const Transform* t = &g->transform(); t && t->gameObject() != &root_; t = t->parent()) {
            std::string step = t->gameObject()->name;
            // Same-named siblings get their index, so the path names one object.
            if (const Transform* p = t->parent()) {
                int same = 0;
                for (int i = 0; i < p->childCount(); ++i) same += p->getChild(i)->gameObject()->name == step;
                // The index is the position among all siblings, not among the namesakes: with the
                // children Coin, Box, Coin the two coins become "Coin[0]" and "Coin[2]".
                if (same > 1) step += "[" + std::to_string(t->siblingIndex()) + "]";
            }
            path = path.empty() ? step : step + "/" + path;
        }
        return path;
    }

    // Every rule reports through here, so each problem carries the level name and an object path.
    // A null object is allowed and shows as "(none)".
    void fail(const GameObject* g, const std::string& rule, const std::string& detail) {
        // An object from a map is also named as the editor shows it.
        std::string where = TiledMap::origin(g);
        problems_.push_back({level_, pathOf(g), rule, where.empty() ? detail : detail + " [" + where + "]"});
    }

    void checkObjective() {
        // Stays null when the component is missing; checkObjectiveItems then skips the star
        // target, as it cannot tell whether enemies or cages count.
        objective_ = root_.getComponent<SetObjective>();
        if (!objective_)
            fail(&root_, "objective kind", "the level root has no SetObjective, so the third star cannot be judged");
    }

    // The coin target adds, for each top-level section, its first child's child count less one.
    void checkCoinSections() {
        Transform& root = root_.transform();
        for (int s = 0; s < root.childCount(); ++s) {
            Transform* section = root.getChild(s);
            // A section with no children has no first child to count, so it is passed over instead
            // of reported.
            if (section->childCount() == 0) continue;
            Transform* group = section->getChild(0);
            int coins = 0, others = 0;
            for (int i = 0; i < group->childCount(); ++i) {
                GameObject* c = group->getChild(i)->gameObject();
                // Only direct children are recorded. A coin nested one level deeper is missing
                // from the set, and checkCoin reports it, because the target counts direct
                // children alone.
                grouped_.insert(c);
                (looksLikeCoin(*c) ? coins : others) += 1;
            }
            // Exactly one non-coin makes the "child count less one" come out right: 10 coins and 1
            // other object give 11 - 1 = 10. With no other object the target would be 9, with two
            // it would be 11, more than there are coins to collect.
            if (others != 1)
                fail(group->gameObject(), "coin group",
                     "a section's first child must hold the section's coins plus exactly one other object; found " +
                         std::to_string(coins) + " coins and " + std::to_string(others) + " other objects");
        }
    }

    void checkTagAndName(GameObject& g) {
        if (!knownTags.count(g.tag)) {
            std::string hint;
            // Suggests a known tag that matches after folding, with one final "s" allowed on
            // either side: "hero" leads to "Hero" and "Coin" to "Coins". If several match, the
            // last in the set's order is the one shown.
            for (const std::string& t : knownTags)
                if (folded(t) == folded(g.tag) || folded(t) + "s" == folded(g.tag) || folded(t) == folded(g.tag) + "s")
                    hint = "; did you mean \"" + t + "\"?";
            fail(&g, "tag", "tag \"" + g.tag + "\" is not one the game looks for" + hint);
        }
        // Unlike tags, a name may be anything; it is reported only when it folds to a known name
        // without being equal to it, as "drop_down" does with "DropDown".
        for (const std::string& n : knownNames)
            if (g.name != n && folded(g.name) == folded(n))
                fail(&g, "name", "name \"" + g.name + "\" is not spelled as the game looks for it: \"" + n + "\"");
    }

    void checkCoin(GameObject& g) {
        if (!looksLikeCoin(g)) return;
        // The four conditions are judged together and the message states what was found for each,
        // so one report covers all that the coin lacks. Whether it sits in a group is looked at
        // only once the coin itself is well formed.
        if (!g.compareTag("Coins") || !g.getComponent<Coins>() || !hasTrigger(g) || g.layer != coinLayer)
            fail(&g, "collectable coin",
                 "a coin needs the tag \"Coins\", a Coins component, a trigger collider and layer 12 (found tag \"" +
                     g.tag + "\", " + (g.getComponent<Coins>() ? "a" : "no") + " Coins component, " +
                     (hasTrigger(g) ? "a" : "no") + " trigger, layer " + std::to_string(g.layer) +
                     "); place the prefab Pickups/Coin");
        else if (!grouped_.count(&g) && activeInLevel(g, root_, enterable_))
            fail(&g, "coin group", "coin outside every section's coin group: the coin target does not count it");
    }

    // The trigger must be on the zone's own object: hasTrigger does not look at children or
    // parents.
    void checkZone(GameObject& g) {
        if (g.getComponent<TrigerHandler>() && !hasTrigger(g))
            fail(&g, "zone", "a TrigerHandler zone needs a trigger collider on its own object");
    }

    void checkPassage(const GameObject& zone, const char* why) {
        if (!zone.getComponent<LevelToSub>())
            fail(&zone, "door", std::string(why) + " needs a LevelToSub on the same object");
    }

    // Works in two steps: objects marked as passages by tag or name must carry a LevelToSub, and
    // then any object with a LevelToSub, marked or not, has its references checked.
    void checkDoor(GameObject& g) {
        if (g.compareTag("House") || g.compareTag("HouseDoor") || g.compareTag("SubLvlInsta"))
            checkPassage(g, ("a \"" + g.tag + "\" zone").c_str());
        else if (g.name == "Portal" && g.getComponent<TrigerHandler>())
            checkPassage(g, "a portal");
        LevelToSub* door = g.getComponent<LevelToSub>();
        if (!door) return;
        const char* fields[] = {"Level", "LvlEnterPos", "Sub_Level", "SubEnterPos"};
        // The order matches the names in `fields`, and refs[0] and refs[2] are read below as the
        // two level parts, so both arrays must be reordered together.
        GameObject* refs[] = {door->Level.get(), door->LvlEnterPos.get(), door->Sub_Level.get(), door->SubEnterPos.get()};
        for (int i = 0; i < 4; ++i)
            if (!refs[i]) fail(&g, "door", std::string("LevelToSub.") + fields[i] + " is not set");
        GameObject* main = refs[0];
        GameObject* sub = refs[2];
        if (main && sub) {
            // Tested before the active states, because an object compared with itself would also
            // fail that test and give a misleading second report.
            if (main == sub) fail(&g, "door", "LevelToSub.Level and Sub_Level are the same object");
            else if (main->activeSelf() == sub->activeSelf())
                fail(&g, "door", std::string("exactly one of Level (") + pathOf(main) + ") and Sub_Level (" +
                                     pathOf(sub) + ") must start active; both are " +
                                     (main->activeSelf() ? "active" : "inactive"));
            // An unset SubEnterPos was already reported in the loop above, so here only one that
            // is set but lies elsewhere counts.
            if (door->SubEnterPos && !door->SubEnterPos->transform().isChildOf(&sub->transform()))
                fail(&g, "door", "SubEnterPos lies outside Sub_Level: the hero would arrive in a hidden part");
        }
    }

    void checkSpring(GameObject& g) {
        // An object named "MushroomLight" is a light spring whatever its tag, but it plays the
        // state "SpringUp" like the heavy ones; other light springs need "SpringAnim".
        bool heavy = g.compareTag("Spring"), light = g.compareTag("SpringLight") || g.name == "MushroomLight";
        if (!heavy && !light) return;
        Spring* spring = g.getComponent<Spring>();
        if (!spring) {
            // A spring may consist of several objects with the same tag. One that has a solid
            // collider and no trigger is taken for the launching part and needs no Spring
            // component.
            if (g.getComponent<Collider>() && !hasTrigger(g)) return; // the launching collider of a spring
            fail(&g, "spring", "a \"" + g.tag + "\" object needs a Spring component");
            return;
        }
        Animator* anim = g.getComponent<Animator>();
        const char* state = heavy || g.name == "MushroomLight" ? "SpringUp" : "SpringAnim";
        if (!hasState(anim, state)) fail(&g, "spring", std::string("the spring's animator has no state \"") + state + "\"");
        // BonusLevel is a requirement for heavy springs only, so the light ones are finished here.
        if (!heavy) return;
        GameObject* bonus = spring->BonusLevel.get();
        if (!bonus) {
            fail(&g, "spring", "a heavy spring's BonusLevel is not set");
            return;
        }
        // The door is addressed purely by position, as child 3 and then its child 0. Inserting or
        // reordering children of the bonus level breaks this link even when all the objects are
        // still there.
        Transform* room = bonus->transform().childCount() > 3 ? bonus->transform().getChild(3) : nullptr;
        Transform* door = room && room->childCount() > 0 ? room->getChild(0) : nullptr;
        if (!door || !door->gameObject()->getComponent<LevelToSub>())
            fail(&g, "spring", "BonusLevel " + pathOf(bonus) +
                                   " needs a child 3 whose child 0 carries the LevelToSub into the bonus room");
    }

    // Covers two unrelated kinds in one pass: an object named "TriggeredPlatform", which finds its
    // door by a path from its parent, and any object with a MovingPlatformScript, which acts as
    // the sensor beneath a platform body.
    void checkPlatform(GameObject& g) {
        if (g.name == "TriggeredPlatform") {
            Transform* parent = g.transform().parent();
            Transform* door = parent ? parent->find("staticobjects/door") : nullptr;
            if (!door || !door->gameObject()->getComponent<LevelToSub>())
                fail(&g, "triggered platform", "its parent needs a \"staticobjects/door\" object with a LevelToSub");
        }
        if (!g.getComponent<MovingPlatformScript>()) return;
        if (!hasTrigger(g)) fail(&g, "platform", "a platform sensor needs a trigger collider");
        Transform* platform = g.transform().parent();
        if (!platform) {
            fail(&g, "platform", "a platform sensor must be a child of its platform");
            return;
        }
        GameObject* body = platform->gameObject();
        // Counts only box colliders that are not triggers, so a platform that has nothing but its
        // sensing area is not solid.
        auto solid = [](const GameObject* o) {
            for (BoxCollider* b : o->getComponents<BoxCollider>())
                if (!b->isTrigger) return true;
            return false;
        };
        if (!solid(body) || !body->getComponent<Rigidbody>())
            fail(body, "platform", "a platform needs a solid box collider and a rigid body on its own object");
        // Child 0 must be the second collider and not the sensor. If the sensor comes first among
        // the platform's children, the comparison with `g` catches it.
        Transform* lip = platform->childCount() > 0 ? platform->getChild(0) : nullptr;
        if (!lip || lip->gameObject() == &g || !solid(lip->gameObject()))
            fail(body, "platform", "a platform's child 0 needs a second solid box collider");
    }

    // Shared by both cage fields of the arena; `field` is there to name the failing one in the
    // message. The animator is looked for on the gate's child 0, so one on the gate object itself
    // does not count.
    void checkGate(const GameObject& arena, GameObject* gate, const char* field) {
        if (!gate) {
            fail(&arena, "arena", std::string("BossCageTrigger.") + field + " is not set");
            return;
        }
        Transform* first = gate->transform().childCount() > 0 ? gate->transform().getChild(0) : nullptr;
        Animator* anim = first ? first->gameObject()->getComponent<Animator>() : nullptr;
        if (!hasState(anim, "CageGate") || !hasState(anim, "CageGateOff"))
            fail(gate, "arena", std::string(field) +
                                    "'s child 0 needs an animator with the states \"CageGate\" and \"CageGateOff\"");
    }

    void checkArena(GameObject& g) {
        auto* arena = g.getComponent<BossCageTrigger>();
        if (!arena) return;
        if (g.name != "CageTrigger")
            fail(&g, "arena", "the arena zone must be named \"CageTrigger\" (found \"" + g.name + "\")");
        if (!hasTrigger(g)) fail(&g, "arena", "the arena zone needs a trigger box collider");
        checkGate(g, arena->CageOne.get(), "CageOne");
        checkGate(g, arena->CageTwo.get(), "CageTwo");
        if (!arena->Boss) fail(&g, "arena", "BossCageTrigger.Boss is not set");
        else if (!arena->Boss->getComponent<BossEnemyBase>())
            fail(&g, "arena", "BossCageTrigger.Boss " + pathOf(arena->Boss.get()) + " carries no boss component");
        // Cannons are optional: an unset one is skipped, and one that is set must be able to play
        // "Fire".
        for (Animator* cannon : {arena->Cannon1.get(), arena->Cannon2.get()})
            if (cannon && !hasState(cannon, "Fire"))
                fail(cannon->gameObject(), "arena", "an arena cannon's animator has no state \"Fire\"");
    }

    // The boss zone and the boss body share a root; the body is child 1 and its kind is named.
    void checkBossZone(GameObject& g) {
        if (!g.compareTag("BossHelper")) return;
        Transform* root = g.transform().parent();
        // Child 1 requires at least two children; with fewer, or with no parent, the body is null
        // and the rule ends after one report.
        Transform* body = root && root->childCount() > 1 ? root->getChild(1) : nullptr;
        if (!body) {
            fail(&g, "boss zone", "the boss root needs the boss body as child 1");
            return;
        }
        GameObject* b = body->gameObject();
        // The order of the cases matters: the body's name "BossShooting" decides first, then the
        // root's name "BossBlue", and anything else must be a plain BossEnemy. A "BossShooting"
        // body under a "BossBlue" root therefore needs ShootingBossEnemy.
        bool ok = b->name == "BossShooting"             ? b->getComponent<ShootingBossEnemy>() != nullptr
                  : root->gameObject()->name == "BossBlue" ? b->getComponent<Orcenemyboss>() != nullptr
                                                           : b->getComponent<BossEnemy>() != nullptr;
        if (!ok)
            fail(b, "boss zone", "child 1 of the boss root lacks the boss component its name selects "
                                 "(\"BossShooting\": ShootingBossEnemy, root \"BossBlue\": Orcenemyboss, else BossEnemy)");
    }

    void checkPlate(GameObject& g) {
        if (g.name != "TriggerDoorTrigger") return;
        Transform* parent = g.transform().parent();
        // Child 0 always exists here, since the plate itself is a child of that parent. If the
        // plate comes first it would be its own gate, which the next test rejects.
        Transform* gate = parent ? parent->getChild(0) : nullptr;
        if (!gate || gate->gameObject() == &g || !gate->gameObject()->getComponent<Animator>() || gate->childCount() < 2)
            fail(&g, "plate", "the gate must be child 0 of the plate's parent, with an animator and a child 1 "
                              "that shows while it is shut");
        else if (!hasState(gate->gameObject()->getComponent<Animator>(), "TriggeredGate"))
            fail(gate->gameObject(), "plate", "the gate's animator has no state \"TriggeredGate\"");
    }

    void checkCage(GameObject& g) {
        if (!g.compareTag("Cage") && !g.compareTag("CageMonkey")) return;
        // Counted before the wiring is checked, so a cage with a missing reference is reported for
        // that and does not also lower the star target's count.
        ++cages_;
        auto* zone = g.getComponent<TrigerHandler>();
        // The tag selects the field: "Cage" uses anim and "CageMonkey" uses anim2. Setting the
        // other one does not satisfy the rule.
        Animator* hope = zone ? (g.compareTag("Cage") ? zone->anim.get() : zone->anim2.get()) : nullptr;
        if (!zone || !hope)
            fail(&g, "cage", std::string("a cage zone needs a TrigerHandler with ") +
                                 (g.compareTag("Cage") ? "anim" : "anim2") + " set to the animal's animator");
        if (!g.getComponent<Animator>() && !g.getComponentInParent<Animator>())
            fail(&g, "cage", "the cage zone needs the cage's animator (trigger \"Free\")");
        // A zone directly under the level root has no cage object of its own, so removing its
        // parent would take the whole level with it.
        if (g.transform().parent() == &root_.transform() || !g.transform().parent())
            fail(&g, "cage", "the cage zone must sit under the cage's own root, which is removed once freed");
    }

    void checkObjectiveItems() {
        int bombs = 0, enemies = 0;
        for (GameObject* g : all_) {
            if (!activeInLevel(*g, root_, enterable_)) continue;
            if (g->compareTag("Bomb") && g->getComponent<TrigerHandler>()) ++bombs;
            if (isEnemy(*g)) ++enemies;
        }
        // Compares only for too few. More items than needed pass, and a need of 0 can never fail.
        if (bombs < needs_.objectiveItems)
            fail(&root_, "objective items", std::to_string(bombs) + " \"Bomb\" items, but ObjectiveNumber needs " +
                                                std::to_string(needs_.objectiveItems));
        if (!objective_) return;
        bool kill = objective_->ObjType == ObjectiveType::EnemyKill;
        // The objective's kind decides what the target is measured against: enemies in play for
        // EnemyKill, cage zones for any other kind.
        int have = kill ? enemies : cages_;
        if (have < needs_.starTargetEnemy)
            fail(&root_, "star target", std::to_string(have) + (kill ? " enemies" : " cages") +
                                            ", but StarTargetEnemy needs " + std::to_string(needs_.starTargetEnemy) +
                                            " for the third star");
    }

    // A finish zone the hero can stand in or jump into from a solid surface under or beside it.
    void checkFinish() {
        // Gathered here apart from solids_, which is filled only after this rule has run. Moving
        // platforms count as surfaces too.
        std::vector<Rect> surfaces;
        for (GameObject* g : all_) {
            if (!activeInLevel(*g, root_, enterable_) || !(g->compareTag("platform") || g->compareTag("Static"))) continue;
            for (BoxCollider* b : g->getComponents<BoxCollider>())
                if (!b->isTrigger) surfaces.push_back(*worldRect(*b));
        }
        GameObject* first = nullptr;
        for (GameObject* g : all_) {
            if (!g->compareTag("Finish") || !g->getComponent<TrigerHandler>()) continue;
            // Remembers the first zone even when it is switched off, so the report can point at
            // it; null at the end means that no such zone exists at all.
            if (!first) first = g;
            if (!activeInLevel(*g, root_, enterable_)) continue;
            for (BoxCollider* b : g->getComponents<BoxCollider>()) {
                if (!b->isTrigger) continue;
                Rect zone = *worldRect(*b);
                // One reachable zone is enough for the whole level. Vertically, a surface may lie
                // up to 1.2 + 2.1 = 3.3 units below the zone's bottom, hero height plus jump, and
                // no higher than its top; sideways it may fall short by 0.5. A floor at 0 thus
                // reaches a zone starting at 3.2 but not one starting at 3.5.
                for (const Rect& s : surfaces)
                    if (s.left <= zone.right + finishSideSlack && s.right >= zone.left - finishSideSlack &&
                        s.top <= zone.top && s.top + heroHeight + jumpPeak >= zone.bottom)
                        return;
            }
        }
        if (!first) fail(&root_, "finish", "no active \"Finish\" zone with a TrigerHandler: the level cannot end");
        else
            fail(first, "finish", "no solid \"platform\" or \"Static\" surface under or beside the finish zone "
                                  "within a jump: the hero cannot reach it");
    }

    // ---- the world's shape: floors, walls, gates, pits -------------------------------------

    // A solid box the hero can stand on or walk into, in one area: the main level or one sub-level.
    struct Solid {
        Rect r;
        // An object with several solid boxes yields several entries that share this pointer;
        // comparing it keeps an object from being judged against its own other boxes.
        GameObject* g;
        // Compared by address. Two sub-levels may overlap in world coordinates, and this keeps a
        // floor in one from closing or bridging something in the other.
        const GameObject* area;
        bool moves; // a platform with a rigid body rides, drops or rolls: it is no floor
    };

    // The sub-level or bonus room an object belongs to, or the level root for the main level.
    const GameObject* areaOf(const GameObject& g) const {
        for (const Transform* t = &g.transform(); t; t = t->parent()) {
            if (enterable_.count(t->gameObject())) return t->gameObject();
            if (t->gameObject() == &root_) break;
        }
        return &root_;
    }

    void collectSolids() {
        for (GameObject* g : all_) {
            if (!activeInLevel(*g, root_, enterable_) || !(g->compareTag("platform") || g->compareTag("Static"))) continue;
            bool moves = false; // on a rigid body of its own or of a platform it is part of
            // Looks at all ancestors, because a solid part of a platform moves along with a rigid
            // body higher up the tree.
            for (const Transform* t = &g->transform(); t && !moves; t = t->parent()) moves = t->gameObject()->getComponent<Rigidbody>();
            for (BoxCollider* b : g->getComponents<BoxCollider>())
                if (!b->isTrigger) solids_.push_back({*worldRect(*b), g, areaOf(*g), moves});
        }
    }

    // The highest point a jump reaches over the wall `w`'s face at x `face`, from surfaces of the
    // same area on the side `from` (-1 left of the face, +1 right of it).
    float highestJumpAt(const Solid& w, float face, int from) const {
        // This very low start value is returned when nothing stands in front of the face. Any real
        // wall then exceeds it, so a wall that nobody can approach passes.
        float best = -1e9f;
        for (const Solid& s : solids_) {
            if (s.area != w.area || s.g == w.g) continue;
            // In front of the face: the surface reaches out to that side (a floor may run on under it).
            const bool inFront = from < 0 ? s.r.left < face - tolerance : s.r.right > face + tolerance;
            const float gap = std::max(0.0f, from < 0 ? face - s.r.right : s.r.left - face);
            if (!inFront || gap > runningJump) continue;
            best = std::max(best, s.r.top + jumpReach(gap));
        }
        return best;
    }

    // Every area is closed at both ends by a wall no jump tops, and every gap in its floor has a
    // death zone under it: a hero can neither walk off the world nor fall through it for ever.
    void checkEndsAndFalls() {
        std::set<const GameObject*> areas;
        for (const Solid& s : solids_) areas.insert(s.area);
        for (const GameObject* area : areas) {
            // The area's lowest fixed "platform" top is its ground level. "Static" boxes do not
            // set it, but they can be part of the floor once it is known, as the second loop has
            // no tag test.
            float base = 1e9f;
            for (const Solid& s : solids_)
                if (s.area == area && !s.moves && s.g->compareTag("platform")) base = std::min(base, s.r.top);
            if (base > 1e8f) continue; // no ground to walk on
            std::vector<const Solid*> floor;
            for (const Solid& s : solids_)
                if (s.area == area && !s.moves && s.r.top <= base + floorBand) floor.push_back(&s);
            std::sort(floor.begin(), floor.end(), [](const Solid* a, const Solid* b) { return a->r.left < b->r.left; });
            // The list cannot be empty, because the box that set `base` meets the floor test
            // itself.
            const Solid* first = floor.front();
            // The piece sorted last need not reach furthest right: with pieces from 0 to 20 and
            // from 5 to 8, the second sorts last but the floor ends at 20. Hence the separate
            // search by right edge.
            const Solid* last = *std::max_element(floor.begin(), floor.end(),
                                                  [](const Solid* a, const Solid* b) { return a->r.right < b->r.right; });
            checkEnd(*first, first->r.left, -1, base);
            checkEnd(*last, last->r.right, +1, base);
            // Gaps between the merged floor pieces, each to be covered by death zones below the floor.
            float reach = first->r.right;
            for (const Solid* piece : floor) {
                if (piece->r.left > reach + tolerance) {
                    checkPit(*piece, area, reach, piece->r.left, base);
                    checkPitWidth(*piece, area, reach, piece->r.left, base);
                }
                // Taking the maximum keeps a short piece lying within a longer one from pulling
                // the reach back and opening a false gap.
                reach = std::max(reach, piece->r.right);
            }
        }
    }

    // Looks for one wall that closes the end and returns at the first that does. `side` is -1 for
    // the left end and +1 for the right, and the jump is measured from the opposite, inner side of
    // the wall.
    void checkEnd(const Solid& piece, float end, int side, float base) {
        float best = -1e9f;
        const Solid* closest = nullptr;
        for (const Solid& w : solids_) {
            if (w.area != piece.area || w.moves || w.g == piece.g) continue;
            // The wall's inner face stands at the floor's end or a little inside it.
            const float face = side < 0 ? w.r.right : w.r.left;
            const float inside = side < 0 ? face - end : end - face;
            // The bottom test rejects walls that hang above the ground, since the hero could walk
            // out beneath them.
            if (inside < -tolerance || inside > endSlack || w.r.bottom > base + tolerance) continue;
            const float jump = highestJumpAt(w, face, side < 0 ? +1 : -1);
            // With the floor's top at 0 running up to the wall, the jump reaches 2.1, so the
            // wall's top must be at 2.3 or higher. Any box near the wall raises that demand by its
            // own height.
            if (w.r.top >= jump + clearance) return;
            // Keeps the wall that comes nearest to being high enough, so the report names the one
            // to raise instead of claiming that the end is open.
            if (w.r.top - jump > best) best = w.r.top - jump, closest = &w;
        }
        const char* which = side < 0 ? "left" : "right";
        char at[32];
        std::snprintf(at, sizeof at, "%.2f", end);
        fail(piece.g, "level ends",
             std::string("nothing closes the ") + which + " end of the floor at x " + at +
                 (closest ? ": " + pathOf(closest->g) + " stands there but a jump clears it"
                          : ": the hero walks off the world and falls for ever; place a Platforms/WorldEnd wall there"));
    }

    void checkPit(const Solid& after, const GameObject* area, float from, float to, float base) {
        std::vector<std::pair<float, float>> zones;
        for (GameObject* g : all_) {
            if (!g->compareTag("DieCollider") || !g->getComponent<TrigerHandler>() || areaOf(*g) != area ||
                !activeInLevel(*g, root_, enterable_))
                continue;
            for (BoxCollider* b : g->getComponents<BoxCollider>()) {
                Rect r = *worldRect(*b);
                // The zone's top must lie below the ground level; one reaching up to the floor
                // would not count as lying under the gap.
                if (b->isTrigger && r.top < base) zones.push_back({r.left, r.right});
            }
        }
        std::sort(zones.begin(), zones.end());
        // For a gap from 10 to 16, zones 9 to 13 and 13 to 17 move this from 10 to 13 to 17, and
        // the gap is covered. With 9 to 12 and 13 to 17 it stops at 12, as the second zone starts
        // beyond it. The sweep depends on the zones being sorted by left edge.
        float covered = from;
        for (const auto& [l, r] : zones)
            if (l <= covered + tolerance) covered = std::max(covered, r);
        if (covered >= to - tolerance) return;
        char span[64];
        std::snprintf(span, sizeof span, "%.2f to %.2f", from, to);
        fail(after.g, "fall", std::string("the floor has a gap from x ") + span +
                                  " with no \"DieCollider\" zone under all of it: a hero who falls in falls for ever");
    }

    // A pit must be crossable by a jump at walking speed: the stretches between the floor and any
    // fixed stepping stone in it (one a jump from the floor can land on) are each no longer than
    // that jump, unless something that lifts or carries the hero (a spring, a moving platform or
    // raft) stands over or beside the pit.
    void checkPitWidth(const Solid& after, const GameObject* area, float from, float to, float base) {
        // A moving solid within one walking jump of either edge settles the matter, whatever its
        // height or path.
        for (const Solid& s : solids_)
            if (s.area == area && s.moves && s.r.right >= from - walkingJump && s.r.left <= to + walkingJump) return;
        for (GameObject* g : all_)
            if ((g->compareTag("Spring") || g->compareTag("SpringLight")) && areaOf(*g) == area &&
                activeInLevel(*g, root_, enterable_)) {
                // Springs are judged by their position alone, not by a collider, with the same
                // allowance of one jump on either side.
                const float x = g->transform().position().x;
                if (x >= from - walkingJump && x <= to + walkingJump) return;
            }
        std::vector<std::pair<float, float>> stones;
        // A stone must be above the floor band, as a lower box would already be floor and split
        // the gap, and no higher than a jump from ground level. Its edges are cut to the pit, so
        // one reaching in from outside counts just for the part over the gap.
        for (const Solid& s : solids_)
            if (s.area == area && !s.moves && s.r.right > from + tolerance && s.r.left < to - tolerance &&
                s.r.top > base + floorBand && s.r.top <= base + jumpPeak)
                stones.push_back({std::max(from, s.r.left), std::min(to, s.r.right)});
        std::sort(stones.begin(), stones.end());
        float at = from, widest = 0, widestFrom = from;
        auto span = [&](float l, float r) {
            // The strict comparison keeps the leftmost of several equally wide stretches for the
            // report.
            if (r - l > widest) widest = r - l, widestFrom = l;
        };
        // For a pit from 10 to 18 with a stone from 12.5 to 14, the stretches are 2.5 and 4, and 4
        // exceeds the limit of about 3.12. With the stone ending at 15 they are 2.5 and 3, and the
        // pit passes.
        for (const auto& [l, r] : stones) {
            if (l > at) span(at, l);
            at = std::max(at, r);
        }
        // Adds the stretch from the last stone to the far edge. With no stones at all, this is the
        // whole pit.
        span(at, to);
        if (widest <= walkingJump + tolerance) return;
        char detail[200];
        std::snprintf(detail, sizeof detail,
                      "the pit from x %.2f to %.2f is %.2f wide at x %.2f, longer than a jump at walking speed "
                      "(%.2f): narrow it, or add a stepping stone, a spring or a moving platform",
                      from, to, widest, widestFrom, walkingJump);
        fail(after.g, "pit width", detail);
    }

    // A finish gate's solid wall rises above the highest jump from anything in front of it.
    void checkGateHeight(GameObject& gate) {
        if (!gate.compareTag("FinishTrigger") || !activeInLevel(gate, root_, enterable_)) return;
        // Picks the tallest solid box in the gate's part of the tree, so the frame's lower pieces
        // do not decide the result.
        const Solid* wall = nullptr;
        for (const Solid& s : solids_)
            if (s.g->transform().isChildOf(&gate.transform()) && (!wall || s.r.top > wall->r.top)) wall = &s;
        if (!wall) {
            fail(&gate, "gate", "the gate has no solid \"Static\" collider: it blocks nothing");
            return;
        }
        // The jump is measured at the wall's left face from surfaces on the left, so the rule
        // assumes that the hero arrives from that side.
        const float jump = highestJumpAt(*wall, wall->r.left, -1);
        if (wall->r.top >= jump + clearance) return;
        char detail[160];
        std::snprintf(detail, sizeof detail, "the gate's wall reaches %.2f but a jump from in front of it reaches %.2f: "
                                             "the hero jumps over it; it needs %.2f", wall->r.top, jump, jump + clearance);
        fail(wall->g, "gate", detail);
    }

    // A rolling log or stone is removed once it passes its end marker: nothing solid may stand in
    // its way there, or it parks against it for good.
    void checkRollingPath(GameObject& zone) {
        auto* start = zone.getComponent<spikyLog>();
        if (!start || zone.name != "RollingStoneTrigger" || !activeInLevel(zone, root_, enterable_)) return;
        // The hazard is a chain of three: the start zone sits on the log, the log on the hazard
        // object, and the hazard's child 0 is the end marker.
        Transform* log = zone.transform().parent();
        Transform* hazard = log ? log->parent() : nullptr;
        if (!hazard || hazard->childCount() == 0) {
            fail(&zone, "rolling hazard", "the start zone must sit on a log whose parent has the end marker as child 0");
            return;
        }
        // The way runs from the log leftwards to the marker, so `to` is the smaller value in the
        // range tests below.
        const float from = log->position().x, to = hazard->getChild(0)->position().x;
        float base = 1e9f; // the floor under the log's way
        // Takes the lowest top among the fixed boxes that touch the way and do not lie above the
        // log. If none is found, the log's own height stands in.
        for (const Solid& s : solids_)
            if (!s.moves && s.r.left <= from && s.r.right >= to && s.r.top <= log->position().y + tolerance)
                base = std::min(base, s.r.top);
        if (base > 1e8f) base = log->position().y;
        // Any solid box stops it, whatever its tag (a spring, a cannon), unless it moves itself.
        for (GameObject* g : all_) {
            if (g->getComponentInParent<Rigidbody>() || g->transform().isChildOf(hazard) || !activeInLevel(*g, root_, enterable_))
                continue;
            for (BoxCollider* b : g->getComponents<BoxCollider>()) {
                if (b->isTrigger) continue;
                Rect r = *worldRect(*b);
                // With the floor at 0 and the log at 0.6, a box topping out at 0.4 is rolled over,
                // one topping out at 0.8 blocks, and a ledge whose underside is at 1.2 lies above
                // the limit of 0.6 + 0.5 and is passed beneath.
                if (r.right < to || r.left > from || r.top < base + rollOverHeight || r.bottom > log->position().y + 0.5f)
                    continue;
                fail(hazard->gameObject(), "rolling hazard",
                     pathOf(g) + " stands between the log and its end marker: the log stops against it and is never "
                                 "removed; move the end marker before it");
                // One blocker is enough: the first one found is reported and the rest of the way
                // is not examined.
                return;
            }
        }
    }

    // One entry per solid box. Filled once by collectSolids and left unchanged after that, because
    // the shape rules hold pointers to its elements.
    std::vector<Solid> solids_;
    std::string level_;
    // Held by reference, so the level must outlive the checker.
    GameObject& root_;
    LevelNeeds needs_;
    // Every object of the level in tree order, switched-off ones included; rules that care about
    // play test activeInLevel themselves.
    std::vector<GameObject*> all_;
    // The direct children of all coin groups, coins and other objects alike.
    std::set<const GameObject*> grouped_;
    std::set<const GameObject*> enterable_; // sub-levels and bonus rooms
    SetObjective* objective_ = nullptr;
    int cages_ = 0;
    std::vector<LevelProblem> problems_;
};

// Returns the log lines starting with "error" since the last Log::mark(), so a caller must set the
// mark just before the work it wants to judge.
std::vector<std::string> errorLines() {
    std::vector<std::string> out;
    for (const std::string& line : Log::linesSinceMark())
        if (line.rfind("error", 0) == 0) out.push_back(line);
    return out;
}

} // namespace

std::string LevelProblem::message() const { return level + ": " + object + ": " + rule + ": " + detail; }

// Returns one entry per level, by index, from the first object in the scene that has a
// LevelManeger with fields. On failure the result is empty and `error` says why.
std::vector<LevelNeeds> readLevelNeeds(const std::string& scenePath, std::string& error) {
    std::ifstream in(scenePath);
    if (!in) {
        error = "cannot open " + scenePath;
        return {};
    }
    // Parsing with exceptions switched off yields a discarded value for malformed text, which the
    // next test turns into an error message.
    nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    if (scene.is_discarded()) {
        error = scenePath + " is not JSON";
        return {};
    }
    const nlohmann::json* fields = nullptr;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        // Once an object has supplied the fields, the remaining walk returns at once, so the first
        // match in depth-first order holds.
        if (fields || !o.is_object()) return;
        if (auto cs = o.find("components"); cs != o.end() && cs->is_array())
            for (const auto& c : *cs)
                if (c.value("type", "") == "LevelManeger" && c.contains("fields")) fields = &c["fields"];
        if (auto ch = o.find("children"); ch != o.end() && ch->is_array())
            for (const auto& c : *ch) walk(c);
    };
    // By reference: `fields` points into the document.
    if (auto objects = scene.find("objects"); objects != scene.end() && objects->is_array())
        for (const auto& o : *objects) walk(o);
    if (!fields) {
        error = scenePath + " has no LevelManeger with fields";
        return {};
    }
    auto ints = [&](const char* name) {
        std::vector<int> v;
        if (auto f = fields->find(name); f != fields->end() && f->is_array())
            for (const auto& x : *f) v.push_back(x.is_number() ? x.get<int>() : 0);
        return v;
    };
    std::vector<int> objectives = ints("ObjectiveNumber"), stars = ints("StarTargetEnemy");
    // Sized by the longer of the two arrays. With three entries in one and two in the other, the
    // third level keeps the default for the value it lacks.
    std::vector<LevelNeeds> out(std::max(objectives.size(), stars.size()));
    for (size_t i = 0; i < out.size(); ++i) {
        if (i < objectives.size()) out[i].objectiveItems = objectives[i];
        if (i < stars.size()) out[i].starTargetEnemy = stars[i];
    }
    return out;
}

// Chooses the reader by the ".tmj" ending and treats everything else as scene JSON. Null means
// failure; a non-null result may still come with entries in `readerErrors`, so callers have to
// look at both.
GameObject* loadLevelFile(const std::string& path, std::string& error, std::vector<std::string>& readerErrors) {
    // Set before parsing, so errorLines() returns what this load logged and nothing from earlier
    // ones.
    Log::mark();
    bool isMap = path.size() > 4 && path.compare(path.size() - 4, 4, ".tmj") == 0;
    auto parsed = isMap ? TiledMap::parseFile(path, error) : SceneIO::parseFile(path, error);
    if (!parsed) return nullptr;
    std::vector<GameObject*> roots = isMap ? TiledMap::build(*parsed, Engine::current().templateStore())
                                           : SceneIO::build(*parsed, Engine::current().templateStore());
    readerErrors = errorLines();
    if (roots.empty()) {
        error = path + " holds no object";
        return nullptr;
    }
    // Only the first root is handed back; a file is expected to hold its level under a single root
    // object.
    return roots.front();
}

std::vector<LevelProblem> checkLevel(const std::string& levelName, GameObject& root, const LevelNeeds& needs) {
    return Checker(levelName, root, needs).run();
}

// Puts what the reader logged while loading in front of the rule breaches, all in the same list. A
// missing template is also reported as a problem, so the caller has one kind of result to handle.
std::vector<LevelProblem> checkShippedLevel(const std::string& levelName, const LevelNeeds& needs) {
    Log::mark();
    GameObject* root = Resources::load("Levels/" + levelName);
    // Collected right after loading, before the rules run, so that nothing logged during the
    // checks passes for a reader error.
    std::vector<std::string> reader = errorLines();
    std::vector<LevelProblem> out;
    for (const std::string& line : reader) out.push_back({levelName, levelName, "reader", line});
    if (!root) {
        out.push_back({levelName, levelName, "reader", "no template at Levels/" + levelName});
        return out;
    }
    for (LevelProblem& p : checkLevel(levelName, *root, needs)) out.push_back(std::move(p));
    return out;
}

// ---- statistics --------------------------------------------------------------------------

namespace {

// The figures a level of worlds 2 and 3 is made to.
constexpr float minLength = 150, maxLength = 300;     // units from start to finish
// 100 hero heights are 120 units, so a level of 300 units needs at least 25 enemies, and by the
// limits below between 63 and 125 coins.
constexpr float minEnemies = 10;                      // per 100 hero heights
constexpr float minCoins = 25, maxCoins = 50;         // per 100 hero heights
constexpr int minPowerUps = 2;                        // power-ups and bonus blocks
constexpr int minSecrets = 1;
constexpr float checkpointStretch = 125;              // units: "a checkpoint about every 100 units"

// Parents come before children and siblings keep their order, so the "first" start or finish in
// levelStats is the first in the tree.
void forEachObject(GameObject& g, const std::function<void(GameObject&)>& f) {
    f(g);
    for (int i = 0; i < g.transform().childCount(); ++i) forEachObject(*g.transform().getChild(i)->gameObject(), f);
}

// Blocks tagged "FloatingBarBonus" are not included: levelStats counts them separately, and
// misses() adds the two before comparing.
bool isPowerUp(const GameObject& g) {
    return g.compareTag("Magnet") || g.compareTag("Shield") || g.compareTag("2x") || g.compareTag("FireCollect") ||
           g.compareTag("HammerCollect") || g.getComponent<RegenHealth>();
}

std::string fixed(float v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, double(v));
    return buf;
}

} // namespace

// 15 enemies over 200 units give 15 * 100 * 1.2 / 200 = 9.0. A length of 0, as when the start or
// finish was not found, gives 0 and avoids the division.
float LevelStats::per100(int count) const { return length > 0 ? count * 100 * heroHeight / length : 0; }

// Lists the figures that the level does not meet; an empty list means that it meets all of them.
// The comparisons use the unrounded values, and rounding affects just the text.
std::vector<std::string> LevelStats::misses() const {
    std::vector<std::string> out;
    if (length < minLength) out.push_back("length " + fixed(length, 0) + " < " + fixed(minLength, 0));
    if (length > maxLength) out.push_back("length " + fixed(length, 0) + " > " + fixed(maxLength, 0));
    if (per100(enemies) < minEnemies) out.push_back("enemies " + fixed(per100(enemies), 1) + " < " + fixed(minEnemies, 0));
    if (per100(coins) < minCoins) out.push_back("coins " + fixed(per100(coins), 1) + " < " + fixed(minCoins, 0));
    if (per100(coins) > maxCoins) out.push_back("coins " + fixed(per100(coins), 1) + " > " + fixed(maxCoins, 0));
    if (powerUps + bonusBlocks < minPowerUps)
        out.push_back("power-ups " + std::to_string(powerUps + bonusBlocks) + " < " + std::to_string(minPowerUps));
    if (secrets < minSecrets) out.push_back("no secret");
    if (longestStretch > checkpointStretch) out.push_back("checkpoint gap " + fixed(longestStretch, 0));
    return out;
}

LevelStats levelStats(const std::string& levelName, GameObject& root) {
    LevelStats st;
    st.level = levelName;
    // Areas the hero can be sent into: the sub-levels and bonus rooms behind doors and springs.
    std::set<const GameObject*> enterable, secrets;
    // A separate first pass, because the second one asks activeInLevel, which needs all door and
    // spring targets beforehand.
    forEachObject(root, [&](GameObject& g) {
        if (auto* door = g.getComponent<LevelToSub>())
            if (GameObject* sub = door->Sub_Level.get()) {
                enterable.insert(sub);
                // Only sub-levels that start switched off are secrets; a part the hero begins in
                // is not. The set counts a room once however many doors lead to it, and a spring's
                // bonus room counts only if a door names it too.
                if (!sub->activeSelf()) secrets.insert(sub);
            }
        if (auto* spring = g.getComponent<Spring>()) enterable.insert(spring->BonusLevel.get());
    });
    st.secrets = int(secrets.size());
    std::optional<float> start, finish;
    std::vector<float> checkpoints;
    forEachObject(root, [&](GameObject& g) {
        // Stands before the activity test, so a start marker counts even when it is switched off.
        // The finish, in contrast, must be in play.
        if (g.name == "PlayerStart" && !start) start = g.transform().position().x;
        if (!activeInLevel(g, root, enterable)) return;
        if (g.compareTag("Finish") && g.getComponent<TrigerHandler>() && !finish) finish = g.transform().position().x;
        if (isEnemy(g)) ++st.enemies;
        if (looksLikeCoin(g) && g.getComponent<Coins>()) ++st.coins;
        if (isPowerUp(g)) ++st.powerUps;
        if (g.compareTag("FloatingBarBonus")) ++st.bonusBlocks;
        if (g.getComponent<Checkpoint>()) {
            ++st.checkpoints;
            checkpoints.push_back(g.transform().position().x);
        }
    });
    if (start && finish) {
        // The absolute value lets a level run in either direction. Without both markers, the
        // length and the longest stretch keep their initial values.
        st.length = std::abs(*finish - *start);
        // The stretches between checkpoints that lie on the way from start to finish.
        float lo = std::min(*start, *finish), hi = std::max(*start, *finish);
        // Start and finish count as stops: with start 0, finish 260 and checkpoints at 100 and
        // 180, the stretches are 100, 80 and 80. With no checkpoint in between, the stretch is the
        // whole length.
        std::vector<float> stops = {lo, hi};
        for (float x : checkpoints)
            if (x > lo && x < hi) stops.push_back(x);
        std::sort(stops.begin(), stops.end());
        for (size_t i = 1; i < stops.size(); ++i) st.longestStretch = std::max(st.longestStretch, stops[i] - stops[i - 1]);
    }
    return st;
}

// Builds a Markdown table with one row per level. The cells of a row must follow the heading's
// order, as nothing else ties the two together.
std::string statsTable(const std::vector<LevelStats>& levels) {
    std::string out =
        "| level | length (units) | hero heights | enemies | coins | power-ups + bonus blocks | secrets | checkpoints "
        "| longest stretch without a checkpoint | against the figures |\n"
        "|---|---|---|---|---|---|---|---|---|---|\n";
    // Shows a count with its density, such as "15 (9.0)" for 15 objects at 9.0 per 100 hero
    // heights.
    auto cell = [](const LevelStats& s, int n) { return std::to_string(n) + " (" + fixed(s.per100(n), 1) + ")"; };
    for (const LevelStats& s : levels) {
        std::string level = s.level.rfind("Level", 0) == 0 ? s.level.substr(5) : s.level;
        std::string misses;
        for (const std::string& m : s.misses()) misses += (misses.empty() ? "" : ", ") + m;
        out += "| " + level + " | " + fixed(s.length, 0) + " | " + fixed(s.length / heroHeight, 0) + " | " +
               cell(s, s.enemies) + " | " + cell(s, s.coins) + " | " + std::to_string(s.powerUps) + " + " +
               std::to_string(s.bonusBlocks) + " | " + std::to_string(s.secrets) + " | " + cell(s, s.checkpoints) +
               " | " + fixed(s.longestStretch, 0) + " | " + (misses.empty() ? "meets them" : misses) + " |\n";
    }
    return out;
}

std::vector<std::string> shippedLevelNames(const std::string& assetsDir) {
    namespace fs = std::filesystem;
    // Keyed by number, which puts Level2 before Level10, where sorting by text would not. A level
    // present as both .tmj and .json appears once.
    std::map<int, std::string> byNumber;
    std::error_code ec;
    // Passing the error code makes a folder that cannot be opened yield an empty list instead of
    // an exception.
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(assetsDir) / "Resources" / "Levels", ec)) {
        std::string stem = e.path().stem().string(), ext = e.path().extension().string();
        // A stem of exactly "Level" is turned away here, because all_of over an empty rest would
        // be true and the file would slip in as number 0.
        if ((ext != ".tmj" && ext != ".json") || stem.rfind("Level", 0) != 0 || stem.size() == 5) continue;
        if (!std::all_of(stem.begin() + 5, stem.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        // The digits start after the five letters of "Level", which the tests above have made
        // certain.
        byNumber[std::atoi(stem.c_str() + 5)] = stem;
    }
    std::vector<std::string> out;
    for (auto& [n, name] : byNumber) out.push_back(name);
    return out;
}
