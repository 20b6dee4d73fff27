/*
 * Changes the player's progress, held in static fields, and writes the new values to the settings
 * store. A kill enters through IncreasePlayerLevel, which counts it, announces it, adds score and
 * experience and, once the experience reaches the need, opens the level-up popup. LoadHUD is the
 * later step that raises the level and empties the experience. Adding to and taking from the
 * power-up stocks use different kind numbers, so the two cannot share an argument.
 * UpdatePlayerScore keeps the lifetime totals and reports them to the game services.
 */
#include "hero/PlayerManeger.h"
#include "level/Singles.h"

#include "hero/Initialization.h"
#include "hero/PlayEvents.h"
#include "hero/MovementPlayer.h"
#include "hero/PowerUps.h"
#include "hero/Progress.h"
#include "level/CameraMovement.h"
#include "level/GameLayers.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/GameServices.h"
#include "services/GPGSIds.h"
#include "shell/SoundManeger.h"

#include <limits>

// Each field is registered under a quoted name, so renaming the C++ member alone leaves the
// registered name as it was.
REFLECT_COMPONENT(PlayerManeger) {
    t.staticField("Projectile", &PlayerManeger::Projectile);
    t.staticField("PlayerExperience", &PlayerManeger::PlayerExperience);
    t.staticField("TotalMagnets", &PlayerManeger::TotalMagnets);
    t.staticField("Total2x", &PlayerManeger::Total2x);
    t.staticField("TotalShields", &PlayerManeger::TotalShields);
    t.staticField("TotalHealth", &PlayerManeger::TotalHealth);
    t.staticField("TotalEnergy", &PlayerManeger::TotalEnergy);
    t.staticField("EnemiesKilled", &PlayerManeger::EnemiesKilled);
    t.staticField("CoinsCollected", &PlayerManeger::CoinsCollected);
    t.staticField("CoinsSpent", &PlayerManeger::CoinsSpent);
    t.staticField("TotalScore", &PlayerManeger::TotalScore);
    t.staticField("TimesPlayed", &PlayerManeger::TimesPlayed);
    t.staticField("AnimalRescued", &PlayerManeger::AnimalRescued);
    t.staticField("IAPPurchesed", &PlayerManeger::IAPPurchesed);
    t.staticField("LevelIncreaseFactor", &PlayerManeger::LevelIncreaseFactor);
    t.staticField("Level", &PlayerManeger::Level);
    t.staticField("HammerReady", &PlayerManeger::HammerReady);
    t.staticField("LevelUnlocked", &PlayerManeger::LevelUnlocked);
    t.staticField("FireDamage", &PlayerManeger::FireDamage);
    t.staticField("HammerDamage", &PlayerManeger::HammerDamage);
    t.staticField("TotalCoins", &PlayerManeger::TotalCoins);
    t.staticField("CollisonTest", &PlayerManeger::CollisonTest);
    t.staticField("FireReady", &PlayerManeger::FireReady);
    t.staticField("WeaponsUnlocked", &PlayerManeger::WeaponsUnlocked);
    t.staticField("MagnetDuration", &PlayerManeger::MagnetDuration);
    t.staticField("Duration2x", &PlayerManeger::Duration2x);
    t.staticField("ShieldDuration", &PlayerManeger::ShieldDuration);
    t.staticField("Init", &PlayerManeger::Init);
}

namespace {

constexpr int killCue = 22;

// Looks the HUD up afresh on each call and leaves the result in Init, so callers do not depend on
// a reference from an earlier scene. The result can be null, and both callers test it.
Initialization* findInit() {
    PlayerManeger::Init = Singles::hud();
    return PlayerManeger::Init.get();
}

} // namespace

void PlayerManeger::IncreasePlayerLevel(int a, int Score) {
    // Without a sound manager only the cue is lost; the kill still counts.
    if (SoundManeger* sound = SoundManeger::find()) sound->PlaySFX(killCue);
    UpdatePlayerScore(1, 0);
    // Listeners run before the score is added, so during this signal MovementPlayer::Score does
    // not yet include the kill.
    PlayEvents::enemyKilled().emit();
    MovementPlayer::Score += Score;
    // At level 12 a kill still earns experience; from 13 on it only counts and scores, and the HUD
    // call at the end is skipped too.
    if (Level > maxExperienceLevel) return;

    Progress::gainExperience(a);
    Log::trace("Score " + std::to_string(MovementPlayer::Score));
    // The need grows with the level: with a factor of 100, level 3 needs 300. Reaching it changes
    // neither level nor experience here, so the condition holds again at the next kill until
    // LoadHUD has run.
    if (PlayerExperience >= LevelIncreaseFactor * Level) {
        // The hero passes through enemies until the level-up is placed.
        Physics::ignoreLayerCollision(GameLayer::Hero, GameLayer::Enemy, true);
        CollisonTest = true;
        if (Initialization* live = Initialization::instance.get())
            if (GameObject* reward = live->PreLevelUpPopup.get()) reward->setActive(true);
    }
    // Reached by each kill that earns experience, whether or not it opened the popup.
    if (Initialization* init = findInit()) init->PlayerLvlUp(a);
}

