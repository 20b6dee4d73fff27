// Light springs and mushrooms bounce the hero; a heavy spring launches it into the bonus room.

#include "../hero/MovementFixture.h"

namespace {

class Spring : public MovementFixture {
protected:
    /// A spring under the hero's next landing spot; the hero drops onto it from 1 unit up.
    GameObject* springAt(float atX, const char* name, const char* tag) {
        GameObject* s = engine->createObject(name);
        s->tag = tag;
        s->transform().localPosition = {atX, 0.25f, 0};
        s->addComponent<BoxCollider>()->size = {1, 0.5f};
        return s;
    }
    /// The highest upward speed in the next `s` seconds.
    float topSpeed(float s) {
        float top = -1e9f;
        for (int i = 0; i < int(s * 60); ++i) {
            frames(1);
            top = std::max(top, body->velocity().y);
        }
        return top;
    }
    void dropOnto(float atX) {
        player->transform().setPosition({atX, 1.6f, 0});
        body->setVelocity({0, 0});
    }
};

TEST_F(Spring, LightBouncesByTheirZoneFlagAndMushroomsAlways) {
    struct Case {
        const char* name;
        const char* tag;
        bool zoneFlag;
        bool bounces;
    };
    const float bounce = hero->jumpPower + hero->TrampolinLight;
    float atX = 5;
    for (Case c : {Case{"Spring", "SpringLight", true, true}, Case{"Spring", "SpringLight", false, false},
                   Case{"MushroomLight", "Untagged", false, true}}) {
        springAt(atX, c.name, c.tag);
        frames(1);
        hero->SpringLight = c.zoneFlag;
        dropOnto(atX);
        float top = topSpeed(0.6f);
        if (c.bounces) {
            EXPECT_NEAR(top, bounce, 0.6f) << c.name << " " << c.zoneFlag;
            EXPECT_FALSE(hero->SpringLight);
        } else {
            EXPECT_LT(top, 1) << c.name << " " << c.zoneFlag;
        }
        atX += 5;
    }
}

TEST_F(Spring, AHeavySpringLaunchesThenEntersTheBonusRoom) {
    hero->SpringDelay = 0.2f;
    hero->trampolinPower = 22;
    GameObject* room = engine->createObject("BonusRoom");
    for (int i = 0; i < 4; ++i) engine->createObject("Part")->transform().setParent(&room->transform(), false);
    GameObject* entry = engine->createObject("Entry");
    entry->transform().setParent(room->transform().getChild(3), false);
    room->transform().localPosition = {50, 20, 0};
    room->setActive(false);
    hero->BonusLevel = room;
    springAt(5, "Spring", "Spring");
    frames(1);
    dropOnto(5);
    float top = topSpeed(0.8f); // the fall, the spring's delay and the launch
    EXPECT_NEAR(top, 22, 1);
    seconds(1.0f);
    EXPECT_TRUE(room->activeSelf());
    EXPECT_NEAR(x(), 50, 0.5f);
    glm::vec3 cam = cameraMovement->transform()->position();
    EXPECT_NEAR(cam.x, x(), 0.5f);
}

} // namespace
