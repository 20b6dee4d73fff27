#pragma once
// Rolling spiked logs and stones, and fixed spikes. Layout of a rolling hazard: a root whose
// child 0 is the end marker and another child the log (a Rigidbody, kinematic and without
// gravity until it starts); on the log sit the start zone, named "RollingStoneTrigger", and the
// hurting zones (any other name). A hurting zone without a start zone is a fixed spike.

#include "platform/core/Component.h"

class spikyLog : public Component {
public:
    bool ball = false;        // the roll has started (set on the start zone)
    bool GravityBall = false; // rolls under physics instead of at MoveSpeed
    bool shield = false;      // kept for the scenes; not read
    float MoveSpeed = 4;      // units per second, towards -x

    static constexpr float spinSpeed = 400; // degrees per second of a log rolled by script

    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;

private:
    Transform* log() const;
    Transform* root() const;
};
