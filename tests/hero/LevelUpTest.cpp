// The hero's stats: experience and level-up, the totals and stocks, weapon choice, and what the
// HUD draws from them (bars, experience bar, level buttons, weapon controls, the level-up page).

#include "HeroFixture.h"

#include "level/CameraMovement.h"
#include "platform/anim/Animator.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

using P = PlayerManeger;

// Hearts and energy cells made for the bars. Some tests use totals below this number and some
// above it, to see both hidden slots and the upper limit.
constexpr int slots = 6;
constexpr int levelButtons = 8;

// Builds the HUD from bare objects, hands them to Initialization and then calls PlayerManeger or
// Initialization directly. Results are read from which objects are active, from label texts and
// from the settings store; few tests need further frames. PlayerManeger's values are static and
// are reset by the base class before each test.
class Stats : public HeroFixture {
protected:
    Stats() {
        PhysicsSystem::install(*engine);
        buildScene();
        for (int i = 0; i < slots; ++i) {
            // The four lists grow together, so index i means the same slot in the filled and the
            // empty list of a bar.
            init->Health.push_back(object("Heart" + std::to_string(i)));
            init->HealthEmpty.push_back(object("HeartFrame" + std::to_string(i)));
            init->Energy.push_back(object("Cell" + std::to_string(i)));
            init->EnergyEmpty.push_back(object("CellFrame" + std::to_string(i)));
        }
        bar = object("ExperienceBar");
        GameObject* fill = object("Fill", bar);
        // Only the fill image is handed over here, yet the tests expect the bar above it to appear
        // and the gain label below it to be written as well.
        init->LevelProgress = fill->addComponent<Image>();
        gain = object("Gain", fill)->addComponent<Text>();
        gain->gameObject()->setActive(false);
        init->ExperienceText = object("ExperienceText")->addComponent<Text>();

        for (int i = 0; i < levelButtons; ++i) {
            GameObject* b = object("Level" + std::to_string(i));
            // The stars are children 0 to 2, the indices the star count reads later. Like the grey
            // image, the disabled animator and the locked button, they start in the locked look,
            // so a change can be put down to LoadLevels.
            for (int s = 0; s < 3; ++s) object("Star" + std::to_string(s), b)->setActive(false);
            auto* image = b->addComponent<Image>();
            image->color = Color{0.4f, 0.4f, 0.4f, 1};
            b->addComponent<Animator>()->setEnabled(false);
            auto* button = b->addComponent<Button>();
            button->interactable = false;
            init->LevelWorld1.push_back(button);
        }
        init->power1 = object("power1");
        init->power2 = object("power2");
        init->ShootFire = object("ShootFire");
        init->ShootHammer = object("ShootHammer");
        init->HammerOption = object("HammerOption");

        reward = object("Reward");
        reward->setActive(false);
        init->PreLevelUpPopup = reward;
        upgrade = object("Upgrade");
        // Twelve rows because the level-up page is partly addressed from its end. Rows 5 and 6 get
        // children of their own for the button and stat checks.
        for (int i = 0; i < 12; ++i) object("Row" + std::to_string(i), upgrade);
        for (int i = 0; i < 3; ++i) object("Stat" + std::to_string(i), child(upgrade, 6));
        for (int i = 0; i < 4; ++i) object("Button" + std::to_string(i), child(upgrade, 5));
        init->LevelUpPopup = upgrade;

        Prefs::SetInt("FireBtn", 1);
        // The first frame runs Initialization's load, so the lists, controls and settings above
        // must be in place before it.
        engine->runFrame(1.0f / 60);
    }

    GameObject* object(const std::string& name, GameObject* parent = nullptr) {
        GameObject* o = engine->createObject(name);
        if (parent) o->transform().setParent(&parent->transform(), false);
        return o;
    }
    static GameObject* child(GameObject* parent, int i) {
        return parent->transform().getChild(size_t(i))->gameObject();
    }
    static std::vector<bool> shown(const std::vector<Ref<GameObject>>& list) {
        std::vector<bool> out;
        for (const auto& o : list) out.push_back(o->activeSelf());
        return out;
    }
    // Adds up frame times until s is reached. The float sum can be off by a frame, so checks keep
    // well away from the exact moment.
    void runSeconds(float s) {
        for (float t = 0; t < s; t += 1.0f / 60) engine->runFrame(1.0f / 60);
    }
    void kill(int experience, int score) { P::IncreasePlayerLevel(experience, score); }

