#pragma once
// On "Main Camera": loads the stored progress into PlayerManeger each time the game scene
// starts, writing the first-run value of every absent key, and holds the level's objective
// progress. The bars, level buttons and weapon controls it redraws come with the hero's HUD.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class MovementPlayer;

class Initialization : public Component {
public:
    Ref<MovementPlayer> player;
    static inline Ref<Initialization> instance;
    Ref<GameObject> LevelUpPopup;
    static inline bool ObjectiveComplete = false; // the level's objective items are all picked up
    Ref<GameObject> PreLevelUpPopup;
    bool DeleteSave = false;                  // wipe the whole store at scene start (a build setting)
    Ref<GameObject> EnemyHealth;              // the boss health bar
    Ref<GameObject> BossCageTrigger;          // the current boss arena's trigger, or none
    static inline int ObjectiveCompleted = 0; // objective items picked up in this attempt

    /// The load at scene start.
    void start() override;

    /// Loads durations and weapon levels (durations at least 5 s) and hands them to the hero.
    void LoadPowerUpDuration();
    /// Refills the hero's health and energy and redraws what depends on the stored progress.
    void LoadPlayerStats();
    /// Redraws the health slots from PlayerManeger::TotalHealth.
    void SetHealth();
    /// Redraws the energy slots from PlayerManeger::TotalEnergy.
    void SetEnergy();
    /// Redraws the health slots after a change: type 1 units lost, 0 units gained.
    void healthUpdate(int type);
    /// Redraws the energy slots after a change: type 1 units lost, 0 units gained.
    void EnergyUpdate(int type);
    /// Unlocks the level map's buttons and shows their stars.
    void LoadLevels();
    /// Shows the weapon controls that fit the stored selection.
    void LoadWeapons();
};
