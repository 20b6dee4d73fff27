#pragma once
// The coin reward a boss leaves: touching it adds Value coins to the hero's count for the level,
// 20 to the score and one to the level's coin-star counter, once, then removes the pick-up.

#include "platform/core/Component.h"

class Rewarded : public Component {
public:
    int Value = 0;        // coins the pick-up is worth
    bool Counted = false; // collected already

    void onTriggerEnter(Collider& other) override;
};
