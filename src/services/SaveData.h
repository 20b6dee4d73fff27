#pragma once
// The cloud-save record: a copy of the stored progress, in the declared field order. Its bytes are
// a self-describing BinaryRecord of type "SaveData": a build reads the fields it knows by name and
// type, keeps its defaults for fields the record lacks and skips fields it does not know.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SaveData {
public:
    static constexpr const char* typeName = "SaveData";

    int Projectile = 0;
    int PlayerLevel = 0;
    int PlayerExperience = 0;
    int TotalMagnets = 0;
    int Total2x = 0;
    int TotalShields = 0;
    int TotalHealth = 0;
    int TotalEnergy = 0;
    int EnemiesKilled = 0;
    int CoinsCollected = 0;
    int CoinsSpent = 0;
    int TotalScore = 0;
    int TimesPlayed = 0;
    int AnimalRescued = 0;
    int IAPPurchesed = 0;
    int LevelIncreaseFactor = 100;
    int Level = 0;
    std::vector<int> Stars; // best stars by level index, one entry per level below LevelUnlocked
    bool HammerReady = false;
    int LevelUnlocked = 0;
    int FireDamage = 0;
    int HammerDamage = 0;
    int TotalCoins = 0;
    bool CollisonTest = false;
    bool FireReady = false;
    bool SFX = false;
    bool Vibration = false;
    bool Music = false;
    int WeaponsUnlocked = 0;
    int MagnetDuration = 0; // s
    int Duration2x = 0;     // s
    int ShieldDuration = 0; // s

    /// The record's bytes: the type name, each field's name and type, then the values.
    static std::vector<uint8_t> ToBytes(const SaveData& data);
    /// The record in `data`, or nothing with `error` saying what was wrong (the offset, the
    /// field and what was found): anything but a whole SaveData of the declared field types.
    static std::optional<SaveData> FromBytes(const std::vector<uint8_t>& data, std::string& error);

    /// Calls v(name, field) for every field in declared order (ints, bools and the int list).
    template <class V> void visit(V&& v);
};

template <class V> void SaveData::visit(V&& v) {
    v("Projectile", Projectile);
    v("PlayerLevel", PlayerLevel);
    v("PlayerExperience", PlayerExperience);
    v("TotalMagnets", TotalMagnets);
    v("Total2x", Total2x);
    v("TotalShields", TotalShields);
    v("TotalHealth", TotalHealth);
    v("TotalEnergy", TotalEnergy);
    v("EnemiesKilled", EnemiesKilled);
    v("CoinsCollected", CoinsCollected);
    v("CoinsSpent", CoinsSpent);
    v("TotalScore", TotalScore);
    v("TimesPlayed", TimesPlayed);
    v("AnimalRescued", AnimalRescued);
    v("IAPPurchesed", IAPPurchesed);
    v("LevelIncreaseFactor", LevelIncreaseFactor);
    v("Level", Level);
    v("Stars", Stars);
    v("HammerReady", HammerReady);
    v("LevelUnlocked", LevelUnlocked);
    v("FireDamage", FireDamage);
    v("HammerDamage", HammerDamage);
    v("TotalCoins", TotalCoins);
    v("CollisonTest", CollisonTest);
    v("FireReady", FireReady);
    v("SFX", SFX);
    v("Vibration", Vibration);
    v("Music", Music);
    v("WeaponsUnlocked", WeaponsUnlocked);
    v("MagnetDuration", MagnetDuration);
    v("Duration2x", Duration2x);
    v("ShieldDuration", ShieldDuration);
}
