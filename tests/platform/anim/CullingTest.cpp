// Animators far from the camera: what they skip, what they keep doing, and that nothing on screen
// ever shows a stale pose. Each far rig is checked against a twin that always animates.

#include "AnimFixture.h"

#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/RectTransform.h"

#include <glm/gtc/epsilon.hpp>

namespace {

// A spinning part with a beat event, a tint, a part that carries a collider, a flag and a field
// of a game component; a trigger leads to a second state with its own event.
const char* rigJson = R"({
  "parameters": {"Go": "trigger"},
  "default": "spin",
  "states": [
    {"name": "spin", "loop": true,
     "clip": {"length": 1, "loop": true,
              "tracks": [
                {"path": "Sprite", "property": "scale", "keys": [[0, [1, 1]], [0.5, [0.25, 1]], [1, [1, 1]]]},
                {"path": "Sprite", "property": "color", "keys": [[0, "#ffffff"], [1, "#ff0000"]]},
                {"path": "Hitbox", "property": "position", "keys": [[0, [0, 0]], [1, [2, 0]]]},
                {"path": "Flag", "property": "active", "keys": [[0, true], [0.5, false]]},
                {"path": "", "component": "AnimDummy", "field": "power", "keys": [[0, 0], [1, 10]]}
              ],
              "events": [{"time": 0.25, "handler": "hit"}]},
     "transitions": [{"to": "done", "when": ["Go"]}]},
    {"name": "done", "loop": false,
     "clip": {"length": 0.5,
              "tracks": [{"path": "Sprite", "property": "position", "keys": [[0, [0, 0]], [0.5, [0, 1]]]}],
              "events": [{"time": 0.4, "handler": "hitN", "int": 2}]}}
  ]
})";

struct Parts {
    GameObject* root = nullptr;
    Animator* animator = nullptr;
    AnimDummy* dummy = nullptr;
    Transform* sprite = nullptr;
    SpriteRenderer* tint = nullptr;
    Transform* hitbox = nullptr;
    GameObject* flag = nullptr;
};

struct Culling : AnimFixture {
    Culling() {
        Screen::setSize(1280, 720);  // other tests in this binary draw at other sizes
        GameObject* cam = engine.createObject("Main Camera");
        camera = cam->addComponent<Camera>();
        camera->orthographicSize = 2.8f;  // the game's: 10 x 5.6 units on screen
        cam->transform().localPosition = {0, 0, -10};
        system = engine.system<AnimationSystem>();
        shared = controller(rigJson);
    }

    Parts rig(float x, const std::string& name = "Rig") {
        Parts p;
        p.root = engine.createObject(name);
        p.root->transform().localPosition = {x, 0, 0};
        p.dummy = p.root->addComponent<AnimDummy>();
        GameObject* s = child(p.root, "Sprite");
        p.sprite = &s->transform();
        p.tint = s->addComponent<SpriteRenderer>();
        GameObject* h = child(p.root, "Hitbox");
        h->addComponent<BoxCollider>();
        p.hitbox = &h->transform();
        p.flag = child(p.root, "Flag");
        p.animator = p.root->addComponent<Animator>();
        p.animator->controller = {"inline.controller.json", shared};
        return p;
    }

    // The twin's pose, part by part, against the rig's.
    static void expectSamePose(const Parts& a, const Parts& b) {
        EXPECT_TRUE(glm::all(glm::epsilonEqual(a.sprite->localScale, b.sprite->localScale, 1e-5f)));
        EXPECT_TRUE(glm::all(glm::epsilonEqual(a.sprite->localPosition, b.sprite->localPosition, 1e-5f)));
        EXPECT_NEAR(a.tint->color.g, b.tint->color.g, 1e-5f);
        EXPECT_TRUE(glm::all(glm::epsilonEqual(a.hitbox->localPosition, b.hitbox->localPosition, 1e-5f)));
        EXPECT_EQ(a.flag->activeSelf(), b.flag->activeSelf());
        EXPECT_NEAR(a.dummy->power, b.dummy->power, 1e-4f);
    }

    Camera* camera = nullptr;
    AnimationSystem* system = nullptr;
    std::shared_ptr<AnimatorController> shared;
};

