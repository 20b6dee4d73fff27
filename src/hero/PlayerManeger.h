#pragma once
// The player's progress in memory: one shared copy for the whole run of the app, filled from the
// settings store by Initialization each time the game scene loads. Every writer changes the field
// first, then stores the field's whole new value under its key.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Initialization;

class PlayerManeger : public Component {
public:
    static inline int Projectile = 0; // selected weapon: 0 fire ball, 1 hammer
    static inline int PlayerExperience = 0;
    static inline int TotalMagnets = 0, Total2x = 0, TotalShields = 0;
    static inline int TotalHealth = 0, TotalEnergy = 0;
    static inline int EnemiesKilled = 0, CoinsCollected = 0, CoinsSpent = 0, TotalScore = 0, TimesPlayed = 0,
                      AnimalRescued = 0;
    static inline int IAPPurchesed = 0;
    static inline int LevelIncreaseFactor = 100; // experience per hero level step; never stored
    static inline int Level = 0;
    static inline bool HammerReady = false;
    static inline int LevelUnlocked = 0; // highest playable level index
    static inline int FireDamage = 0, HammerDamage = 0;
    static inline int TotalCoins = 0;
    static inline bool CollisonTest = false; // a hero level-up is pending; never stored
    static inline bool FireReady = false;
    static inline int WeaponsUnlocked = 0;
    static inline int MagnetDuration = 0, Duration2x = 0, ShieldDuration = 0; // s
    static inline Ref<Initialization> Init;

    static constexpr int maxExperienceLevel = 12; // experience is gained up to this hero level
    static constexpr int stockLimit = 100;        // a power-up stock at or above this is full

    /// Weapon kind 2 comes from older stores and cloud saves; it is the hammer in every respect.
    static constexpr bool isHammer(int kind) { return kind == 1 || kind == 2; }

    /// A kill: counts it, adds `Score` to the attempt and `a` experience; may start a level-up.
    static void IncreasePlayerLevel(int a, int Score);
    /// Selects weapon kind a (0 fire ball, 1 hammer) and stores it.
    static void switchWeapon(int a);
    /// Sets the number of weapons picked up and stores it.
    static void WeaponInventory(int a);
    /// Stores the three power-up durations (s) and hands them to the hero's timers.
    static void PowersUpgrade();
    /// Stores both weapon upgrade levels.
    static void WeaponsUpgrade();
    /// Sets the health total (hearts) and stores it.
    static void IncreasePlayerHealth(int a);
    /// Sets the energy total (units) and stores it.
    static void IncreasePlayerEnergy(int a);
    /// Adds a to the stock of kind b (1 magnet, 2 double coins, 3 shield) unless it holds 100 or more.
    static void AddPowerUp(int b, int a);
    /// Takes one from the stock of kind b (1 magnet, 2 shield, 3 double coins) when 0 < stock < 100.
    static void DeductPowerUp(int b);
    /// The level-up itself: one level more, experience from 0, the hero refilled and redrawn.
    static void LoadHUD();
    /// Makes level index `lvl` the highest playable one and stores it.
    static void UnlockLevel(int lvl);
    /// Counts a lifetime statistic, stores it and reports it to the game services. Kinds:
    /// 1 enemy killed, 2 coins spent (+b), 3 coins collected (+b), 4 score earned (+b),
    /// 5 level played, 6 animal rescued; any other kind does nothing.
    static void UpdatePlayerScore(int a, int b);
};
