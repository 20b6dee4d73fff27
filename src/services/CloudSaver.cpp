#include "services/CloudSaver.h"

#include "hero/Initialization.h"
#include "level/LevelManeger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/reflect/Reflect.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

REFLECT_COMPONENT(CloudSaver) {
    t.field("userSignedIn", &CloudSaver::userSignedIn);
    t.field("Status", &CloudSaver::Status);
    t.staticField("singleton", &CloudSaver::singleton);
    t.handler("SaveGame", &CloudSaver::SaveGame);
    t.handler("LoadGame", &CloudSaver::LoadGame);
    t.handler("ShowSelectUI", &CloudSaver::ShowSelectUI);
    t.handler("SignInUser", &CloudSaver::SignInUser);
}

namespace {

std::string savedAtText() {
    std::time_t t = std::chrono::system_clock::to_time_t(Device::localNow());
    std::tm tm{};
    gmtime_r(&t, &tm); // localNow() is already moved to the local zone
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string("Saved at: ") + buf;
}

// A restored integer: written when the record's value is not 0 (the stored one is kept otherwise).
void restoreNonZero(const char* key, int value) {
    if (value != 0) Prefs::SetInt(key, value);
}

// A restored duration: written only when it is at least the 5 s floor.
void restoreDuration(const char* key, int value) {
    if (value >= 5) Prefs::SetInt(key, value);
}

} // namespace

void CloudSaver::start() {
    GameServices& services = GameServices::current();
    services.enableSavedGames();
    services.setDebugLogging(true);
    singleton = this;
}

void CloudSaver::SaveGame() {
    showStatus("Saving..");
    std::vector<uint8_t> bytes = SaveData::ToBytes(Collect());
    Ref<CloudSaver> self = this;
    ReadSaveGame(saveName, [self, bytes = std::move(bytes)](ServicesStatus status, SavedGame game) mutable {
        CloudSaver* saver = self.get();
        // A failed open ends here: "Saving.." stays, as nothing was saved.
        if (!saver || status != ServicesStatus::Success) return;
        saver->startRoutine(saver->statusTimer());
        saver->showStatus("Saved");
        saver->currentGame = game;
        saver->WriteSaveGame(game, std::move(bytes), nullptr);
    });
}

void CloudSaver::LoadGame() {
    showStatus("Loading..");
    Ref<CloudSaver> self = this;
    GameServices* services = &GameServices::current();
    ReadSaveGame(saveName, [self, services](ServicesStatus status, SavedGame game) {
        CloudSaver* saver = self.get();
        if (!saver || status != ServicesStatus::Success) return;
        saver->startRoutine(saver->statusTimer());
        saver->showStatus("Loaded");
        saver->currentGame = game;
        std::string source = cat("saved game \"", game.metadata.name, "\" revision ", game.metadata.revision);
        services->readSavedGame(game, [source](ServicesStatus readStatus, std::vector<uint8_t> bytes) {
            if (readStatus != ServicesStatus::Success) return; // restores nothing
            RestoreBytes(bytes, source);
        });
    });
}

void CloudSaver::ShowSelectUI() {
    Ref<CloudSaver> self = this;
    GameServices::current().showSavedGameSelection("Select saved game", 5, false, true,
                                                   [self](ServicesStatus status, SavedGameMetadata game) {
                                                       if (CloudSaver* saver = self.get())
                                                           saver->OnSavedGameSelected(status, game);
                                                   });
}

void CloudSaver::SignInUser() {}

void CloudSaver::CallbackSignInUser(bool success) {
    if (success) userSignedIn = true;
}

void CloudSaver::ReadSaveGame(const std::string& filename,
                              std::function<void(ServicesStatus, SavedGame)> callback) {
    GameServices::current().openSavedGame(filename, DataSource::ReadCacheOrNetwork,
                                          ConflictPolicy::LongestPlaytime, std::move(callback));
}

void CloudSaver::WriteSaveGame(const SavedGame& game, std::vector<uint8_t> savedData,
                               std::function<void(ServicesStatus, SavedGameMetadata)> callback) {
    double now = Time::realtimeSinceStartup();
    // A new engine starts its clock again: count from its start then.
    double since = now >= lastSaveRealtime ? now - lastSaveRealtime : now;
    lastSaveRealtime = now;
    SavedGameUpdate update;
    update.playedTimeMs = NextPlayedTime(game.metadata.playedTimeMs, since);
    update.description = savedAtText();
    GameServices::current().commitSavedGame(game, std::move(savedData), update, std::move(callback));
}

void CloudSaver::OnSavedGameSelected(ServicesStatus, const SavedGameMetadata&) {}

