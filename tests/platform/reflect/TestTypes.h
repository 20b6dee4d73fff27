#pragma once
// Components, an enum and structs for the data-file tests, and a fixture that runs an engine
// over tests/platform/reflect/fixtures with quiet logging.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"
#include "platform/reflect/SceneIO.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

enum class Mood { Calm, Angry, Sleepy = 5 };

struct Waypoint {
    glm::vec2 at{0.0f};
    float wait = 0; // s
    Ref<GameObject> look;
};

/// A stand-in asset: the test loader accepts paths under sprites/.
struct TestSprite {
    std::string path;
};

class Marker : public Component {
public:
    int id = 0;
};

class SpecialMarker : public Marker {
public:
    std::string note;
};

/// One field of every kind the registry knows.
class Sample : public Component {
public:
    bool flag = false;
    int count = 0;
    long long big = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    Mood mood = Mood::Calm;
    glm::vec2 dir{0.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 rect{0.0f};
    glm::quat turn{1, 0, 0, 0};
    Color tint;
    Ref<GameObject> target;
    Ref<Marker> marker;
    Asset<TestSprite> sprite;
    std::vector<int> scores;
    std::vector<Ref<GameObject>> targets;
    Waypoint home;
    std::vector<Waypoint> route;
    int hidden = 0; // set through the "doubled" property

    static inline int Instance = 0;
};

/// Records, at awake, whether its reference was already in place.
class AwakeProbe : public Component {
public:
    Ref<GameObject> target;
    bool targetSetAtAwake = false;
    int awakes = 0;
    void awake() override {
        ++awakes;
        targetSetAtAwake = bool(target);
    }
};

class AbstractThing : public Component {
public:
    virtual void act() = 0;
};

/// An engine over the fixture folder, logging only to memory.
struct SceneIOTest : ::testing::Test {
    static std::string fixtureDir() { return std::string(CANOPY_TEST_DIR) + "/platform/reflect/fixtures"; }

    SceneIOTest() : engine(fixtureDir()) {
        Log::setEcho(false);
        Log::mark();
    }
    ~SceneIOTest() override {
        Resources::clearCache();
        Log::setEcho(true);
    }

    /// Parses and builds `text` into the active scene and wakes it; empty if it does not parse.
    std::vector<GameObject*> load(const std::string& text, const std::string& source = "test.json") {
        std::string error;
        auto parsed = SceneIO::parseText(text, source, error);
        if (!parsed) {
            Log::error(error);
            return {};
        }
        std::vector<GameObject*> roots = SceneIO::build(*parsed, engine.activeScene());
        for (GameObject* r : roots)
            engine.awakeAndEnable(r);
        return roots;
    }

    /// Writes the active scene's roots.
    std::string writeActive() {
        std::vector<const GameObject*> roots(engine.activeScene().roots().begin(),
                                             engine.activeScene().roots().end());
        return SceneIO::write(roots);
    }

    /// Replaces the active scene with an empty one.
    void clearScene() { engine.replaceActiveScene(std::make_unique<Scene>("Empty", -1)); }

    static std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (auto& line : Log::linesSinceMark())
            if (line.rfind("error: ", 0) == 0) out.push_back(line.substr(7));
        return out;
    }

    static GameObject* child(GameObject* g, int i) { return g->transform().getChild(i)->gameObject(); }

    Engine engine;
};
