#pragma once
// The owner of everything the game keeps in the settings store: the player's progress (coins,
// experience, upgrades, stocks, stars, lifetime counts) and the player's own settings, which
// live in the same store. Each key is declared once here, with its type, first-run value and
// the range a stored value may take; no other game file spells a key or calls the store.
// Coins are earned and spent through one path each, experience gained through one, and all of
// them saturate the same way (never below 0, never past the int range). A change is told to
// every listener of its key, so a label that shows a value listens instead of being refreshed
// by whoever changed it.

#include "platform/core/Signal.h"

#include <functional>
#include <memory>
#include <string>

class SettingsBatch;

namespace Progress {

enum class Key {
    // Progress
    TotalCoins,
    Experience,
    HeroLevel,
    UnlockedLevel,
    Health,
    Energy,
    SelectedWeapon,
    WeaponsUnlocked,
    FireButton,
    HammerButton,
    FireDamage,
    HammerDamage,
    MagnetDuration,
    DoubleCoinsDuration,
    ShieldDuration,
    Magnets,
    DoubleCoins,
    Shields,
    LevelUpRewardPaid,
    // Lifetime counts
    Purchases,
    EnemiesKilled,
    CoinsSpent,
    CoinsCollected,
    TotalScore,
    TimesPlayed,
    AnimalsRescued,
    // Purchases and services
    NoAds,
    GrantedPurchases,
    SignedIn,
    CloudSignedIn,
    RewardTime,
    // The player's settings
    Music,
    Sfx,
    Vibrate,
    MusicVolume,
    SfxVolume,
    Rumble,
    Count
};

/// How a key is declared: its spelling in the store, whether it holds text, the value a first
/// run writes (or reads when absent), and the range a stored value may take.
struct KeyInfo {
    Key key;
    const char* name;
    bool text;
    int firstRun;
    int min, max;
};

const KeyInfo& info(Key key);
inline const char* name(Key key) { return info(key).name; }
/// True when value lies in the key's declared range.
bool inRange(Key key, int value);

/// The stored int; 0 when absent.
int get(Key key);
bool has(Key key);
/// Stores value and tells the key's listeners.
void set(Key key, int value);
std::string text(Key key, const std::string& fallback = "");
void setText(Key key, const std::string& value);
/// Wipes the whole store (a debug switch of the game scene); every listener hears of it.
void wipe();
/// Flushes the store to storage at once (the game is leaving or going to the background).
void save();

/// The best star count of level index i (0..3; 0 when never won).
int stars(int levelIndex);
/// Keeps the better of the stored and the given count.
void raiseStars(int levelIndex, int stars);

/// The one overflow rule for every count: a + b, held inside [0, INT_MAX].
int addSaturated(int a, int b);

/// Adds coins to the balance (a level's coins, a reward, a purchase, offerwall credits).
void earnCoins(int amount);
/// Takes amount from the balance and counts it as spent; false (nothing changes) when the
/// balance holds less. A rule of the caller's (the shop keeps one coin) is checked before.
bool spendCoins(int amount);
/// Adds to the hero's experience (a kill); the level-up rule stays with the hero.
void gainExperience(int amount);

/// Writes that reach the store together or not at all; listeners hear once they are in.
class Writes {
public:
    Writes();
    ~Writes();
    Writes& set(Key key, int value);
    Writes& setText(Key key, const std::string& value);
    Writes& setStars(int levelIndex, int stars);
    /// The balance plus amount, by the coins' overflow rule, as this batch's coin write.
    Writes& earnCoins(int amount);
    bool empty() const;

private:
    friend bool apply(const Writes&);
    std::unique_ptr<SettingsBatch> batch_;
    bool coins_ = false;
    long long changed_ = 0; // a bit per key written
};
/// Stores every write of w in one transaction; false (logged, nothing stored) when it fails.
bool apply(const Writes& w);

/// A listener's registration; dropping it (or the component holding it) stops the calls.
using Listening = Signal::Connection;
/// Calls f after every change of key (and after a wipe), until the Listening is dropped.
[[nodiscard]] Listening listen(Key key, std::function<void()> f);
/// Tells the listeners of key that its value changed by other means (a cloud restore).
void changed(Key key);

} // namespace Progress
