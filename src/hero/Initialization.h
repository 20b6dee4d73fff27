#pragma once
// On "Main Camera": loads the stored progress into PlayerManeger each time the game scene
// starts, writing the first-run value of every absent key, and holds the level's objective
// progress; draws the health, energy and experience bars, the level map's buttons, the weapon
// controls, and moves the level-up from its reward panel to the upgrade screen.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

#include <vector>

class Button;
class Image;
class MovementPlayer;
class Text;

class Initialization : public Component {
public:
    std::vector<Ref<GameObject>> Health;      // filled heart per health slot, slot 0 first
    std::vector<Ref<GameObject>> HealthEmpty; // empty frame per health slot
    std::vector<Ref<GameObject>> Energy;      // filled cell per energy slot
    std::vector<Ref<GameObject>> EnergyEmpty; // empty frame per energy slot
    Ref<MovementPlayer> player;
    static inline Ref<Initialization> instance;
    Ref<Image> LevelProgress; // experience fill; child 0 the gain label, parent the whole bar
    std::vector<Ref<Button>> LevelWorld1; // level map buttons by level index; first children are stars
    Ref<GameObject> LevelUpPopup;
    float PlayerLevelProgress = 0; // experience of the current level, % of its need
    Ref<GameObject> power1, power2;         // weapon-selection controls
    Ref<GameObject> ShootFire, ShootHammer; // fire buttons of the two weapons
    Ref<GameObject> HammerOption;           // the weapon menu's hammer entry, shown only while owned
    static inline bool ObjectiveComplete = false; // the level's objective items are all picked up
    Ref<GameObject> PreLevelUpPopup;
    Ref<Text> ExperienceText; // "experience / need"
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
    /// Shows the experience bar with the gain `a` for one second.
    void PlayerLvlUp(int a);
    /// From the level-up reward panel to the upgrade screen's level-up page.
    void ShowLevelupWindow();

private:
    /// Hides the experience bar after 1 s of game time; any other argument does nothing.
    Routine ShowLevelBar(int a);
    void centreStars(size_t button, GameObject* object, int shown);
    std::vector<std::vector<float>> starX_; // each level button's star places as laid out
};
