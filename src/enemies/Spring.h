#pragma once
// A spring's trigger zone. A light spring (tag "SpringLight") arms the hero's light bounce while
// the hero is inside; a mushroom ("MushroomLight") only plays its squash, the hero bounces off it
// by itself; a heavy spring (tag "Spring") hands its bonus room to the hero, whose launch then
// carries it there, and goes away 2 s later. The launches are the hero's.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Animator;

class Spring : public Component {
public:
    Ref<Animator> anim;         // the spring's own animator, taken before the first frame
    Ref<GameObject> BonusLevel; // the bonus room a heavy spring leads into

    static constexpr float heavyLifetime = 2; // s of game time a used heavy spring stays

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    void play(const char* state) const;

    bool used_ = false; // a heavy spring is spent on its first touch
};
