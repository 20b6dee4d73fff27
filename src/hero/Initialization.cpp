/*
 * Copies the saved progress into the static fields of PlayerManeger and draws the interface from
 * them. At the start it loads durations, counters and stocks first, and only then refills the hero
 * and redraws, since the drawing reads those fields. Health and energy bars are lists of slot
 * objects switched by index, either for a whole total or just for the units a change touched. The
 * level-up part fills the experience bar, hides it again through a timed routine, and arranges the
 * popup by the position of its children.
 */
#include "hero/Initialization.h"

#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "hero/PowerUps.h"
#include "hero/Progress.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <string>

REFLECT_COMPONENT(Initialization) {
    t.field("Health", &Initialization::Health);
    t.field("HealthEmpty", &Initialization::HealthEmpty);
    t.field("Energy", &Initialization::Energy);
    t.field("EnergyEmpty", &Initialization::EnergyEmpty);
    t.field("player", &Initialization::player);
    t.staticField("instance", &Initialization::instance);
    t.field("LevelProgress", &Initialization::LevelProgress);
    t.field("LevelWorld1", &Initialization::LevelWorld1);
    t.field("LevelUpPopup", &Initialization::LevelUpPopup);
    t.field("PlayerLevelProgress", &Initialization::PlayerLevelProgress);
    t.field("power1", &Initialization::power1);
    t.field("power2", &Initialization::power2);
    t.field("ShootFire", &Initialization::ShootFire);
    t.field("ShootHammer", &Initialization::ShootHammer);
    t.field("HammerOption", &Initialization::HammerOption);
    t.staticField("ObjectiveComplete", &Initialization::ObjectiveComplete);
    t.field("PreLevelUpPopup", &Initialization::PreLevelUpPopup);
    t.field("ExperienceText", &Initialization::ExperienceText);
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
    t.handler("ShowLevelupWindow", &Initialization::ShowLevelupWindow);
}

namespace {

using Progress::Key;

/// A stored value, or the first-run value written back when the key holds 0 (absent reads 0).
void loadOrFirstRun(Key key, int& field) {
    const int firstRun = Progress::info(key).firstRun;
    int stored = Progress::get(key);
    if (stored != 0) {
        field = stored;
    } else {
        field = firstRun;
        Progress::set(key, firstRun);
    }
}

/// A power-up never runs shorter than its first-run duration.
void loadDuration(Key key, int& field) {
    const int minDuration = Progress::info(key).firstRun;
    int stored = Progress::get(key);
    // With a first-run duration of 5, a stored 3 or an absent key becomes 5 and is written back,
    // while a stored 8 is kept.
    if (stored < minDuration) {
        field = minDuration;
        Progress::set(key, minDuration);
    } else {
        field = stored;
    }
}

/// Stocks are always written back, even when they were there.
void loadStock(Key key, int& field) {
    int stored = Progress::get(key);
    field = stored != 0 ? stored : 0;
    Progress::set(key, field);
}

} // namespace

void Initialization::start() {
    // Runs before the wipe, so with DeleteSave set these fields first take values from the old
    // store; the second call at the end replaces them.
    LoadPowerUpDuration();
    // Has to come before the loads below: they then find their keys empty and write the first-run
    // values.
    if (DeleteSave) Progress::wipe();
    instance = this;

    using P = PlayerManeger;
    loadOrFirstRun(Key::Purchases, P::IAPPurchesed);
    loadOrFirstRun(Key::EnemiesKilled, P::EnemiesKilled);
    loadOrFirstRun(Key::TimesPlayed, P::TimesPlayed);
    loadOrFirstRun(Key::AnimalsRescued, P::AnimalRescued);
    loadOrFirstRun(Key::CoinsSpent, P::CoinsSpent);
    loadOrFirstRun(Key::CoinsCollected, P::CoinsCollected);
    loadOrFirstRun(Key::TotalScore, P::TotalScore);
    loadOrFirstRun(Key::UnlockedLevel, P::LevelUnlocked);
    loadOrFirstRun(Key::TotalCoins, P::TotalCoins);
    loadOrFirstRun(Key::Health, P::TotalHealth);
    loadOrFirstRun(Key::Energy, P::TotalEnergy);
    loadOrFirstRun(Key::Experience, P::PlayerExperience);
    loadOrFirstRun(Key::HeroLevel, P::Level);

    // Only a stored 1 counts as owned. Unlike the counters above, an absent key is read as false
    // and not written back.
    P::FireReady = Progress::get(Key::FireButton) == 1;
    P::HammerReady = Progress::get(Key::HammerButton) == 1;

    if (Progress::get(Key::Magnets) != 0) Log::trace("Magnets");
    loadStock(Key::Magnets, P::TotalMagnets);
    loadStock(Key::DoubleCoins, P::Total2x);
    loadStock(Key::Shields, P::TotalShields);

    // An absent count keeps the field as it is (0 on a fresh run) and writes it.
    if (int weapons = Progress::get(Key::WeaponsUnlocked); weapons != 0)
        P::WeaponsUnlocked = weapons;
    else
        Progress::set(Key::WeaponsUnlocked, P::WeaponsUnlocked);

    // Comes after the loads above because it copies TotalHealth and TotalEnergy to the hero, and
    // LoadWeapons tests FireReady and HammerReady.
    LoadPlayerStats();
    // Again, so that the minimum durations are stored even after a DeleteSave wipe.
    LoadPowerUpDuration();
}

