#pragma once
// A zone at the end of a level: inside it the walk-back button is switched off.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Button;
class MovementPlayer;

class End : public Component {
public:
    Ref<MovementPlayer> obj; // the hero
    Ref<Button> back;        // the walk-back button

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
};
