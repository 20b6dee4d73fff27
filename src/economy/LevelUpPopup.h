#pragma once
// The upgrade screen. On the map (state InMap) coins buy longer power-ups (magnet, double coins,
// shield) and stronger weapons (hammer, fire), paid at once by one commit; during play, after a
// level-up, it places one free point on maximum health or energy and raises the hero level.
//
// Layout by position (children of the panel): 5 the rows of both modes (0 the level-up rows),
// 6 the selector with three pages (0 health and energy, 1 power-ups, 2 weapons); counted from the
// end: last the not-enough-coins notice, then the message box (its child 0 holds the label), the
// skip confirmation, and the group shown only on the map.

#include "hero/Progress.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

#include <string>
#include <vector>

class Button;
class Image;
class Text;

class LevelUpPopup : public Component {
public:
    std::vector<Ref<Image>> HealthBars; // one segment per reachable heart
    std::vector<Ref<Image>> EnergyBars;
    std::vector<Ref<Image>> MagnetBars; // one segment per second above 5 s
    std::vector<Ref<Image>> Bars2x;
    std::vector<Ref<Image>> ShieldBars;
    std::vector<Ref<Image>> HammerBars; // one segment per damage level
    std::vector<Ref<Image>> FireBars;
    std::vector<int> PowerUpBasePrice; // per item: 0 magnet, 1 2x, 2 shield, 3 hammer, 4 fire
    std::vector<int> Multiplier;       // price addend per item, same indices
    int TempTotalHealth = 0;
    Ref<Button> HealthBarPlus, HealthBarMinus, EnergyBarPlus, EnergyBarMinus;
    Ref<Button> MagnetBarPlus, MagnetBarMinus, Coin2xBarPlus, Coin2xBarMinus, ShieldBarPlus, ShieldBarMinus;
    int TempTotalEnergy = 0;
    Ref<GameObject> Popup;
    int TempMagnet = 0, Temp2x = 0, TempShield = 0; // s
    int TempHammer = 0, TempFire = 0;               // damage levels
    int TempMagnetCost = 0, TempShieldCost = 0, Temp2xCost = 0, TempFireCost = 0, TempHammerCost = 0; // coins
    int TotalPrice = 0;                // coins of the steps added during this visit
    std::vector<Ref<Text>> PriceTag;   // per item, same indices as the prices
    Ref<Text> TotalPriceTag;
    Ref<Text> TotalCoinsTag;
    int LevelUpNumber = 1; // level-up page: 1 no point placed, 0 a point placed

    void awake() override;
    void onEnable() override;
    void start() override;
    void onDisable() override;

    /// Level-up page: 1 adds the point to health, 0 takes it back.
    void EditHealthBar(int a);
    /// Level-up page: 1 adds the point to energy, 0 takes it back.
    void EditEnergyBar(int a);
    /// Map page: 1 one second more of the magnet, 2 one less.
    void UpgaradeMagnet(int a);
    /// Map page: 1 one second more of double coins, 2 one less.
    void Upgarade2x(int a);
    /// Map page: 1 one second more of the shield, 2 one less.
    void UpgaradeShield(int a);
    /// Map page: 1 one hammer damage level more, 2 one less.
    void UpgaradeHammer(int a);
    /// Map page: 1 one fire damage level more, 2 one less.
    void UpgaradeFire(int a);
    /// Shows selector page 1, 2 or 3 and hides the other two; other values do nothing.
    void PowerUpSelection(int a);
    /// 1 redraw from the stored values; 2 the close button; 3 close after a confirmed skip.
    void reset(int a);
    /// Skip confirmation: 1 no, 2 yes.
    void PopupHandle(int a);
    /// The commit button: pays and stores the map page, or places the level-up point.
    void LevelUP();
    /// The not-enough-coins notice's buttons, handed to the coin shop: 1 = its handlePopup(3), 2 = (4).
    void NoticeHandle(int a);

    static constexpr int durationOffset = 5; // s a power-up lasts with no segment lit

private:
    void showBalance();
    Progress::Listening balance_ = Progress::listen(Progress::Key::TotalCoins, [this] { showBalance(); });
    enum Item { MagnetItem = 0, DoubleItem = 1, ShieldItem = 2, HammerItem = 3, FireItem = 4 };

    static bool inMap();
    Routine Load(int a);
    void LoadBar();
    void loadLevelUpPage();
    void editItem(Item item, int a);
    void editStat(bool health, int a);
    int stepPrice(Item item, int value) const;
    int& tempOf(Item item);
    int& costOf(Item item);
    int storedOf(Item item) const;
    const std::vector<Ref<Image>>& barsOf(Item item) const;
    void showPrice(Item item, int price);
    void showTotal();
    void redrawStored();
    void resumePlay();
    GameObject* childFromEnd(int back) const;
    Routine ShowMessage(std::string message);

    // The price of the first step of each item at this opening: a minus back to the stored value
    // takes off exactly what the first plus added.
    int openingCost_[5] = {};
};
