#pragma once
// The hero's power-ups, on the hero's child 0: the three active flags, their durations and the
// timeouts that end them, and a trigger zone (a collider on this object) that is the magnet's reach.
//
// Children, shown while their power-up is on: 0 the shield bubble, 1 the magnet aura, 2 the
// double-coins icon. Kinds are numbered 1 magnet, 2 shield, 3 double coins for ManageCorutines and
// 0 magnet, 1 shield, 2 double coins for disablePowerUps.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class Collider;

class PowerUps : public Component {
public:
    bool Magnet = false;                               // magnet active
    bool Shield = false;                               // shield active
    int totalPowerUps = 0;                             // number of power-up kinds (3 in the scene)
    bool power2x = false;                              // double coins active
    float MagnetPower = 0;                             // pull speed given to coins, units per second
    int MagnetTime = 0, ShieldTime = 0, TimeOut2x = 0; // s

    void onTriggerStay(Collider& other) override;

    /// Copies the stored durations of PlayerManeger into the three timers.
    void setPowerUps();
    /// Shows kind a's visual and starts its timeout: 1 magnet, 2 shield, 3 double coins. The caller
    /// sets the flag.
    void ManageCorutines(int a);
    /// Switches power-up kind a off: 0 magnet, 1 shield, 2 double coins.
    void disablePowerUps(int a);

private:
    void showChild(int index, bool on) const;
    // A timeout is never cancelled: taking the same kind again starts a second one, and the first
    // to end switches the kind off.
    Routine MagnetTimeout();
    Routine ShieldTimeout();
    Routine Timeout2x();
};