    GameObject* bar = nullptr;
    Text* gain = nullptr;
    GameObject* reward = nullptr;
    GameObject* upgrade = nullptr;
};

struct KillCase {
    int level, before, experience;
    int after;          // experience afterwards
    bool levelUp;       // the need is reached
    const char* reads;  // experience label, "" when the bar stays hidden
    float fill;         // experience bar fill
};

TEST_F(Stats, KillsGiveExperienceUntilTheNeedOfTheLevel) {
    // The need is 100 times the level, and reaching it exactly is enough: 90 + 10 at level 1
    // levels up. Surplus is kept and the fill is not cut at 1, as 1150 + 80 against 1200 gives
    // 1.025. At level 13 no experience is added.
    const KillCase cases[] = {
        {1, 50, 10, 60, false, "60 / 100", 0.6f},
        {1, 90, 10, 100, true, "100 / 100", 1.0f},
        {2, 100, 50, 150, false, "150 / 200", 0.75f},
        {12, 1150, 80, 1230, true, "1230 / 1200", 1.025f},
        {13, 40, 50, 40, false, "", 0},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + ": " + std::to_string(c.before) + " + " + std::to_string(c.experience));
        P::Level = c.level;
        P::PlayerExperience = c.before;
        // PlayerManeger, the layers and the HUD keep their state between cases, so what an earlier
        // level-up left behind is cleared before each kill.
        P::CollisonTest = false;
        P::EnemiesKilled = 0;
        MovementPlayer::Score = 100;
        Physics::ignoreLayerCollision(9, 10, false);
        reward->setActive(false);
        bar->setActive(false);
        init->ExperienceText->text.clear();

        kill(c.experience, 30);

        // A kill always counts and scores, whatever the level.
        EXPECT_EQ(P::EnemiesKilled, 1);
        EXPECT_EQ(Prefs::GetInt("Enemies_killed"), 1);
        EXPECT_EQ(MovementPlayer::Score, 130);
        EXPECT_EQ(P::PlayerExperience, c.after);
        EXPECT_EQ(P::CollisonTest, c.levelUp);
        EXPECT_EQ(reward->activeSelf(), c.levelUp);
        EXPECT_EQ(Physics::getIgnoreLayerCollision(9, 10), c.levelUp);
        EXPECT_EQ(bar->activeSelf(), *c.reads != '\0');
        EXPECT_EQ(init->ExperienceText->text, c.reads);
        // At level 13 neither the label nor the bar is written, so these values are checked only
        // for a case that shows the bar.
        if (*c.reads) {
            EXPECT_EQ(Prefs::GetInt("Experience"), c.after);
            EXPECT_NEAR(init->LevelProgress->fillAmount, c.fill, 1e-4);
            EXPECT_EQ(gain->text, "+" + std::to_string(c.experience));
            EXPECT_TRUE(gain->gameObject()->activeSelf());
        }
    }
}

TEST_F(Stats, TheExperienceBarHidesOneSecondAfterTheKill) {
    P::Level = 1;
    kill(10, 0);
    EXPECT_TRUE(bar->activeSelf());
    runSeconds(0.9f);
    EXPECT_TRUE(bar->activeSelf());
    // The total is now about 1.1 s, on the other side of the one-second limit from the check at
    // 0.9 s.
    runSeconds(0.2f);
    EXPECT_FALSE(bar->activeSelf());
}