void PlayerManeger::switchWeapon(int a) {
    Initialization* init = findInit();
    Projectile = a;
    // Kind 0 turns the fire shooter on and the hammer off; kinds 1 and 2 do the reverse. Any other
    // kind leaves both objects as they are, and like a missing HUD it does not stop the choice
    // from being kept and stored.
    if (init && (a == 0 || isHammer(a))) {
        if (GameObject* fire = init->ShootFire.get()) fire->setActive(a == 0);
        if (GameObject* hammer = init->ShootHammer.get()) hammer->setActive(isHammer(a));
    }
    Progress::set(Progress::Key::SelectedWeapon, a);
}

// The argument is the new total, not an amount to add.
void PlayerManeger::WeaponInventory(int a) {
    WeaponsUnlocked = a;
    Progress::set(Progress::Key::WeaponsUnlocked, WeaponsUnlocked);
}

// The caller changes the three duration fields first; this method takes no values of its own.
void PlayerManeger::PowersUpgrade() {
    Progress::set(Progress::Key::MagnetDuration, MagnetDuration);
    // setPowerUps reads the static fields, not the store, so it may run before the other two
    // durations are written.
    if (PowerUps* powers = Singles::heroPowerUps()) powers->setPowerUps();
    Progress::set(Progress::Key::DoubleCoinsDuration, Duration2x);
    Progress::set(Progress::Key::ShieldDuration, ShieldDuration);
}

// Writes out whatever the two fields hold, so an upgrade has to change them before this call.
void PlayerManeger::WeaponsUpgrade() {
    Progress::set(Progress::Key::FireDamage, FireDamage);
    Progress::set(Progress::Key::HammerDamage, HammerDamage);
}

// Replaces the total instead of adding to it: passing 3 leaves 3, whatever was held before.
void PlayerManeger::IncreasePlayerHealth(int a) {
    TotalHealth = a;
    Progress::set(Progress::Key::Health, TotalHealth);
}

// Like the health total, this is overwritten with the argument, and no range is applied.
void PlayerManeger::IncreasePlayerEnergy(int a) {
    TotalEnergy = a;
    Progress::set(Progress::Key::Energy, TotalEnergy);
}

void PlayerManeger::AddPowerUp(int b, int a) {
    // Here 2 is double coins and 3 is the shield; DeductPowerUp has these two the other way round.
    int* stock = b == 1 ? &TotalMagnets : b == 2 ? &Total2x : b == 3 ? &TotalShields : nullptr;
    using K = Progress::Key;
    // Must pair the same kinds as the line choosing the stock. An unknown kind also lands on
    // Shields, but the null stock returns before the key is used.
    const K key = b == 1 ? K::Magnets : b == 2 ? K::DoubleCoins : K::Shields;
    if (!stock) return;
    // The test looks at the stock before the addition: 99 still accepts more, 100 does not.
    if (*stock < stockLimit) {
        *stock = Progress::addSaturated(*stock, a);
        Progress::set(key, *stock);
    } else {
        Log::trace("TotalMagnet Full " + std::to_string(*stock));
    }
}

void PlayerManeger::DeductPowerUp(int b) {
    // This numbering matches the one PowerUps::ManageCorutines uses: 1 magnet, 2 shield, 3 double
    // coins.
    int* stock = b == 1 ? &TotalMagnets : b == 2 ? &TotalShields : b == 3 ? &Total2x : nullptr;
    using K = Progress::Key;
    const K key = b == 1 ? K::Magnets : b == 2 ? K::Shields : K::DoubleCoins;
    if (!stock) return;
    // An empty stock stays at 0 and is not written again.
    if (*stock > 0 && *stock < stockLimit) {
        *stock -= 1;
        Progress::set(key, *stock);
    } else {
        Log::trace(std::string(b == 2 ? "TotalMagnet less than minimum " : "TotalMagnet Full ") +
                  std::to_string(*stock));
    }
}

