#include "hero/Initialization.h"

#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "hero/PowerUps.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Reflect.h"
#include "platform/store/SettingsStore.h"

REFLECT_COMPONENT(Initialization) {
    t.field("player", &Initialization::player);
    t.staticField("instance", &Initialization::instance);
    t.field("LevelUpPopup", &Initialization::LevelUpPopup);
    t.staticField("ObjectiveComplete", &Initialization::ObjectiveComplete);
    t.field("PreLevelUpPopup", &Initialization::PreLevelUpPopup);
    t.field("DeleteSave", &Initialization::DeleteSave);
    t.field("EnemyHealth", &Initialization::EnemyHealth);
    t.field("BossCageTrigger", &Initialization::BossCageTrigger);
    t.staticField("ObjectiveCompleted", &Initialization::ObjectiveCompleted);
    t.handler("LoadPowerUpDuration", &Initialization::LoadPowerUpDuration);
    t.handler("LoadPlayerStats", &Initialization::LoadPlayerStats);
    t.handler("SetHealth", &Initialization::SetHealth);
    t.handler("SetEnergy", &Initialization::SetEnergy);
    t.handler("LoadLevels", &Initialization::LoadLevels);
    t.handler("LoadWeapons", &Initialization::LoadWeapons);
}

namespace {

constexpr int minDuration = 5; // s; a power-up never runs shorter

/// A stored value, or the first-run value written back when the key holds 0 (absent reads 0).
void loadOrFirstRun(const char* key, int& field, int firstRun) {
    int stored = Prefs::GetInt(key);
    if (stored != 0) {
        field = stored;
    } else {
        field = firstRun;
        Prefs::SetInt(key, firstRun);
    }
}

void loadDuration(const char* key, int& field) {
    int stored = Prefs::GetInt(key);
    if (stored < minDuration) {
        field = minDuration;
        Prefs::SetInt(key, minDuration);
    } else {
        field = stored;
    }
}

/// Stocks are always written back, even when they were there.
void loadStock(const char* key, int& field) {
    int stored = Prefs::GetInt(key);
    field = stored != 0 ? stored : 0;
    Prefs::SetInt(key, field);
}

} // namespace

void Initialization::start() {
    LoadPowerUpDuration();
    if (DeleteSave) Prefs::DeleteAll();
    instance = this;

    using P = PlayerManeger;
    loadOrFirstRun("IAPPurchesed", P::IAPPurchesed, 0);
    loadOrFirstRun("Enemies_killed", P::EnemiesKilled, 0);
    loadOrFirstRun("TimesPlayed", P::TimesPlayed, 0);
    loadOrFirstRun("AnimalRescued", P::AnimalRescued, 0);
    loadOrFirstRun("Coin_Spent", P::CoinsSpent, 0);
    loadOrFirstRun("Coins_collected", P::CoinsCollected, 0);
    loadOrFirstRun("Total_Score", P::TotalScore, 0);
    loadOrFirstRun("Unlocked_Level", P::LevelUnlocked, 0);
    loadOrFirstRun("Total_Coins", P::TotalCoins, 0);
    loadOrFirstRun("Player_Health", P::TotalHealth, 3);
    loadOrFirstRun("Player_Energy", P::TotalEnergy, 3);
    loadOrFirstRun("Experience", P::PlayerExperience, 0);
    loadOrFirstRun("Level", P::Level, 1);

    P::FireReady = Prefs::GetInt("FireBtn") == 1;
    P::HammerReady = Prefs::GetInt("HammerBtn") == 1;

    if (Prefs::GetInt("TotalMagnets") != 0) Log::info("Magnets");
    loadStock("TotalMagnets", P::TotalMagnets);
    loadStock("Total2x", P::Total2x);
    loadStock("TotalShields", P::TotalShields);

    // An absent count keeps the field as it is (0 on a fresh run) and writes it.
    if (int weapons = Prefs::GetInt("WeaponsUnlocked"); weapons != 0)
        P::WeaponsUnlocked = weapons;
    else
        Prefs::SetInt("WeaponsUnlocked", P::WeaponsUnlocked);

    LoadPlayerStats();
    // Again, so that the minimum durations are stored even after a DeleteSave wipe.
    LoadPowerUpDuration();
}

void Initialization::LoadPowerUpDuration() {
    using P = PlayerManeger;
    loadDuration("MagnetDuration", P::MagnetDuration);
    loadOrFirstRun("FireDamage", P::FireDamage, 0);
    loadOrFirstRun("Hammerdamage", P::HammerDamage, 0);
    loadDuration("Duration2x", P::Duration2x);
    loadDuration("ShieldDuration", P::ShieldDuration);

    MovementPlayer* hero = player.get();
    if (!hero) return;
    Transform& t = hero->gameObject()->transform();
    if (t.childCount() == 0) return;
    if (auto* powers = t.getChild(0)->gameObject()->getComponent<PowerUps>()) powers->setPowerUps();
}

void Initialization::LoadPlayerStats() {
    if (GameObject* popup = LevelUpPopup.get()) popup->setActive(false);
    if (MovementPlayer* hero = player.get()) {
        hero->HealthCount = PlayerManeger::TotalHealth;
        hero->EnergyCount = PlayerManeger::TotalEnergy;
    }
    SetHealth();
    LoadLevels();
    LoadWeapons();
    SetEnergy();
}

// The bars, level buttons and weapon controls are drawn by the HUD, which these will drive;
// until it is in the scene there is nothing to redraw.
void Initialization::SetHealth() {}
void Initialization::SetEnergy() {}
void Initialization::healthUpdate(int) { SetHealth(); }
void Initialization::EnergyUpdate(int) { SetEnergy(); }
void Initialization::LoadLevels() {}
void Initialization::LoadWeapons() {}