TEST_F(Stats, LevelUpGoesFromTheRewardToTheLevelUpPageAndRefillsTheHero) {
    P::Level = 1;
    P::PlayerExperience = 90;
    // 90 + 10 meets the need of 100 at level 1, which opens the reward.
    kill(10, 0);
    ASSERT_TRUE(reward->activeSelf());

    init->ShowLevelupWindow();
    EXPECT_FALSE(reward->activeSelf());
    EXPECT_TRUE(upgrade->activeSelf());
    auto rowShown = [&](int row, int count) {
        std::vector<bool> out;
        for (int i = 0; i < count; ++i) out.push_back(child(child(upgrade, row), i)->activeSelf());
        return out;
    };
    // In the stat row and in the button row only the first child is shown when the page opens.
    EXPECT_EQ(rowShown(6, 3), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(rowShown(5, 4), (std::vector<bool>{true, false, false, false}));
    // Twelve children: the fourth and second from the end are hidden, the others stay.
    std::vector<bool> rows;
    for (int i = 0; i < 12; ++i) rows.push_back(child(upgrade, i)->activeSelf());
    EXPECT_EQ(rows, (std::vector<bool>{true, true, true, true, true, true, true, true, false, true, false, true}));

    // Low values, so that the refill by LoadHUD can be seen.
    hero->HealthCount = 1;
    hero->EnergyCount = 0;
    P::IncreasePlayerEnergy(3);
    P::IncreasePlayerHealth(4);
    // Completes the level-up after the new totals are stored: it raises the level, sets experience
    // back to 0, fills the hero to those totals and closes the page. Called before the two
    // increases it would refill from the old totals.
    P::LoadHUD();
    EXPECT_EQ(P::Level, 2);
    EXPECT_EQ(Prefs::GetInt("Level"), 2);
    EXPECT_EQ(P::PlayerExperience, 0);
    EXPECT_EQ(Prefs::GetInt("Experience"), 0);
    EXPECT_EQ(Prefs::GetInt("Player_Health"), 4);
    EXPECT_EQ(Prefs::GetInt("Player_Energy"), 3);
    EXPECT_EQ(hero->HealthCount, 4);
    EXPECT_EQ(hero->EnergyCount, 3);
    EXPECT_FALSE(upgrade->activeSelf());
    EXPECT_EQ(shown(init->Health), (std::vector<bool>{true, true, true, true, false, false}));

    // The need of the new level is 200.
    P::CollisonTest = false;
    // 150 would have been enough for level 1, so staying below the need shows that it follows the
    // new level.
    kill(150, 0);
    EXPECT_FALSE(P::CollisonTest);
    EXPECT_EQ(init->ExperienceText->text, "150 / 200");
}

TEST_F(Stats, ExperienceStopsAtLevelThirteen) {
    P::Level = 12;
    P::PlayerExperience = 1190;
    // 1190 + 10 is exactly the 1200 that level 12 needs.
    kill(10, 0);
    EXPECT_TRUE(P::CollisonTest);
    P::LoadHUD();
    EXPECT_EQ(P::Level, 13);
    // Even a large gain is dropped at level 13: both the value in memory and the stored one stay
    // at 0.
    kill(500, 0);
    EXPECT_EQ(P::PlayerExperience, 0);
    EXPECT_EQ(Prefs::GetInt("Experience"), 0);
}

TEST_F(Stats, AShieldKillPaysItsExperienceAndScore) {
    P::Level = 1;
    MovementPlayer::Score = 0;
    hero->HealthCount = 3;
    powers->Shield = true;
    GameObject* enemy = object("Enemy");
    enemy->tag = "Enemy";
    // No frame runs after this call, so experience, score and the kill count are paid inside
    // takeDamage and do not wait for the enemy to disappear.
    hero->takeDamage(1, enemy, 30, 40);
    EXPECT_EQ(hero->HealthCount, 3);
    EXPECT_EQ(P::PlayerExperience, 30);
    EXPECT_EQ(MovementPlayer::Score, 40);
    EXPECT_EQ(P::EnemiesKilled, 1);
}

// The meaning of kind depends on add. When adding, 2 is double coins and 3 is shields; when using,
// 2 is the shield and 3 is double coins; 1 is the magnet in both. amount matters only when adding.
struct StockCase {
    const char* what;
    bool add;
    int kind, amount;
    int magnets, doubles, shields; // before
    int magnetsAfter, doublesAfter, shieldsAfter;
    const char* log; // "" none
};

TEST_F(Stats, PowerUpStocksStopAtOneHundred) {
    // The limit is compared with the stock before the addition: 99 + 5 gives 104, while a stock
    // already at 100 takes nothing. An unknown kind changes no stock.
    const StockCase cases[] = {
        {"add magnet", true, 1, 3, 0, 0, 0, 3, 0, 0, ""},
        {"add double coins", true, 2, 1, 0, 5, 0, 0, 6, 0, ""},
        {"add shields to the limit", true, 3, 2, 0, 0, 98, 0, 0, 100, ""},
        {"add past the limit once", true, 1, 5, 99, 0, 0, 104, 0, 0, ""},
        {"full takes nothing", true, 3, 1, 0, 0, 100, 0, 0, 100, "TotalMagnet Full 100"},
        {"unknown kind", true, 4, 1, 1, 1, 1, 1, 1, 1, ""},
        {"use magnet", false, 1, 0, 2, 0, 0, 1, 0, 0, ""},
        {"use shield is kind 2", false, 2, 0, 0, 7, 3, 0, 7, 2, ""},
        {"use double coins is kind 3", false, 3, 0, 0, 7, 3, 0, 6, 3, ""},
        {"no shield left", false, 2, 0, 0, 0, 0, 0, 0, 0, "TotalMagnet less than minimum 0"},
        {"a full stock is not used up", false, 1, 0, 100, 0, 0, 100, 0, 0, "TotalMagnet Full 100"},
        {"no double coins left", false, 3, 0, 0, 0, 0, 0, 0, 0, "TotalMagnet Full 0"},
    };
    for (const StockCase& c : cases) {
        SCOPED_TRACE(c.what);
        P::TotalMagnets = c.magnets;
        P::Total2x = c.doubles;
        P::TotalShields = c.shields;
        // With an empty store HasKey tells whether this very case wrote a key, and the mark limits
        // the log search to messages from this case.
        Prefs::DeleteAll();
        Log::mark();
        if (c.add)
            P::AddPowerUp(c.kind, c.amount);
        else
            P::DeductPowerUp(c.kind);
        EXPECT_EQ(P::TotalMagnets, c.magnetsAfter);
        EXPECT_EQ(P::Total2x, c.doublesAfter);
        EXPECT_EQ(P::TotalShields, c.shieldsAfter);
        // Only a changed stock is stored, with its new value.
        for (auto [key, before, after] : {std::tuple{"TotalMagnets", c.magnets, c.magnetsAfter},
                                          std::tuple{"Total2x", c.doubles, c.doublesAfter},
                                          std::tuple{"TotalShields", c.shields, c.shieldsAfter}}) {
            EXPECT_EQ(Prefs::HasKey(key), before != after) << key;
            if (before != after) {
                EXPECT_EQ(Prefs::GetInt(key), after) << key;
            }
        }
        if (*c.log) {
            EXPECT_TRUE(Log::containsSinceMark(c.log));
        }
    }
}

TEST_F(Stats, UpgradesAndTotalsAreStoredAsSet) {
    // Starting at 5 and ending at 4 shows that IncreasePlayerHealth sets the total to its argument
    // and does not add to it.
    P::TotalHealth = 5;
    P::IncreasePlayerHealth(4);
    P::IncreasePlayerEnergy(6);
    P::WeaponInventory(2);
    P::FireDamage = 3;
    P::HammerDamage = 1;
    P::WeaponsUpgrade();
    EXPECT_EQ(P::TotalHealth, 4);
    EXPECT_EQ(P::TotalEnergy, 6);
    EXPECT_EQ(P::WeaponsUnlocked, 2);
    // Keys must match to the letter: the hammer's has a small d where the fire key has a capital
    // one.
    for (auto [key, value] : std::vector<std::pair<const char*, int>>{
             {"Player_Health", 4}, {"Player_Energy", 6}, {"WeaponsUnlocked", 2}, {"FireDamage", 3}, {"Hammerdamage", 1}})
        EXPECT_EQ(Prefs::GetInt(key), value) << key;

    // Longer durations reach the hero's running timers at once.
    GameObject* camera = GameObject::FindWithTag("MainCamera");
    // PowersUpgrade gets no hero passed in, so the camera's static instance is linked to the
    // player before the call. It is cleared at the end of the test because it would outlive this
    // engine.
    CameraMovement::instance = camera->addComponent<CameraMovement>();
    CameraMovement::instance->player = hero->gameObject();
    P::MagnetDuration = 9;
    P::Duration2x = 7;
    P::ShieldDuration = 8;
    P::PowersUpgrade();
    EXPECT_EQ(Prefs::GetInt("MagnetDuration"), 9);
    EXPECT_EQ(Prefs::GetInt("Duration2x"), 7);
    EXPECT_EQ(Prefs::GetInt("ShieldDuration"), 8);
    EXPECT_EQ(powers->MagnetTime, 9);
    EXPECT_EQ(powers->TimeOut2x, 7);
    EXPECT_EQ(powers->ShieldTime, 8);
    CameraMovement::instance.reset();
}

TEST_F(Stats, BarsDrawTheTotalsAndTheirChanges) {
    P::TotalHealth = 3;
    init->SetHealth();
    const std::vector<bool> three = {true, true, true, false, false, false};
    EXPECT_EQ(shown(init->Health), three);
    EXPECT_EQ(shown(init->HealthEmpty), three);

    // healthUpdate takes only the direction, 1 for a loss and 0 for a gain, and draws from
    // HealthCount, so the count has to be changed before the call.
    hero->HealthCount = 2;
    init->healthUpdate(1);
    EXPECT_EQ(shown(init->Health), (std::vector<bool>{true, true, false, false, false, false}));
    EXPECT_EQ(shown(init->HealthEmpty), three); // frames stay
    hero->HealthCount = 3;
    init->healthUpdate(0);
    EXPECT_EQ(shown(init->Health), three);

    // A hit below zero empties every heart; a total beyond the slots draws them all.
    hero->HealthCount = -2;
    init->healthUpdate(1);
    EXPECT_EQ(shown(init->Health), std::vector<bool>(slots, false));
    P::TotalHealth = 9;
    init->SetHealth();
    EXPECT_EQ(shown(init->Health), std::vector<bool>(slots, true));
    hero->HealthCount = 9;
    init->healthUpdate(0);
    init->healthUpdate(7); // unknown type: nothing
    EXPECT_EQ(shown(init->Health), std::vector<bool>(slots, true));

    P::TotalEnergy = 4;
    init->SetEnergy();
    const std::vector<bool> four = {true, true, true, true, false, false};
    EXPECT_EQ(shown(init->Energy), four);
    EXPECT_EQ(shown(init->EnergyEmpty), four);
    // From four cells to one in a single call, so a loss has to clear all the cells above the new
    // count and not just one.
    hero->EnergyCount = 1;
    init->EnergyUpdate(1);
    EXPECT_EQ(shown(init->Energy), (std::vector<bool>{true, false, false, false, false, false}));
    hero->EnergyCount = 2;
    init->EnergyUpdate(0);
    EXPECT_EQ(shown(init->Energy), (std::vector<bool>{true, true, false, false, false, false}));
}

TEST_F(Stats, LevelButtonsUnlockUpToTheStoredLevelWithTheirStars) {
    Prefs::SetInt("Unlocked_Level", 4);
    Prefs::SetInt("LevelStars2", 3);
    Prefs::SetInt("LevelStars0", 1);
    // The unlocked level is set in the store and in memory, so both agree before the buttons are
    // drawn.
    P::LevelUnlocked = 4;
    init->LoadLevels();
    for (int i = 0; i < levelButtons; ++i) {
        SCOPED_TRACE(i);
        Button* b = init->LevelWorld1[size_t(i)].get();
        GameObject* o = b->gameObject();
        // The unlocked level is an index, not a count: 4 opens buttons 0 to 4, five in all. Only
        // the newest of them has its animator running.
        const bool open = i <= 4;
        EXPECT_EQ(b->interactable, open);
        EXPECT_EQ(o->getComponent<Image>()->color == Color::white(), open);
        EXPECT_EQ(o->getComponent<Animator>()->enabled(), i == 4);
        int stars = 0;
        for (int s = 0; s < 3; ++s) stars += child(o, s)->activeSelf() ? 1 : 0;
        // The number in the star key is the button's index: LevelStars2 fills three stars on
        // button 2, and a level without a stored value shows none.
        EXPECT_EQ(stars, i == 2 ? 3 : i == 0 ? 1 : 0);
    }
    // An index past the buttons neither unlocks nor pulses anything.
    Prefs::SetInt("Unlocked_Level", 40);
    P::LevelUnlocked = 40;
    init->LoadLevels();
    // The last button has index 7, below 40, so it counts as unlocked; the level must not be used
    // as an index without a check against the list's size.
    EXPECT_TRUE(init->LevelWorld1.back()->interactable);
}

struct WeaponCase {
    int selected;
    bool fire, hammer;
    int projectileAfter;
    // ShootFire, ShootHammer, power1, power2 and the menu's hammer entry afterwards (all start shown)
    bool shootFire, shootHammer, power1, power2, hammerOption;
};

TEST_F(Stats, WeaponControlsFollowTheStoredSelection) {
    // The stored kind takes effect only if its weapon is owned, and kinds 1 and 2 both need the
    // hammer. A 7 in the projectile column is the value set before the call, so it means that
    // LoadWeapons kept the old projectile.
    const WeaponCase cases[] = {
        {0, false, true, 7, false, false, false, false, true},
        {0, true, false, 0, true, false, true, true, false}, // the fire weapon alone: no hammer entry
        {0, true, true, 0, true, false, true, true, true},
        {1, false, true, 1, false, true, true, true, true},  // power2 left as it was
        {1, true, true, 1, false, true, true, true, true},
        {1, true, false, 7, true, true, true, true, true},   // hammer not owned: nothing changes
        {2, true, true, 2, false, true, true, true, true},    // kind 2 is the hammer
        {2, true, false, 7, true, true, true, true, true},   // and needs it owned
    };
    for (const WeaponCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.selected) + (c.fire ? " fire" : "") + (c.hammer ? " hammer" : ""));
        // Since these are shown beforehand, a false in the table proves that LoadWeapons hid the
        // control, while a true can also mean that it was left alone.
        for (auto* o : {&init->ShootFire, &init->ShootHammer, &init->power1, &init->power2, &init->HammerOption})
            (*o)->setActive(true);
        Prefs::SetInt("Selected_bullet", c.selected);
        P::FireReady = c.fire;
        P::HammerReady = c.hammer;
        // A value that is no weapon kind in these cases, so an unchanged projectile can be told
        // from one that was set.
        P::Projectile = 7;
        init->LoadWeapons();
        EXPECT_EQ(P::Projectile, c.projectileAfter);
        EXPECT_EQ(shown({init->ShootFire, init->ShootHammer, init->power1, init->power2, init->HammerOption}),
                  (std::vector<bool>{c.shootFire, c.shootHammer, c.power1, c.power2, c.hammerOption}));
    }
}

TEST_F(Stats, SwitchingWeaponsSwapsTheFireButtonsAndStoresTheKind) {
    const struct {
        int kind;
        bool fire, hammer;
    } cases[] = {{1, false, true}, {0, true, false}, {2, false, true}};
    // The buttons are not reset between cases, so the order 1, 0, 2 makes each later switch
    // reverse what the one before it left. Kinds 1 and 2 show the same hammer button but are
    // stored as different numbers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        P::switchWeapon(c.kind);
        EXPECT_EQ(P::Projectile, c.kind);
        EXPECT_EQ(Prefs::GetInt("Selected_bullet"), c.kind);
        EXPECT_EQ(init->ShootFire->activeSelf(), c.fire);
        EXPECT_EQ(init->ShootHammer->activeSelf(), c.hammer);
    }
}

} // namespace