TEST_F(Culling, FarRigSkipsOnlyLooksAndKeepsItsClockEventsAndTransitions) {
    Parts far = rig(100), twin = rig(100, "Twin");
    twin.animator->cullingMode = AnimatorCullingMode::AlwaysAnimate;
    frames(3, 0.125f);  // 0.375 s: past the beat event, scale and tint moving
    EXPECT_TRUE(far.animator->poseCulled());
    EXPECT_FALSE(twin.animator->poseCulled());
    EXPECT_EQ(system->culledCount(), 1u);
    // Looks untouched...
    EXPECT_EQ(far.sprite->localScale, glm::vec3(1));
    EXPECT_EQ(far.tint->color.g, Color().g);
    // ...what play may depend on written as usual.
    EXPECT_NEAR(far.hitbox->localPosition.x, twin.hitbox->localPosition.x, 1e-5f);
    EXPECT_NEAR(far.dummy->power, 3.75f, 1e-4f);
    EXPECT_EQ(far.flag->activeSelf(), twin.flag->activeSelf());
    EXPECT_FLOAT_EQ(far.animator->stateTime(), twin.animator->stateTime());
    EXPECT_EQ(far.dummy->calls, twin.dummy->calls);

    far.animator->setTrigger("Go");
    twin.animator->setTrigger("Go");
    frames(5, 0.125f);
    EXPECT_EQ(far.animator->currentState(), "done");
    EXPECT_FLOAT_EQ(far.animator->stateTime(), twin.animator->stateTime());
    EXPECT_EQ(far.dummy->calls, (std::vector<std::string>{"hit", "hitN:2"}));
    EXPECT_EQ(far.dummy->calls, twin.dummy->calls);
    EXPECT_TRUE(Log::linesSinceMark().empty());
}

TEST_F(Culling, RigComingIntoViewHasTheTwinsPoseInThatFrame) {
    // Walking in from far right at 0.3 units a frame, then resting on screen: every frame it is on
    // screen (or within the margin) its pose is the twin's, so it never pops.
    Parts walker = rig(30), twin = rig(30, "Twin");
    twin.animator->cullingMode = AnimatorCullingMode::AlwaysAnimate;
    bool sawCulled = false;
    for (int i = 0; i < 120; ++i) {
        float x = std::max(2.0f, 30 - 0.3f * static_cast<float>(i));
        walker.root->transform().localPosition.x = x;
        twin.root->transform().localPosition.x = x;
        frame(1.0f / 60);
        sawCulled = sawCulled || walker.animator->poseCulled();
        if (x < 4.9f + system->cullMargin) {
            ASSERT_FALSE(walker.animator->poseCulled()) << "frame " << i << " at x " << x;
            expectSamePose(walker, twin);
        }
    }
    EXPECT_TRUE(sawCulled);
}

// A game script that moves the camera after the animators ran, as the camera follow does.
class CameraJump : public Component {
public:
    Transform* camera = nullptr;
    glm::vec3 to{0};
    bool armed = false;
    void lateUpdate() override {
        if (!armed) return;
        camera->localPosition = to;
        armed = false;
    }
};

TEST_F(Culling, CameraJumpingOntoAFarRigInLateUpdatePosesItBeforeTheFrameIsDrawn) {
    Parts far = rig(60), twin = rig(60, "Twin");
    twin.animator->cullingMode = AnimatorCullingMode::AlwaysAnimate;
    frames(2, 0.2f);
    ASSERT_TRUE(far.animator->poseCulled());
    auto* jump = engine.createObject("Jump")->addComponent<CameraJump>();
    jump->camera = camera->transform();
    jump->to = {60, 0, -10};  // a respawn far along the level
    jump->armed = true;
    frame(0.2f);
    EXPECT_FALSE(far.animator->poseCulled());
    EXPECT_EQ(system->culledCount(), 0u);
    expectSamePose(far, twin);
}

TEST_F(Culling, PooledRigSwitchedOnInViewIsPosedInItsFirstFrame) {
    // Far rigs are looked at again only every few frames; one parked far away, switched off,
    // moved on screen and switched on (a pooled object) must not wait for that.
    Parts pooled = rig(200), twin = rig(200, "Twin");
    twin.animator->cullingMode = AnimatorCullingMode::AlwaysAnimate;
    frames(2, 1.0f / 60);
    ASSERT_TRUE(pooled.animator->poseCulled());
    for (Parts* p : {&pooled, &twin}) {
        p->root->setActive(false);
        p->root->transform().localPosition.x = 1;
        p->root->setActive(true);
    }
    frame(1.0f / 60);
    EXPECT_FALSE(pooled.animator->poseCulled());
    expectSamePose(pooled, twin);
}

TEST_F(Culling, NeverCulled) {
    struct Case {
        const char* what;
        bool alwaysAnimate, interfaceElement, noCamera, systemOff;
    };
    const Case cases[] = {
        {"always animate", true, false, false, false},
        {"interface element (canvas units)", false, true, false, false},
        {"no camera", false, false, true, false},
        {"culling switched off", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parts p = rig(500, c.what);
        if (c.alwaysAnimate) p.animator->cullingMode = AnimatorCullingMode::AlwaysAnimate;
        if (c.interfaceElement) p.root->addComponent<RectTransform>();
        camera->gameObject()->setActive(!c.noCamera);
        system->culling = !c.systemOff;
        frames(2, 0.125f);
        EXPECT_FALSE(p.animator->poseCulled());
        EXPECT_NEAR(p.sprite->localScale.x, 0.625f, 1e-5f);  // halfway to 0.25 at 0.25 s
        engine.destroyImmediate(p.root);
        camera->gameObject()->setActive(true);
        system->culling = true;
    }
}

}  // namespace
