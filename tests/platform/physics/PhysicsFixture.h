/*
 * Puts an engine with physics, and gravity of 10 units along -y, inside each test. A test places
 * objects with box(), may hang a Recorder on them, moves time on with step() and then reads what
 * the Recorder gathered. Trigger and collision notices alike end in note(), so events are listed
 * in the order they arrived, whatever their kind.
 */
#pragma once
// A quiet engine with physics, one fixed step per frame, and a component that records notices.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

/// Records every notice as "Kind other-name", and can act inside a notice.
class Recorder : public Component {
public:
    std::vector<std::string> events;
    std::vector<Collision> collisions; // copies; pointers are only good until something is destroyed
    // Runs parallel to events, as note() appends to both: steps[i] belongs to events[i]. The
    // collisions list grows for the three collision kinds alone, so its indices do not match
    // these.
    std::vector<int64_t> steps;        // the fixed step of each event
    std::function<void(const std::string& kind, Collider& other)> react;

    void onTriggerEnter(Collider& c) override { note("TriggerEnter", c); }
    void onTriggerStay(Collider& c) override { note("TriggerStay", c); }
    void onTriggerExit(Collider& c) override { note("TriggerExit", c); }
    void onCollisionEnter(Collision& c) override { noteCollision("CollisionEnter", c); }
    void onCollisionStay(Collision& c) override { noteCollision("CollisionStay", c); }
    void onCollisionExit(Collision& c) override { noteCollision("CollisionExit", c); }

    /// The events without stays, which most tests do not care about.
    std::vector<std::string> changes() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.find("Stay") == std::string::npos) out.push_back(e);
        return out;
    }
    int count(const std::string& event) const {
        int n = 0;
        for (auto& e : events)
            n += e == event;
        return n;
    }

private:
    void note(const char* kind, Collider& other) {
        events.push_back(std::string(kind) + " " + other.gameObject()->name);
        steps.push_back(Engine::current().fixedStepCount());
        // Called last, so a callback finds its own event already stored, and for a collision the
        // copy too.
        if (react) react(kind, other);
    }
    void noteCollision(const char* kind, Collision& c) {
        collisions.push_back(c);
        note(kind, *c.collider);
    }
};

enum class Body { Static, Kinematic, Dynamic };

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() { Log::setEcho(false); }
    ~PhysicsTest() override { Log::setEcho(true); }

    Engine engine;
    // Must stay below engine: members are built in order of declaration, and install() is given
    // the engine.
    PhysicsSystem& physics = PhysicsSystem::install(engine, {0.0f, -10.0f});

    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(Time::fixedDeltaTime);
    }

    GameObject* box(const std::string& name, glm::vec2 at, glm::vec2 size, Body body = Body::Static,
                    bool trigger = false, int layer = 0) {
        GameObject* g = engine.createObject(name);
        g->layer = layer;
        g->transform().localPosition = {at.x, at.y, 0};
        auto* c = g->addComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        // Static means no Rigidbody at all. The other two kinds get one, with isKinematic false
        // for Dynamic.
        if (body != Body::Static) g->addComponent<Rigidbody>()->isKinematic = body == Body::Kinematic;
        return g;
    }

    Recorder* recorder(GameObject* g) { return g->addComponent<Recorder>(); }

    static glm::vec2 xy(GameObject* g) {
        glm::vec3 p = g->transform().position();
        return {p.x, p.y};
    }
};
