/*
 * Lets the player choose upgrades on working copies of the saved values, and writes them back only
 * when the commit button is pressed. Each opening starts a routine that waits a frame and then
 * fills either the map page or the level-up page, depending on the game state. Button presses move
 * the working copies, the bars and, on the map, a running total. The commit stores the copies,
 * while closing or skipping drops them, because the next opening reads the saved values again. The
 * running total must always match the steps between saved and working values, so the two are reset
 * together.
 */
#include "economy/LevelUpPopup.h"
#include "level/Singles.h"

#include "economy/ShopScreen.h"
#include "hero/Initialization.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "hero/PowerUps.h"
#include "level/CameraMovement.h"
#include "level/GameLayers.h"
#include "level/Statemachine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/reflect/Reflect.h"
#include "hero/Progress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/LevelScreen.h"

#include <string>

// Members are published here under string names, separate from their C++ names, so renaming a
// member leaves its string as it is. The private helpers are not listed: buttons reach them
// through the one-line handlers, which fix the item or bar and pass on only the number.
REFLECT_COMPONENT(LevelUpPopup) {
    t.field("HealthBars", &LevelUpPopup::HealthBars);
    t.field("EnergyBars", &LevelUpPopup::EnergyBars);
    t.field("MagnetBars", &LevelUpPopup::MagnetBars);
    t.field("Bars2x", &LevelUpPopup::Bars2x);
    t.field("ShieldBars", &LevelUpPopup::ShieldBars);
    t.field("HammerBars", &LevelUpPopup::HammerBars);
    t.field("FireBars", &LevelUpPopup::FireBars);
    t.field("PowerUpBasePrice", &LevelUpPopup::PowerUpBasePrice);
    t.field("Multiplier", &LevelUpPopup::Multiplier);
    t.field("TempTotalHealth", &LevelUpPopup::TempTotalHealth);
    t.field("HealthBarPlus", &LevelUpPopup::HealthBarPlus);
    t.field("HealthBarMinus", &LevelUpPopup::HealthBarMinus);
    t.field("EnergyBarPlus", &LevelUpPopup::EnergyBarPlus);
    t.field("EnergyBarMinus", &LevelUpPopup::EnergyBarMinus);
    t.field("MagnetBarPlus", &LevelUpPopup::MagnetBarPlus);
    t.field("MagnetBarMinus", &LevelUpPopup::MagnetBarMinus);
    t.field("Coin2xBarPlus", &LevelUpPopup::Coin2xBarPlus);
    t.field("Coin2xBarMinus", &LevelUpPopup::Coin2xBarMinus);
    t.field("ShieldBarPlus", &LevelUpPopup::ShieldBarPlus);
    t.field("ShieldBarMinus", &LevelUpPopup::ShieldBarMinus);
    t.field("TempTotalEnergy", &LevelUpPopup::TempTotalEnergy);
    t.field("Popup", &LevelUpPopup::Popup);
    t.field("TempMagnet", &LevelUpPopup::TempMagnet);
    t.field("Temp2x", &LevelUpPopup::Temp2x);
    t.field("TempShield", &LevelUpPopup::TempShield);
    t.field("TempHammer", &LevelUpPopup::TempHammer);
    t.field("TempFire", &LevelUpPopup::TempFire);
    t.field("TempMagnetCost", &LevelUpPopup::TempMagnetCost);
    t.field("TempShieldCost", &LevelUpPopup::TempShieldCost);
    t.field("Temp2xCost", &LevelUpPopup::Temp2xCost);
    t.field("TempFireCost", &LevelUpPopup::TempFireCost);
    t.field("TempHammerCost", &LevelUpPopup::TempHammerCost);
    t.field("TotalPrice", &LevelUpPopup::TotalPrice);
    t.field("PriceTag", &LevelUpPopup::PriceTag);
    t.field("TotalPriceTag", &LevelUpPopup::TotalPriceTag);
    t.field("TotalCoinsTag", &LevelUpPopup::TotalCoinsTag);
    t.field("LevelUpNumber", &LevelUpPopup::LevelUpNumber);
    t.handler("EditHealthBar", &LevelUpPopup::EditHealthBar);
    t.handler("EditEnergyBar", &LevelUpPopup::EditEnergyBar);
    t.handler("UpgaradeMagnet", &LevelUpPopup::UpgaradeMagnet);
    t.handler("Upgarade2x", &LevelUpPopup::Upgarade2x);
    t.handler("UpgaradeShield", &LevelUpPopup::UpgaradeShield);
    t.handler("UpgaradeHammer", &LevelUpPopup::UpgaradeHammer);
    t.handler("UpgaradeFire", &LevelUpPopup::UpgaradeFire);
    t.handler("PowerUpSelection", &LevelUpPopup::PowerUpSelection);
    t.handler("reset", &LevelUpPopup::reset);
    t.handler("PopupHandle", &LevelUpPopup::PopupHandle);
    t.handler("LevelUP", &LevelUpPopup::LevelUP);
    t.handler("NoticeHandle", &LevelUpPopup::NoticeHandle);
}