SaveData CloudSaver::Collect() {
    SaveData d;
    d.Projectile = Prefs::GetInt("Selected_bullet");
    d.PlayerExperience = Prefs::GetInt("Experience");
    d.TotalMagnets = Prefs::GetInt("TotalMagnets");
    d.Total2x = Prefs::GetInt("Total2x");
    d.TotalShields = Prefs::GetInt("TotalShields");
    d.TotalHealth = Prefs::GetInt("Player_Health");
    d.TotalEnergy = Prefs::GetInt("Player_Energy");
    d.EnemiesKilled = Prefs::GetInt("Enemies_killed");
    d.CoinsCollected = Prefs::GetInt("Coins_collected");
    d.CoinsSpent = Prefs::GetInt("Coin_Spent");
    d.TotalScore = Prefs::GetInt("Total_Score");
    d.TimesPlayed = Prefs::GetInt("TimesPlayed");
    d.AnimalRescued = Prefs::GetInt("AnimalRescued");
    d.Level = Prefs::GetInt("Level");
    d.LevelUnlocked = Prefs::GetInt("Unlocked_Level");
    d.FireDamage = Prefs::GetInt("FireDamage");
    d.HammerDamage = Prefs::GetInt("Hammerdamage");
    d.TotalCoins = Prefs::GetInt("Total_Coins");
    d.WeaponsUnlocked = Prefs::GetInt("WeaponsUnlocked");
    d.MagnetDuration = Prefs::GetInt("MagnetDuration");
    d.Duration2x = Prefs::GetInt("Duration2x");
    d.ShieldDuration = Prefs::GetInt("ShieldDuration");

    int entries = d.LevelUnlocked;
    if (entries < 0) entries = 0;
    if (entries > maxStarEntries) {
        Log::error(cat("cloud save: stored \"Unlocked_Level\" ", entries,
                       " is more levels than a record holds; saving the stars of the first ",
                       maxStarEntries));
        entries = maxStarEntries;
    }
    int levels = LevelCount();
    d.Stars.assign(size_t(entries), 0);
    for (int i = 0; i < entries; ++i) {
        if (levels >= 0 && i >= levels) break;
        int stars = Prefs::GetInt(cat("LevelStars", i));
        if (stars > 0) d.Stars[size_t(i)] = stars;
    }
    return d;
}

void CloudSaver::Restore(const SaveData& d) {
    restoreNonZero("Total_Coins", d.TotalCoins);
    restoreNonZero("Level", d.Level);
    restoreNonZero("Unlocked_Level", d.LevelUnlocked);
    Prefs::SetInt("Selected_bullet", d.Projectile);
    restoreDuration("Duration2x", d.Duration2x);
    restoreDuration("ShieldDuration", d.ShieldDuration);
    restoreDuration("MagnetDuration", d.MagnetDuration);
    restoreNonZero("FireDamage", d.FireDamage);
    restoreNonZero("Hammerdamage", d.HammerDamage);
    restoreNonZero("Total2x", d.Total2x);
    restoreNonZero("TotalMagnets", d.TotalMagnets);
    restoreNonZero("TotalShields", d.TotalShields);
    restoreNonZero("WeaponsUnlocked", d.WeaponsUnlocked);
    restoreNonZero("Player_Health", d.TotalHealth);
    restoreNonZero("Player_Energy", d.TotalEnergy);
    restoreNonZero("Total_Score", d.TotalScore);
    restoreNonZero("Coins_collected", d.CoinsCollected);
    restoreNonZero("Coin_Spent", d.CoinsSpent);
    restoreNonZero("AnimalRescued", d.AnimalRescued);
    restoreNonZero("TimesPlayed", d.TimesPlayed);
    restoreNonZero("Enemies_killed", d.EnemiesKilled);
    // The experience is never restored: it belongs to the hero level being played.

    // Stars of levels 0 up to the restored unlocked one, where the record has them. A best count
    // only rises, so a record with fewer stars than this device keeps the device's.
    int unlocked = Prefs::GetInt("Unlocked_Level");
    int levels = LevelCount();
    for (int i = 0; i <= unlocked && size_t(i) < d.Stars.size(); ++i) {
        if (levels >= 0 && i >= levels) break;
        int stars = d.Stars[size_t(i)];
        if (stars <= 0) continue;
        if (stars > 3) {
            Log::error(cat("cloud save: Stars[", i, "] = ", stars, " is not a star count (1 to 3); level ", i,
                           " keeps its stars"));
            continue;
        }
        std::string key = cat("LevelStars", i);
        if (stars > Prefs::GetInt(key)) Prefs::SetInt(key, stars);
    }
}

bool CloudSaver::RestoreBytes(const std::vector<uint8_t>& bytes, const std::string& source) {
    std::string error;
    std::optional<SaveData> record = SaveData::FromBytes(bytes, error);
    if (!record) {
        Log::error(cat("Failed to read binary data: ", source, ": ", error));
        return false;
    }
    Restore(*record);
    return true;
}

int64_t CloudSaver::NextPlayedTime(int64_t previousMs, double secondsSince) {
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    if (previousMs < 0) previousMs = 0;
    double ms = std::isfinite(secondsSince) && secondsSince > 0 ? secondsSince * 1000.0 : 0.0;
    // At least a second, so that a device's newer save always outranks its older ones.
    int64_t add = ms < 1000.0 ? 1000 : ms >= double(most) ? most : int64_t(ms);
    return previousMs > most - add ? most : previousMs + add;
}

int CloudSaver::LevelCount() {
    // World 1's level buttons count its levels; the level controller's list stands in for them.
    if (Initialization* init = Initialization::instance.get(); init && !init->LevelWorld1.empty())
        return int(init->LevelWorld1.size());
    LevelManeger* level = LevelManeger::instance.get();
    if (!level || level->Levels.empty()) return -1;
    return int(level->Levels.size());
}

void CloudSaver::showStatus(const char* text) {
    Text* label = Status.get();
    if (!label) return;
    label->text = text;
    label->gameObject()->setActive(true);
}

Routine CloudSaver::statusTimer() {
    if (Text* label = Status.get()) label->gameObject()->setActive(true);
    co_await WaitForSeconds(statusSeconds);
    if (Text* label = Status.get()) label->gameObject()->setActive(false);
}
