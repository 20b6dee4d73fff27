#include "services/CloudSaver.h"

#include "economy/ShopScreen.h"
#include "hero/Initialization.h"
#include "hero/PlayerManeger.h"
#include "level/LevelManeger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/reflect/Reflect.h"
#include "hero/Progress.h"
#include "platform/ui/Text.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <string_view>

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

// How a restored key is written. Every value that would be written must lie in its range, or
// the whole record is refused.
enum class RestoreRule {
    Never,   // saved, never restored (the experience belongs to the hero level being played)
    Always,  // written as it is, 0 too
    NonZero, // 0 keeps the stored value
    Floor,   // below the power-up floor (0..4) keeps the stored value
};

// The store keys a saved game carries. Collect and Restore both walk this one table; each key's
// range is its declared one, what no play reaches but a save from a later build with more
// upgrades may, so such a save still restores while hostile values are refused.
struct SavedKey {
    Progress::Key key;
    const char* field;
    int SaveData::*member;
    RestoreRule rule;
};

using Progress::Key;

const SavedKey savedKeys[] = {
    // In the order a restore writes them.
    {Key::TotalCoins, "TotalCoins", &SaveData::TotalCoins, RestoreRule::NonZero},
    {Key::HeroLevel, "Level", &SaveData::Level, RestoreRule::NonZero},
    {Key::UnlockedLevel, "LevelUnlocked", &SaveData::LevelUnlocked, RestoreRule::NonZero},
    // Weapon kind 2, from older stores and saves, plays as the hammer.
    {Key::SelectedWeapon, "Projectile", &SaveData::Projectile, RestoreRule::Always},
    {Key::DoubleCoinsDuration, "Duration2x", &SaveData::Duration2x, RestoreRule::Floor},
    {Key::ShieldDuration, "ShieldDuration", &SaveData::ShieldDuration, RestoreRule::Floor},
    {Key::MagnetDuration, "MagnetDuration", &SaveData::MagnetDuration, RestoreRule::Floor},
    {Key::FireDamage, "FireDamage", &SaveData::FireDamage, RestoreRule::NonZero},
    {Key::HammerDamage, "HammerDamage", &SaveData::HammerDamage, RestoreRule::NonZero},
    {Key::DoubleCoins, "Total2x", &SaveData::Total2x, RestoreRule::NonZero},
    {Key::Magnets, "TotalMagnets", &SaveData::TotalMagnets, RestoreRule::NonZero},
    {Key::Shields, "TotalShields", &SaveData::TotalShields, RestoreRule::NonZero},
    {Key::WeaponsUnlocked, "WeaponsUnlocked", &SaveData::WeaponsUnlocked, RestoreRule::NonZero},
    {Key::Health, "TotalHealth", &SaveData::TotalHealth, RestoreRule::NonZero},
    {Key::Energy, "TotalEnergy", &SaveData::TotalEnergy, RestoreRule::NonZero},
    {Key::TotalScore, "TotalScore", &SaveData::TotalScore, RestoreRule::NonZero},
    {Key::CoinsCollected, "CoinsCollected", &SaveData::CoinsCollected, RestoreRule::NonZero},
    {Key::CoinsSpent, "CoinsSpent", &SaveData::CoinsSpent, RestoreRule::NonZero},
    {Key::AnimalsRescued, "AnimalRescued", &SaveData::AnimalRescued, RestoreRule::NonZero},
    {Key::TimesPlayed, "TimesPlayed", &SaveData::TimesPlayed, RestoreRule::NonZero},
    {Key::EnemiesKilled, "EnemiesKilled", &SaveData::EnemiesKilled, RestoreRule::NonZero},
    {Key::Experience, "PlayerExperience", &SaveData::PlayerExperience, RestoreRule::Never},
};

} // namespace

void CloudSaver::start() {
    GameServices& services = GameServices::current();
    services.enableSavedGames();
    services.setDebugLogging(true);
    singleton = this;
    // A save kept on this device while the server was down tells its true end when it is sent.
    Ref<CloudSaver> self = this;
    services.setQueuedCommitListener([self](const std::string& name, ServicesStatus status, SavedGameMetadata) {
        CloudSaver* saver = self.get();
        if (!saver || name != saveName) return;
        saver->showOutcome(status == ServicesStatus::Success ? savedText : notSavedText);
    });
}

void CloudSaver::onDestroy() {
    if (singleton.get() == this) GameServices::current().setQueuedCommitListener(nullptr);
}

void CloudSaver::SaveGame() {
    showStatus("Saving..");
    std::vector<uint8_t> bytes = SaveData::ToBytes(Collect());
    Ref<CloudSaver> self = this;
    ReadSaveGame(saveName, [self, bytes = std::move(bytes)](ServicesStatus status, SavedGame game) mutable {
        CloudSaver* saver = self.get();
        if (!saver) return;
        if (status != ServicesStatus::Success) return saver->showOutcome(notSavedText);
        saver->currentGame = game;
        double at = Time::realtimeSinceStartup();
        saver->WriteSaveGame(game, std::move(bytes), [self, at](ServicesStatus committed, SavedGameMetadata) {
            CloudSaver* s = self.get();
            // The time played counts from the last save that got anywhere.
            if (committed == ServicesStatus::Success || committed == ServicesStatus::Queued) savedSince(at);
            if (s)
                s->showOutcome(committed == ServicesStatus::Success  ? savedText
                               : committed == ServicesStatus::Queued ? queuedText
                                                                     : notSavedText);
        });
    });
}