namespace {

using P = PlayerManeger;

// Must match the number of Item values and the size of openingCost_, since LoadBar loops over this
// count and indexes both.
constexpr int itemCount = 5;
constexpr int rowsChild = 5, selectorChild = 6;
// Distances from the end of the child list, where 1 is the last child: with 10 children, the
// message box at 2 is index 8. Children added in front do not disturb these, but one appended at
// the end shifts all three.
constexpr int noticeFromEnd = 1, messageFromEnd = 2, confirmFromEnd = 3;
constexpr double messageSeconds = 1; // s of game time
const Color litSegment = Color::white();
const Color unlitSegment{0.36f, 0.27f, 0.22f, 0.45f}; // an empty socket: the pip darkened into the frame

// An unset reference is skipped when drawing, but it still counts in the size of its bar and
// therefore in the highest value that can be reached.
void setLit(const Ref<Image>& segment, bool lit) {
    if (Image* image = segment.get()) image->color = lit ? litSegment : unlitSegment;
}

/// Lights segments 0 .. count-1 and leaves the others as they are.
void lightUpTo(const std::vector<Ref<Image>>& bars, int count) {
    // Both bounds matter: a count beyond the bar stops at its last segment, and a negative one,
    // such as a duration of 3 less the offset of 5, lights nothing.
    for (int i = 0; i < count && i < int(bars.size()); ++i) setLit(bars[size_t(i)], true);
}

/// Segment i is lit exactly when i < count.
void drawExactly(const std::vector<Ref<Image>>& bars, int count) {
    // The index is cast to int because a negative count compared with an unsigned index would turn
    // into a huge number and light the whole bar.
    for (size_t i = 0; i < bars.size(); ++i) setLit(bars[i], int(i) < count);
}

void setInteractable(const Ref<Button>& button, bool on) {
    if (Button* b = button.get()) b->interactable = on;
}

void write(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

void showChildOf(GameObject* parent, int index, bool on) {
    if (!parent) return;
    Transform& t = parent->transform();
    if (index >= 0 && index < t.childCount()) t.getChild(index)->gameObject()->setActive(on);
}

// Gives null for a null parent and for an index outside the children, negative ones included, so
// lookups can be chained and the result tested once at the end.
GameObject* childOf(GameObject* parent, int index) {
    if (!parent) return nullptr;
    Transform& t = parent->transform();
    return index >= 0 && index < t.childCount() ? t.getChild(index)->gameObject() : nullptr;
}

PowerUps* heroPowerUps() {
    return Singles::heroPowerUps();
}

} // namespace

void LevelUpPopup::awake() {
    // Short lists are reported but do not stop the panel, because stepPrice falls back to a base
    // of 100 and an addend of 2.
    if (PowerUpBasePrice.size() < itemCount || Multiplier.size() < itemCount)
        Log::error("LevelUpPopup on '" + gameObject()->name + "': PowerUpBasePrice and Multiplier need " +
                   std::to_string(itemCount) + " entries each, found " + std::to_string(PowerUpBasePrice.size()) +
                   " and " + std::to_string(Multiplier.size()) + "; missing ones price at 100 per step");
    // Gives the working copies real values at once, since Load refreshes them only after its first
    // wait.
    TempTotalHealth = P::TotalHealth;
    TempTotalEnergy = P::TotalEnergy;
    TempMagnet = P::MagnetDuration;
    Temp2x = P::Duration2x;
    TempShield = P::ShieldDuration;
    TempHammer = P::HammerDamage;
    TempFire = P::FireDamage;
    LevelUpNumber = 1;
}

void LevelUpPopup::onEnable() { startRoutine(Load(2)); }

void LevelUpPopup::showBalance() {
    write(TotalCoinsTag, std::to_string(P::TotalCoins));
}

// Runs in addition to the Load(2) of the first opening. It only lights segments and touches
// neither the working copies nor the prices.
void LevelUpPopup::start() { startRoutine(Load(1)); }

void LevelUpPopup::onDisable() {
    // A message cut short by closing must not greet the next opening.
    if (GameObject* box = childFromEnd(messageFromEnd); box && box->activeSelf()) box->setActive(false);
}

// Asked afresh at each use, so once resumePlay has set the state to Playing the panel follows the
// level-up rules.
bool LevelUpPopup::inMap() { return Statemachine::selectedState == GameState::InMap; }

Routine LevelUpPopup::Load(int a) {
    // The mode is read after this wait, so a game state set later in the frame that opened the
    // panel still decides which page is filled.
    co_await nextFrame();
    if (a == 1) {
        lightUpTo(HealthBars, P::TotalHealth);
        lightUpTo(EnergyBars, P::TotalEnergy);
        lightUpTo(MagnetBars, P::MagnetDuration - durationOffset);
        lightUpTo(Bars2x, P::Duration2x - durationOffset);
        lightUpTo(ShieldBars, P::ShieldDuration - durationOffset);
    } else if (a == 2) {
        if (inMap()) {
            // Physics steps stop with time; a map left paused must still fill its page.
            if (Time::timeScale() > 0) co_await nextFixedStep();
            LoadBar();
        } else {
            loadLevelUpPage();
        }
    }
}

void LevelUpPopup::loadLevelUpPage() {
    TempTotalHealth = P::TotalHealth;
    TempTotalEnergy = P::TotalEnergy;
    // Draws exactly rather than only lighting, so that the segment of a point placed but not
    // committed at an earlier opening goes dark again.
    drawExactly(HealthBars, P::TotalHealth);
    drawExactly(EnergyBars, P::TotalEnergy);
    setInteractable(HealthBarPlus, P::TotalHealth < int(HealthBars.size()));
    setInteractable(EnergyBarPlus, P::TotalEnergy < int(EnergyBars.size()));
    // Each level-up starts with no point placed, or a second one in the same scene is free.
    LevelUpNumber = 1;
    // Nothing has been placed yet, and a point already saved cannot be taken back, so minus stays
    // off until a plus succeeds.
    setInteractable(HealthBarMinus, false);
    setInteractable(EnergyBarMinus, false);
}

void LevelUpPopup::LoadBar() {
    // A panel without price labels leaves here with its working copies, bars and total untouched.
    if (PriceTag.empty()) return;
    LevelUpNumber = 1;
    // The first step of a power-up costs 100 coins per second it lasts now, taken from the hero's
    // own times if there is a hero and from the saved ones otherwise: 7 s costs 700.
    // PowerUpBasePrice and Multiplier only count from the second step on.
    if (PowerUps* powers = heroPowerUps()) {
        TempMagnetCost = 100 * powers->MagnetTime;
        Temp2xCost = 100 * powers->TimeOut2x;
        TempShieldCost = 100 * powers->ShieldTime;
    } else {
        TempMagnetCost = 100 * P::MagnetDuration;
        Temp2xCost = 100 * P::Duration2x;
        TempShieldCost = 100 * P::ShieldDuration;
    }
    // The added 100 keeps the first step from being free at damage level 0: level 0 costs 100,
    // level 2 costs 300.
    TempFireCost = 100 * P::FireDamage + 100;
    TempHammerCost = 100 * P::HammerDamage + 100;
    for (int i = 0; i < itemCount; ++i) {
        // Must be taken before any plus or minus, because editItem overwrites the running cost
        // while stepPrice needs the opening one for the way back.
        openingCost_[i] = costOf(Item(i));
        showPrice(Item(i), openingCost_[i]);
    }
    write(TotalPriceTag, "0");
    write(TotalCoinsTag, std::to_string(P::TotalCoins));

    // Drops choices left from an earlier visit. The reset(1) at the end clears their total, so no
    // step is charged that the copies no longer hold.
    TempTotalHealth = P::TotalHealth;
    TempTotalEnergy = P::TotalEnergy;
    TempMagnet = P::MagnetDuration;
    Temp2x = P::Duration2x;
    TempShield = P::ShieldDuration;
    TempHammer = P::HammerDamage;
    TempFire = P::FireDamage;

    setInteractable(HealthBarMinus, false);
    setInteractable(EnergyBarMinus, false);
    lightUpTo(HealthBars, P::TotalHealth);
    lightUpTo(EnergyBars, P::TotalEnergy);
    lightUpTo(MagnetBars, P::MagnetDuration - durationOffset);
    lightUpTo(Bars2x, P::Duration2x - durationOffset);
    lightUpTo(ShieldBars, P::ShieldDuration - durationOffset);
    lightUpTo(HammerBars, P::HammerDamage);
    lightUpTo(FireBars, P::FireDamage);
    GameObject* selector = childOf(gameObject(), selectorChild);
    // The map page opens on the power-ups, the middle of the three selector pages.
    showChildOf(selector, 0, false);
    showChildOf(selector, 1, true);
    showChildOf(selector, 2, false);
    setInteractable(HealthBarPlus, P::TotalHealth < int(HealthBars.size()));
    setInteractable(EnergyBarPlus, P::TotalEnergy < int(EnergyBars.size()));
    // Sets the total to 0 and darkens power-up and weapon segments above the saved values, which
    // lightUpTo cannot do.
    reset(1);
}

// Returns a reference, so editItem changes the member itself. The fire case leaves the switch to
// the final return, which gives every path a result.
int& LevelUpPopup::tempOf(Item item) {
    switch (item) {
    case MagnetItem: return TempMagnet;
    case DoubleItem: return Temp2x;
    case ShieldItem: return TempShield;
    case HammerItem: return TempHammer;
    case FireItem: break;
    }
    return TempFire;
}

int& LevelUpPopup::costOf(Item item) {
    switch (item) {
    case MagnetItem: return TempMagnetCost;
    case DoubleItem: return Temp2xCost;
    case ShieldItem: return TempShieldCost;
    case HammerItem: return TempHammerCost;
    case FireItem: break;
    }
    return TempFireCost;
}

// Reads the saved value at each call, so the floor for minus and the point where the opening price
// applies both move once a purchase is stored.
int LevelUpPopup::storedOf(Item item) const {
    switch (item) {
    case MagnetItem: return P::MagnetDuration;
    case DoubleItem: return P::Duration2x;
    case ShieldItem: return P::ShieldDuration;
    case HammerItem: return P::HammerDamage;
    case FireItem: break;
    }
    return P::FireDamage;
}

const std::vector<Ref<Image>>& LevelUpPopup::barsOf(Item item) const {
    switch (item) {
    case MagnetItem: return MagnetBars;
    case DoubleItem: return Bars2x;
    case ShieldItem: return ShieldBars;
    case HammerItem: return HammerBars;
    case FireItem: break;
    }
    return FireBars;
}

int LevelUpPopup::stepPrice(Item item, int value) const {
    // The first step above the stored value costs what the opening showed, so a minus back to
    // the stored value takes off exactly what the first plus added and the total never goes
    // below 0; every later step follows the price rule.
    if (value == storedOf(item)) return openingCost_[item];
    const size_t i = size_t(item);
    // With base 100 and addend 2, value 7 costs 100 * 7 + 2 - 2 = 700; an addend of 10 makes it
    // 708. The fallbacks therefore come to a plain 100 per unit.
    const int base = i < PowerUpBasePrice.size() ? PowerUpBasePrice[i] : 100;
    const int add = i < Multiplier.size() ? Multiplier[i] : 2;
    // Multiplying by a weapon level of 0 would give a price of 0, so at or below 0 the level is
    // added to the base instead.
    const bool weapon = item == HammerItem || item == FireItem;
    const int product = weapon && value <= 0 ? base + value : base * value;
    return product + add - 2;
}

void LevelUpPopup::showPrice(Item item, int price) {
    if (size_t(item) < PriceTag.size()) write(PriceTag[size_t(item)], std::to_string(price));
}

void LevelUpPopup::showTotal() { write(TotalPriceTag, std::to_string(TotalPrice)); }

// Here cost is always the price of the next step up from value. With magnet saved at 6 s, opening
// price 600 and base 100 with addend 2, two presses of plus add 600 and 700 for a total of 1300,
// and two of minus take off 700 and then 600, back to 0. The balance is not checked here but in
// LevelUP.
void LevelUpPopup::editItem(Item item, int a) {
    int& value = tempOf(item);
    int& cost = costOf(item);
    const std::vector<Ref<Image>>& bars = barsOf(item);
    const int offset = item == HammerItem || item == FireItem ? 0 : durationOffset;
    // The number of segments is the cap: with 8 segments a duration stops at 13 s, as 13 - 5 = 8,
    // while a weapon stops at level 8.
    if (a == 1 && value - offset < int(bars.size())) {
        value += 1;
        // The step is charged at the price shown before the press; only then is the price of the
        // following step worked out.
        TotalPrice += cost;
        cost = stepPrice(item, value);
        showPrice(item, cost);
        lightUpTo(bars, value - offset);
    } else if (a == 2 && value > storedOf(item)) {
        value -= 1;
        // The value goes down first, so the price worked out is that of the step being undone, and
        // that amount is taken off.
        cost = stepPrice(item, value);
        TotalPrice -= cost;
        showPrice(item, cost);
        drawExactly(bars, value - offset);
    }
    showTotal();
}

void LevelUpPopup::UpgaradeMagnet(int a) { editItem(MagnetItem, a); }
void LevelUpPopup::Upgarade2x(int a) { editItem(DoubleItem, a); }
void LevelUpPopup::UpgaradeShield(int a) { editItem(ShieldItem, a); }
void LevelUpPopup::UpgaradeHammer(int a) { editItem(HammerItem, a); }
void LevelUpPopup::UpgaradeFire(int a) { editItem(FireItem, a); }

// Plus is 1 and minus is 0 here, unlike the 1 and 2 of editItem. No coins are involved;
// LevelUpNumber records whether the point is placed, and LevelUP refuses to commit until it is.
void LevelUpPopup::editStat(bool health, int a) {
    int& value = health ? TempTotalHealth : TempTotalEnergy;
    const int stored = health ? P::TotalHealth : P::TotalEnergy;
    const std::vector<Ref<Image>>& bars = health ? HealthBars : EnergyBars;
    const Ref<Button>& plus = health ? HealthBarPlus : EnergyBarPlus;
    const Ref<Button>& minus = health ? HealthBarMinus : EnergyBarMinus;
    if (a == 1) {
        // A press at the cap places nothing, so it does not count as the point.
        if (value < int(bars.size())) {
            LevelUpNumber = 0;
            setInteractable(minus, true);
            value += 1;
            drawExactly(bars, value);
        }
        // One point per level-up, on either bar.
        setInteractable(HealthBarPlus, false);
        setInteractable(EnergyBarPlus, false);
    } else if (a == 0) {
        LevelUpNumber = 1;
        if (value > stored) {
            setInteractable(plus, true);
            value -= 1;
            drawExactly(bars, value);
        }
        if (value == stored) setInteractable(minus, false);
        // A placed point switched off both plus buttons, so taking it back must reopen both,
        // except on a bar that is already full.
        setInteractable(HealthBarPlus, TempTotalHealth < int(HealthBars.size()));
        setInteractable(EnergyBarPlus, TempTotalEnergy < int(EnergyBars.size()));
    }
}

void LevelUpPopup::EditHealthBar(int a) { editStat(true, a); }
void LevelUpPopup::EditEnergyBar(int a) { editStat(false, a); }

void LevelUpPopup::PowerUpSelection(int a) {
    if (a < 1 || a > 3) return;
    GameObject* selector = childOf(gameObject(), selectorChild);
    // The argument counts from 1 and the children from 0, so 2 shows child 1.
    for (int i = 0; i < 3; ++i) showChildOf(selector, i, i == a - 1);
}

// Resets the total but not the working copies, so a caller that keeps the panel open must have
// made them equal to the saved values first, as LoadBar and the commit do.
void LevelUpPopup::redrawStored() {
    TotalPrice = 0;
    drawExactly(MagnetBars, P::MagnetDuration - durationOffset);
    drawExactly(Bars2x, P::Duration2x - durationOffset);
    drawExactly(ShieldBars, P::ShieldDuration - durationOffset);
    drawExactly(HammerBars, P::HammerDamage);
    drawExactly(FireBars, P::FireDamage);
}

void LevelUpPopup::resumePlay() {
    Time::setTimeScale(1);
    // False ends the ignoring, so hero and enemies collide again.
    Physics::ignoreLayerCollision(GameLayer::Hero, GameLayer::Enemy, false);
    P::CollisonTest = false;
    // Written directly: resuming here is no state change the rest of the game must hear of.
    Statemachine::selectedState = GameState::Playing;
}

// During a level-up the close button only asks for confirmation, and a yes comes back as 3, which
// returns to play with the point unsaved. On the map it closes at once and drops unpaid choices.
void LevelUpPopup::reset(int a) {
    if (a == 2 && !inMap()) {
        if (GameObject* confirm = childFromEnd(confirmFromEnd)) confirm->setActive(true);
        return;
    }
    redrawStored();
    if (a == 2) {
        Time::setTimeScale(1);
        gameObject()->setActive(false);
    } else if (a == 3) {
        resumePlay();
        gameObject()->setActive(false);
    }
}

void LevelUpPopup::PopupHandle(int a) {
    if (a != 1 && a != 2) return;
    // Either answer hides the question; only yes goes on to close the panel.
    if (GameObject* confirm = childFromEnd(confirmFromEnd)) confirm->setActive(false);
    if (a == 2) reset(3);
}

void LevelUpPopup::LevelUP() {
    if (!inMap()) {
        // Without a placed point the press is ignored and the panel stays open.
        if (LevelUpNumber != 0) return;
        // Both calls receive the full new maximum, not the amount added, and the bar that was not
        // chosen simply passes its saved value.
        P::IncreasePlayerEnergy(TempTotalEnergy);
        P::IncreasePlayerHealth(TempTotalHealth);
        P::LoadHUD(); // hides this panel with the hero's reload
        resumePlay();
        if (!Initialization::instance) gameObject()->setActive(false);
        return;
    }
    // A total equal to the balance is accepted: 700 coins pay for 700. If the coins fall short,
    // copies and total are left alone, so the choice still stands behind the notice.
    if (TotalPrice > 0 && P::TotalCoins - TotalPrice >= 0) {
        P::MagnetDuration = TempMagnet;
        P::Duration2x = Temp2x;
        P::ShieldDuration = TempShield;
        P::FireDamage = TempFire;
        P::HammerDamage = TempHammer;
        // Every balance label (this panel's, the map's under it) follows the spending.
        Progress::spendCoins(TotalPrice);
        // Has to follow both the storing and the spending: it redraws from the saved values and
        // sets TotalPrice to 0, which would make the spending 0 if it came first.
        reset(1);
        if (LevelScreen* map = LevelScreen::instance.get())
            map->TrigerPowerupSettings();
        else
            gameObject()->setActive(false);
        // Called after the new durations and damage levels are stored, so that they are already in
        // place when these run.
        P::PowersUpgrade();
        P::WeaponsUpgrade();
    } else if (P::TotalCoins < TotalPrice) {
        if (GameObject* notice = childFromEnd(noticeFromEnd)) notice->setActive(true);
    } else if (TotalPrice == 0) {
        startRoutine(ShowMessage("Nothing to Upgrade"));
    }
}

void LevelUpPopup::NoticeHandle(int a) {
    if (a != 1 && a != 2) return;
    // The notice's buttons belong to the coin shop, which opens over this screen and leaves the
    // choice standing; a prefab cannot name the shop, so they come through here.
    if (GameObject* shopObject = GameObject::Find("ShopMenu"))
        if (auto* shop = shopObject->getComponent<ShopScreen>()) return shop->handlePopup(a == 1 ? 3 : 4);
    Log::error(cat(gameObject()->name, ": LevelUpPopup.NoticeHandle(", a,
                   "): no active object named \"ShopMenu\" with a ShopScreen; the notice only closes"));
    if (GameObject* notice = childFromEnd(noticeFromEnd)) notice->setActive(false);
}

// If the panel has fewer children than asked for, the index turns negative and childOf answers
// null, which the callers check.
GameObject* LevelUpPopup::childFromEnd(int back) const {
    Transform& t = gameObject()->transform();
    return childOf(gameObject(), t.childCount() - back);
}

// Takes the text by value so that the routine owns it; a reference could outlive the temporary
// string passed in by LevelUP.
Routine LevelUpPopup::ShowMessage(std::string message) {
    GameObject* box = childFromEnd(messageFromEnd);
    if (!box) co_return;
    box->setActive(true);
    if (GameObject* holder = childOf(box, 0))
        if (Text* label = holder->getComponent<Text>()) label->text = message;
    co_await WaitForSeconds(messageSeconds);
    // Looked up again because the panel's children may have changed during the wait.
    if (GameObject* again = childFromEnd(messageFromEnd)) again->setActive(false);
}