// Durations are raised to their minimum, whereas the two damage values are replaced only when they
// read 0, so a stored 1 stays 1. The hero's power-ups are told last, once the five fields hold
// their new values.
void Initialization::LoadPowerUpDuration() {
    using P = PlayerManeger;
    loadDuration(Key::MagnetDuration, P::MagnetDuration);
    loadOrFirstRun(Key::FireDamage, P::FireDamage);
    loadOrFirstRun(Key::HammerDamage, P::HammerDamage);
    loadDuration(Key::DoubleCoinsDuration, P::Duration2x);
    loadDuration(Key::ShieldDuration, P::ShieldDuration);

    if (MovementPlayer* hero = player.get())
        if (PowerUps* powers = hero->powerUps()) powers->setPowerUps();
}

// The hero's counts are raised to the totals before the bars are drawn. SetHealth and SetEnergy
// show each unit within the total as full, which matches the hero only after such a refill; for a
// partly used bar, healthUpdate and EnergyUpdate do the drawing.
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

namespace {

void show(const Ref<GameObject>& object, bool on) {
    if (GameObject* o = object.get()) o->setActive(on);
}

/// Slots are whole; what lies beyond the list is never addressed.
void showSlot(const std::vector<Ref<GameObject>>& slots, int i, bool on) {
    if (i >= 0 && size_t(i) < slots.size()) show(slots[size_t(i)], on);
}

/// Every slot below `total` shows its full unit and frame; the rest disappear.
void drawTotal(const std::vector<Ref<GameObject>>& full, const std::vector<Ref<GameObject>>& empty, int total) {
    // With five slots and a total of 3, slots 0 to 2 show both unit and frame, and slots 3 and 4
    // lose both. The frame list may be shorter than the unit list.
    for (size_t i = 0; i < full.size(); ++i) {
        const bool within = int(i) < total;
        show(full[i], within);
        if (i < empty.size()) show(empty[i], within);
    }
}

/// Type 1: units from `count` up to `total` (both included) were lost. Type 0: units below `count` are held.
void drawChange(const std::vector<Ref<GameObject>>& full, int type, int count, int total, const char* lossLog,
                const char* gainLog) {
    if (type == 1) {
        if (lossLog) Log::trace(lossLog);
        // With 2 units left of 4 this hides slots 2, 3 and 4; showSlot ignores the last one if the
        // list ends before it. A negative count starts at slot 0. Only the filled units are
        // hidden, so the empty frames behind them stay in view.
        for (int i = count < 0 ? 0 : count; i <= total; ++i) showSlot(full, i, false);
    } else if (type == 0) {
        // Switches units on and hides none: a count of 3 shows slots 0 to 2, and a count of 0
        // changes nothing.
        for (int i = 0; i < count; ++i) {
            if (gainLog) Log::trace(gainLog);
            showSlot(full, i, true);
        }
    }
}

// Gives null for an index outside the children, negative ones included, so callers can pass a
// computed position without checking it first.
Transform* childAt(GameObject* parent, int i) {
    Transform& t = parent->transform();
    return i >= 0 && i < int(t.childCount()) ? t.getChild(size_t(i)) : nullptr;
}

void showChild(GameObject* parent, int i, bool on) {
    if (Transform* c = parent ? childAt(parent, i) : nullptr) c->gameObject()->setActive(on);
}

} // namespace

