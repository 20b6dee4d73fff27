#pragma once
// The hero's power-up state, on the hero's child 0: the durations the load copies in, and the
// switch-off the level controller uses between attempts.

#include "platform/core/Component.h"

class PowerUps : public Component {
public:
    bool Shield = false;                               // shield active
    int totalPowerUps = 0;                             // number of power-up kinds (3 in the scene)
    int MagnetTime = 0, ShieldTime = 0, TimeOut2x = 0; // s

    /// Copies the stored durations of PlayerManeger into the three timers.
    void setPowerUps();
    /// Switches power-up kind a off: 0 magnet, 1 shield, 2 double coins.
    void disablePowerUps(int a);
};
