#include "hero/Progress.h"

#include "hero/PlayerManeger.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Progress {

namespace {

constexpr int anyCount = INT_MAX; // lifetime counts saturate there
constexpr int switchOff = 1, switchOn = 2; // stored switches; 0 (never set) reads as on

// One row per key, in the order of Key. The ranges are what a stored value may hold: what no
// play reaches but a save from a later build (more levels, more upgrades) may, so a cloud
// restore takes those and refuses hostile values.
constexpr KeyInfo keys[] = {
    {Key::TotalCoins, "Total_Coins", false, 0, 0, 1000000000},
    {Key::Experience, "Experience", false, 0, 0, anyCount},
    {Key::HeroLevel, "Level", false, 1, 1, PlayerManeger::maxExperienceLevel + 1},
    {Key::UnlockedLevel, "Unlocked_Level", false, 0, 0, 1000},
    {Key::Health, "Player_Health", false, 3, 1, 100},
    {Key::Energy, "Player_Energy", false, 3, 1, 100},
    // Weapon kind 2, from older stores and saves, plays as the hammer.
    {Key::SelectedWeapon, "Selected_bullet", false, 0, 0, 2},
    {Key::WeaponsUnlocked, "WeaponsUnlocked", false, 0, 0, 2},
    {Key::FireButton, "FireBtn", false, 0, 0, 1},
    {Key::HammerButton, "HammerBtn", false, 0, 0, 1},
    {Key::FireDamage, "FireDamage", false, 0, 0, 100},
    {Key::HammerDamage, "Hammerdamage", false, 0, 0, 100},
    // Durations in seconds; a power-up never runs shorter than the first-run value.
    {Key::MagnetDuration, "MagnetDuration", false, 5, 5, 1000},
    {Key::DoubleCoinsDuration, "Duration2x", false, 5, 5, 1000},
    {Key::ShieldDuration, "ShieldDuration", false, 5, 5, 1000},
    {Key::Magnets, "TotalMagnets", false, 0, 0, 10000},
    {Key::DoubleCoins, "Total2x", false, 0, 0, 10000},
    {Key::Shields, "TotalShields", false, 0, 0, 10000},
    {Key::LevelUpRewardPaid, "LevelUpRewardPaid", false, 0, 0, anyCount},
    {Key::Purchases, "IAPPurchesed", false, 0, 0, anyCount},
    {Key::EnemiesKilled, "Enemies_killed", false, 0, 0, anyCount},
    {Key::CoinsSpent, "Coin_Spent", false, 0, 0, anyCount},
    {Key::CoinsCollected, "Coins_collected", false, 0, 0, anyCount},
    {Key::TotalScore, "Total_Score", false, 0, 0, anyCount},
    {Key::TimesPlayed, "TimesPlayed", false, 0, 0, anyCount},
    {Key::AnimalsRescued, "AnimalRescued", false, 0, 0, anyCount},
    {Key::NoAds, "NO_ADS", false, 0, 0, 1},
    // Transaction ids already granted, separated by spaces.
    {Key::GrantedPurchases, "IAPGranted", true, 0, 0, 0},
    {Key::SignedIn, "G+", false, 0, 0, 1},
    {Key::CloudSignedIn, "Cloud", false, 0, 0, 1},
    // When the free-coin reward is next due, packed as text.
    {Key::RewardTime, "REWARD_TIME", true, 0, 0, 0},
    {Key::Music, "Music", false, 0, 0, switchOn},
    {Key::Sfx, "SFX", false, 0, 0, switchOn},
    {Key::Vibrate, "Vibrate", false, 0, 0, switchOn},
    // Percent; absent reads as full volume.
    {Key::MusicVolume, "MusicVolume", false, 100, 0, 100},
    {Key::SfxVolume, "SfxVolume", false, 100, 0, 100},
    // The gamepad's rumble: 1 off, 2 on, never set on. The engine's vibration reads it too.
    {Key::Rumble, "Controls.Rumble", false, 0, 0, switchOn},
};
static_assert(std::size(keys) == size_t(Key::Count), "a row for every key");
static_assert(switchOff < switchOn);

constexpr bool inOrder() {
    for (size_t i = 0; i < std::size(keys); ++i)
        if (size_t(keys[i].key) != i) return false;
    return true;
}
static_assert(inOrder(), "rows in the order of Key");

constexpr const char* starsPrefix = "LevelStars";

// One signal per key; never destroyed, so a component still listening at exit is harmless.
Signal& signal(Key key) {
    static auto* all = new Signal[size_t(Key::Count)];
    return all[size_t(key)];
}

void tell(Key key) {
    signal(key).emit();
}

void tellAll() {
    for (size_t i = 0; i < size_t(Key::Count); ++i)
        tell(Key(i));
}

} // namespace