// Surplus experience is not carried over: level 3 with 320 points becomes level 4 with 0. Both
// values are set and stored before LoadPlayerStats, so it finds the new level whether it reads the
// fields or the store.
void PlayerManeger::LoadHUD() {
    Level += 1;
    Progress::set(Progress::Key::HeroLevel, Level);
    PlayerExperience = 0;
    Progress::set(Progress::Key::Experience, PlayerExperience);
    if (Initialization* live = Initialization::instance.get()) live->LoadPlayerStats();
    Log::trace("LoadPlayerStats");
}

// The index replaces the held one without a comparison, so a smaller value lowers it.
void PlayerManeger::UnlockLevel(int lvl) {
    LevelUnlocked = lvl;
    Progress::set(Progress::Key::UnlockedLevel, LevelUnlocked);
}

namespace {

void achievement(const std::string& id) {
    GameServices::current().reportAchievement(id, 100.0);
}
// Callers pass the running lifetime total, not the amount just added.
void score(const std::string& board, int value) {
    GameServices::current().reportScore(board, value);
}

} // namespace

// The amount b matters only to kinds 2, 3 and 4; kinds 1, 5 and 6 add exactly one and ignore it.
void PlayerManeger::UpdatePlayerScore(int a, int b) {
    // Every call reports every threshold already reached: a report lost while signed out is
    // made good by the next one of the same kind.
    switch (a) {
    case 1:
        EnemiesKilled = Progress::addSaturated(EnemiesKilled, 1);
        Progress::set(Progress::Key::EnemiesKilled, EnemiesKilled);
        if (EnemiesKilled >= 5) achievement(GPGSIds::achievement_kill_5_enemies);
        score(GPGSIds::leaderboard_total_enemies_killed, EnemiesKilled);
        break;
    case 2:
        CoinsSpent = Progress::addSaturated(CoinsSpent, b);
        Progress::set(Progress::Key::CoinsSpent, CoinsSpent);
        score(GPGSIds::leaderboard_coins_spent, CoinsSpent);
        // Separate tests, not a chain: with 2600 coins spent, the achievements for 100, 1000 and
        // 2500 are all reported on each further call of this kind.
        if (CoinsSpent >= 100) achievement(GPGSIds::achievement_spend_100_coins);
        if (CoinsSpent >= 1000) achievement(GPGSIds::achievement_spend_1000_coins);
        if (CoinsSpent >= 2500) achievement(GPGSIds::achievement_spend_2500_coins);
        if (CoinsSpent >= 5000) achievement(GPGSIds::achievement_spend_5000_coins);
        break;
    case 3:
        CoinsCollected = Progress::addSaturated(CoinsCollected, b);
        Progress::set(Progress::Key::CoinsCollected, CoinsCollected);
        if (CoinsCollected >= 100) achievement(GPGSIds::achievement_collect_100_coins);
        if (CoinsCollected >= 500) achievement(GPGSIds::achievement_collect_500_coins);
        if (CoinsCollected >= 1000) achievement(GPGSIds::achievement_collect_1000_coins);
        if (CoinsCollected >= 5000) achievement(GPGSIds::achievement_collect_5000_coins);
        if (CoinsCollected >= 10000) achievement(GPGSIds::achievement_collect_10000_coins);
        score(GPGSIds::leaderboard_total_coins_collected, CoinsCollected);
        break;
    case 4:
        TotalScore = Progress::addSaturated(TotalScore, b);
        Progress::set(Progress::Key::TotalScore, TotalScore);
        score(GPGSIds::leaderboard_top_score, TotalScore);
        break;
    case 5:
        TimesPlayed = Progress::addSaturated(TimesPlayed, 1);
        Progress::set(Progress::Key::TimesPlayed, TimesPlayed);
        score(GPGSIds::leaderboard_times_played, TimesPlayed);
        if (TimesPlayed >= 50) achievement(GPGSIds::achievement_played_50_times);
        if (TimesPlayed >= 100) achievement(GPGSIds::achievement_played_100_times);
        if (TimesPlayed >= 250) achievement(GPGSIds::achievement_played_250_times);
        break;
    case 6:
        AnimalRescued = Progress::addSaturated(AnimalRescued, 1);
        Progress::set(Progress::Key::AnimalsRescued, AnimalRescued);
        // Needs no threshold, because the count has just gone up by one.
        achievement(GPGSIds::achievement_rescue_first_animal);
        if (AnimalRescued >= 5) achievement(GPGSIds::achievement_rescue_5_animals);
        // Unlocks at the sixteenth rescue: the id's name lags its threshold by one.
        if (AnimalRescued >= 16) achievement(GPGSIds::achievement_rescue_15_animals);
        break;
    default:
        break;
    }
}