void CloudSaver::LoadGame() {
    LoadNamed(saveName);
}

void CloudSaver::LoadNamed(const std::string& name) {
    showStatus("Loading..");
    Ref<CloudSaver> self = this;
    GameServices* services = &GameServices::current();
    ReadSaveGame(name, [self, services](ServicesStatus status, SavedGame game) {
        CloudSaver* saver = self.get();
        if (!saver) return;
        if (status != ServicesStatus::Success) return saver->showOutcome(notLoadedText);
        saver->currentGame = game;
        if (game.metadata.revision == 0) return saver->showOutcome(nothingSavedText);
        std::string source = cat("saved game \"", game.metadata.name, "\" revision ", game.metadata.revision);
        services->readSavedGame(game, [self, source](ServicesStatus readStatus, std::vector<uint8_t> bytes) {
            bool restored = readStatus == ServicesStatus::Success && RestoreBytes(bytes, source);
            if (CloudSaver* s = self.get()) s->showOutcome(restored ? loadedText : notLoadedText);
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
    SavedGameUpdate update;
    update.playedTimeMs = NextPlayedTime(game.metadata.playedTimeMs, since);
    update.description = savedAtText();
    GameServices::current().commitSavedGame(game, std::move(savedData), update, std::move(callback));
}

void CloudSaver::OnSavedGameSelected(ServicesStatus status, const SavedGameMetadata& game) {
    // A picked saved game (the current one, or another version set aside by a conflict) is
    // loaded; the next save then carries it on.
    if (status == ServicesStatus::Success && !game.name.empty()) LoadNamed(game.name);
}

SaveData CloudSaver::Collect() {
    SaveData d;
    for (const SavedKey& k : savedKeys)
        d.*k.member = Progress::get(k.key);

    int entries = d.LevelUnlocked;
    if (entries < 0) entries = 0;
    if (entries > maxStarEntries) {
        Log::error(cat("cloud save: stored \"", Progress::name(Key::UnlockedLevel), "\" ", entries,
                       " is more levels than a record holds; saving the stars of the first ",
                       maxStarEntries));
        entries = maxStarEntries;
    }
    int levels = LevelCount();
    d.Stars.assign(size_t(entries), 0);
    for (int i = 0; i < entries; ++i) {
        if (levels >= 0 && i >= levels) break;
        int stars = Progress::stars(i);
        if (stars > 0) d.Stars[size_t(i)] = stars;
    }
    return d;
}

bool CloudSaver::Restore(const SaveData& d, std::string& why) {
    // Everything is checked before anything is written, and the writes go in together: a record
    // is taken whole or not at all.
    Progress::Writes batch;
    int unlocked = Progress::get(Key::UnlockedLevel);
    for (const SavedKey& k : savedKeys) {
        int value = d.*k.member;
        if (k.rule == RestoreRule::Never) continue;
        if (k.rule == RestoreRule::NonZero && value == 0) continue;
        const Progress::KeyInfo& declared = Progress::info(k.key);
        if (k.rule == RestoreRule::Floor && value >= 0 && value < declared.min) continue;
        if (!Progress::inRange(k.key, value)) {
            why = cat("field \"", k.field, "\" (store key \"", declared.name, "\"): ", value, " is outside ",
                      declared.min, "..", declared.max);
            return false;
        }
        batch.set(k.key, value);
        if (k.key == Key::UnlockedLevel) unlocked = value;
    }
    for (size_t i = 0; i < d.Stars.size(); ++i)
        if (d.Stars[i] < 0 || d.Stars[i] > 3) {
            why = cat("field \"Stars\" entry ", i, ": ", d.Stars[i], " is not a star count (0 to 3)");
            return false;
        }

    // Stars of levels 0 up to the restored unlocked one, where the record has them. A best count
    // only rises, so a record with fewer stars than this device keeps the device's.
    int levels = LevelCount();
    for (int i = 0; i <= unlocked && size_t(i) < d.Stars.size(); ++i) {
        if (levels >= 0 && i >= levels) break;
        if (d.Stars[size_t(i)] > Progress::stars(i)) batch.setStars(i, d.Stars[size_t(i)]);
    }
    if (!Progress::apply(batch)) {
        why = "the settings store cannot take the values (see the store's message)";
        return false;
    }
    return true;
}

bool CloudSaver::RestoreBytes(const std::vector<uint8_t>& bytes, const std::string& source) {
    std::string error;
    std::optional<SaveData> record = SaveData::FromBytes(bytes, error);
    if (!record) {
        Log::error(cat("Failed to read binary data: ", source, ": ", error));
        return false;
    }
    if (!Restore(*record, error)) {
        Log::error(cat("Cloud save refused: ", source, ": ", error, "; nothing was restored"));
        return false;
    }
    // The run's copy of the balance follows the store, and every coin label shows it.
    ShopScreen::LoadWallet();
    Progress::changed(Key::TotalCoins);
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

void CloudSaver::savedSince(double realtime) {
    if (realtime > lastSaveRealtime) lastSaveRealtime = realtime;
}

void CloudSaver::showOutcome(const char* text) {
    if (statusRoutine.serial) stopRoutine(statusRoutine);
    statusRoutine = startRoutine(statusTimer());
    showStatus(text);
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