const KeyInfo& info(Key key) {
    return keys[size_t(key)];
}

bool inRange(Key key, int value) {
    const KeyInfo& k = info(key);
    return value >= k.min && value <= k.max;
}

int get(Key key) {
    return Prefs::GetInt(name(key));
}

bool has(Key key) {
    return Prefs::HasKey(name(key));
}

void set(Key key, int value) {
    Prefs::SetInt(name(key), value);
    tell(key);
}

std::string text(Key key, const std::string& fallback) {
    return Prefs::GetString(name(key), fallback);
}

void setText(Key key, const std::string& value) {
    Prefs::SetString(name(key), value);
    tell(key);
}

void wipe() {
    Prefs::DeleteAll();
    tellAll();
}

void save() {
    Prefs::Save();
}

int stars(int levelIndex) {
    return Prefs::GetInt(starsPrefix + std::to_string(levelIndex));
}

void raiseStars(int levelIndex, int count) {
    const std::string key = starsPrefix + std::to_string(levelIndex);
    if (count > Prefs::GetInt(key)) Prefs::SetInt(key, count);
}

int addSaturated(int a, int b) {
    long long sum = (long long)a + b;
    return int(std::clamp(sum, 0LL, (long long)INT_MAX));
}

void earnCoins(int amount) {
    PlayerManeger::TotalCoins = addSaturated(PlayerManeger::TotalCoins, amount);
    set(Key::TotalCoins, PlayerManeger::TotalCoins);
}

bool spendCoins(int amount) {
    if (amount < 0 || PlayerManeger::TotalCoins < amount) return false;
    PlayerManeger::TotalCoins -= amount;
    PlayerManeger::UpdatePlayerScore(2, amount);
    set(Key::TotalCoins, PlayerManeger::TotalCoins);
    return true;
}

void gainExperience(int amount) {
    PlayerManeger::PlayerExperience = addSaturated(PlayerManeger::PlayerExperience, amount);
    set(Key::Experience, PlayerManeger::PlayerExperience);
}

Writes::Writes() : batch_(std::make_unique<SettingsBatch>()) {}
Writes::~Writes() = default;

Writes& Writes::set(Key key, int value) {
    batch_->setInt(name(key), value);
    changed_ |= 1LL << int(key);
    return *this;
}

Writes& Writes::setText(Key key, const std::string& value) {
    batch_->setString(name(key), value);
    changed_ |= 1LL << int(key);
    return *this;
}

Writes& Writes::setStars(int levelIndex, int count) {
    batch_->setInt(starsPrefix + std::to_string(levelIndex), count);
    return *this;
}

Writes& Writes::earnCoins(int amount) {
    PlayerManeger::TotalCoins = addSaturated(PlayerManeger::TotalCoins, amount);
    return set(Key::TotalCoins, PlayerManeger::TotalCoins);
}

bool Writes::empty() const {
    return batch_->empty();
}

bool apply(const Writes& w) {
    if (!Prefs::Apply(*w.batch_)) return false;
    for (size_t i = 0; i < size_t(Key::Count); ++i)
        if (w.changed_ & (1LL << i)) tell(Key(i));
    return true;
}
static_assert(size_t(Key::Count) <= 63, "Writes keeps a bit per key");

Listening listen(Key key, std::function<void()> f) {
    return signal(key).connect(std::move(f));
}

void changed(Key key) {
    tell(key);
}

} // namespace Progress