void Initialization::SetHealth() { drawTotal(Health, HealthEmpty, PlayerManeger::TotalHealth); }

void Initialization::SetEnergy() { drawTotal(Energy, EnergyEmpty, PlayerManeger::TotalEnergy); }

// Reads the count from the hero, so HealthCount must already hold its new value when this is
// called. With no hero the count is taken as 0: type 1 then empties the bar and type 0 leaves it
// alone.
void Initialization::healthUpdate(int type) {
    Log::trace("healthUpdate");
    MovementPlayer* hero = player.get();
    drawChange(Health, type, hero ? hero->HealthCount : 0, PlayerManeger::TotalHealth, "damage in", "damage out");
}

void Initialization::EnergyUpdate(int type) {
    MovementPlayer* hero = player.get();
    drawChange(Energy, type, hero ? hero->EnergyCount : 0, PlayerManeger::TotalEnergy, nullptr, nullptr);
}

void Initialization::LoadLevels() {
    const int buttons = int(LevelWorld1.size());
    // LevelUnlocked is itself included: a value of 2 opens buttons 0, 1 and 2. Buttons past it are
    // not touched and keep the look and state they have in the scene.
    for (int i = 0; i <= PlayerManeger::LevelUnlocked && i < buttons; ++i) {
        Button* button = LevelWorld1[size_t(i)].get();
        if (!button) {
            Log::error("Initialization on '" + gameObject()->name + "': LevelWorld1[" + std::to_string(i) +
                       "] is not set; level button skipped");
            continue;
        }
        GameObject* object = button->gameObject();
        const int stars = Progress::stars(i);
        for (int s = 0; s < stars; ++s) showChild(object, s, true);
        centreStars(size_t(i), object, stars);
        button->interactable = true;
        if (auto* pulse = object->getComponent<Animator>(); pulse && pulse->enabled()) {
            // A stopped animator holds its pose: the button must not stay caught mid-pulse.
            pulse->setEnabled(false);
            object->transform().localScale = glm::vec3(1.0f);
        }
        if (auto* image = object->getComponent<Image>()) image->color = Color::white();
    }
    // The next level to play pulses.
    const int next = Progress::get(Key::UnlockedLevel);
    if (next >= 0 && next < buttons)
        if (Button* button = LevelWorld1[size_t(next)].get())
            if (auto* pulse = button->gameObject()->getComponent<Animator>()) pulse->setEnabled(true);
}

// The stars a level earned sit side by side under the middle of its button, one star as well as
// three; the button's first children named "Star..." are its star images.
void Initialization::centreStars(size_t button, GameObject* object, int shown) {
    // The x places are remembered from the first call because the code below overwrites them.
    // Measuring again on a later call would take the shifted places for the layout and get the
    // wrong middle and spacing. They are taken anew only when the number of stars differs. The
    // resize comes before the reference, since growing the outer vector can move its elements.
    if (starX_.size() <= button) starX_.resize(button + 1);
    std::vector<float>& laidOut = starX_[button];
    std::vector<RectTransform*> stars;
    Transform& t = object->transform();
    // Stops at the first child whose name does not begin with "Star", so star images placed after
    // another child are not counted.
    for (int c = 0; c < t.childCount() && t.getChild(c)->gameObject()->name.rfind("Star", 0) == 0; ++c)
        if (auto* r = t.getChild(c)->gameObject()->getComponent<RectTransform>()) stars.push_back(r);
    if (laidOut.size() != stars.size()) {
        laidOut.clear();
        for (RectTransform* r : stars) laidOut.push_back(r->anchoredPosition.x);
    }
    const int k = int(stars.size());
    shown = std::clamp(shown, 0, k);
    // Also covers a button without star images: shown is clamped to k, so a k of 0 returns here
    // before the division by it.
    if (shown == 0) return;
    float middle = 0;
    for (float x : laidOut) middle += x;
    middle /= float(k);
    const float spacing = k > 1 ? laidOut[1] - laidOut[0] : 0;
    // Stars laid out at -30, 0 and 30 have middle 0 and spacing 30. One earned star goes to 0, two
    // go to -15 and 15, and three return to their laid-out places.
    for (int s = 0; s < shown; ++s)
        stars[size_t(s)]->anchoredPosition.x = middle + (float(s) - float(shown - 1) / 2) * spacing;
}

