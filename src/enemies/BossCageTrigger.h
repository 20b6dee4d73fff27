#pragma once
// The entrance zone of a boss arena (object "CageTrigger"): the hero walking in shuts both gates,
// shows the boss bar and sets the two cannons firing in turn while a melee boss lives. The level
// controller calls CageUp after a checkpoint revive to open the arena and put the boss back.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <glm/vec3.hpp>

class Animator;
class BossEnemyBase;

class BossCageTrigger : public Component {
public:
    Ref<GameObject> CageOne, CageTwo; // the gates; child 0 of each carries the gate's controller
    Ref<GameObject> Boss;             // the boss body; its name selects the boss kind
    glm::vec3 BossPosition{0};        // local position of the boss root before the first frame
    int BossHealth = 0;
    float CannonFireTime = 2;         // scaled s of the cannon cycle
    Ref<Animator> Cannon1, Cannon2;   // may be none

    void start() override;
    void onTriggerEnter(Collider& other) override;

    /// Opens the arena, re-arms the zone and puts the boss back at its start with full health.
    void CageUp();

private:
    BossEnemyBase* boss() const;
    Routine registerArena();
    Routine fireCannons();
    Routine hideOrcBar();
};