void Initialization::LoadWeapons() {
    using P = PlayerManeger;
    const int selected = Progress::get(Key::SelectedWeapon);
    // An absent key reads 0 too, so a fresh save comes this way and FireReady decides whether any
    // weapon control shows. A nonzero selection that is no hammer, or a hammer not yet owned,
    // leaves Projectile and the controls as they are.
    if (selected == 0) {
        if (!P::FireReady) {
            show(ShootHammer, false);
            show(power2, false);
            show(ShootFire, false);
            show(power1, false);
        } else {
            P::Projectile = 0;
            show(ShootHammer, false);
            show(ShootFire, true);
            show(power1, true);
            show(power2, true);
            // The fire weapon alone opens a menu too; the hammer is offered only once found.
            show(HammerOption, P::HammerReady);
        }
    } else if (P::isHammer(selected) && P::HammerReady) {
        // The stored kind is kept rather than set to 1, as a hammer may also be stored as 2, which
        // BulletScript::damageFor allows for.
        P::Projectile = selected;
        show(ShootFire, false);
        show(ShootHammer, true);
        show(power1, true);
        show(HammerOption, true);
        if (P::FireReady) show(power2, true);
    }
}

// Expects the gain to be in PlayerExperience already; the argument is used only for the "+" label.
void Initialization::PlayerLvlUp(int a) {
    using P = PlayerManeger;
    const int needed = P::LevelIncreaseFactor * P::Level;
    const float need = float(needed) / 100.0f;
    Log::trace("ScoreNeeded    " + std::to_string(need));
    // Dividing by a hundredth of the need gives a percentage directly: with 300 needed and 150
    // gained, 150 / 3 is 50, and the bar's fill becomes 0.5. A need of 0 counts as a full bar
    // instead of a division by zero.
    PlayerLevelProgress = need > 0 ? float(P::PlayerExperience) / need : 100.0f;
    Log::trace("Playermanger.playerexperience  " + std::to_string(P::PlayerExperience));
    Image* fill = LevelProgress.get();
    if (!fill) {
        Log::error("Initialization on '" + gameObject()->name + "': LevelProgress is not set; no experience bar");
    } else {
        GameObject* bar = fill->gameObject();
        if (Transform* label = childAt(bar, 0)) {
            label->gameObject()->setActive(true);
            if (auto* text = label->gameObject()->getComponent<Text>()) text->text = "+" + std::to_string(a);
        }
        fill->fillAmount = PlayerLevelProgress / 100.0f;
    }
    if (Text* text = ExperienceText.get())
        text->text = std::to_string(P::PlayerExperience) + " / " + std::to_string(needed);
    if (fill)
        if (Transform* whole = fill->gameObject()->transform().parent()) whole->gameObject()->setActive(true);
    startRoutine(ShowLevelBar(1));
}

Routine Initialization::ShowLevelBar(int a) {
    if (a != 1) co_return;
    // The bar is looked up after the wait and not held across it, because the scene can change
    // during that second.
    co_await WaitForSeconds(1);
    if (Image* fill = LevelProgress.get())
        if (Transform* whole = fill->gameObject()->transform().parent()) whole->gameObject()->setActive(false);
}

void Initialization::ShowLevelupWindow() {
    show(PreLevelUpPopup, false);
    GameObject* popup = LevelUpPopup.get();
    if (!popup) {
        Log::error("Initialization on '" + gameObject()->name + "': LevelUpPopup is not set; no level-up page");
        return;
    }
    popup->setActive(true);
    // The upgrade screen's level-up page: its stat rows and buttons by position.
    auto select = [&](int row, int keep, int count) {
        Transform* r = childAt(popup, row);
        if (!r) return;
        // Leaves one of the row's first `count` children visible and hides the others; children
        // past `count` are not touched.
        for (int i = 0; i < count; ++i) showChild(r->gameObject(), i, i == keep);
    };
    select(6, 0, 3);
    select(5, 0, 4);
    // These two are counted from the end, so children added in front do not shift them: with 12
    // children, numbers 8 and 10 are hidden. In a popup with too few children the index turns
    // negative and showChild does nothing.
    const int n = int(popup->transform().childCount());
    showChild(popup, n - 4, false);
    showChild(popup, n - 2, false);
}
