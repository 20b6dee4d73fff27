#pragma once
// The level map (object "LevelMap"): shown first in the game scene and after each level. It shows
// one world page of level buttons at a time; a level button launches a level, which hides the map
// and hands over to the level controller. Level 1 is preceded by the intro strip.

#include "hero/Progress.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <string>
#include <vector>

class Button;
class CameraMovement;
class Text;

class LevelScreen : public Component {
public:
    std::vector<Ref<GameObject>> objects; // in-level controls and HUD, hidden on the map
    Ref<GameObject> CoinText;             // the coin balance label; its parent is the coin display
    Ref<CameraMovement> Obj;              // the camera controller of "Main Camera"
    Ref<GameObject> StoryBoard;           // the intro strip
    std::vector<Ref<GameObject>> Worlds;  // one page per world, index 0 first
    int CurrentWorld = 0;                 // the page shown
    Ref<GameObject> NextWorldBtn, PreWorldBtn;
    static inline Ref<LevelScreen> instance;
    Ref<GameObject> Shop;     // the coin shop window
    Ref<GameObject> Settings; // the settings panel of the map
    Ref<GameObject> LevelUpPop;
    Ref<GameObject> PurchaseResultFreeLoader;
    Ref<GameObject> RewardBtnDisable;
    Ref<Button> RewardAdBtn;
    Ref<Text> RemainingTimeTxt;

    static constexpr int levelsPerWorld = 10; // level buttons on one world page

    void start() override;
    void onEnable() override;
    void update() override;

    /// Page buttons: 1 previous world, 2 next world; other values change nothing.
    void changeWorld(int direction);
    /// Level buttons: the intro before level 1, the end-of-game notice after the last, else launch.
    void LaunchLevel(int a);
    /// Starts the level with index `a`.
    void launch(int a);
    /// Opens or closes the coin shop.
    void TrigerShop();
    /// Opens or closes the upgrade screen in map mode.
    void TrigerPowerupSettings();
    /// Opens or closes the settings panel.
    void TrigerSettings();
    /// Opens the free-coin panel when the reward is due.
    void ShowFreeLoader();
    /// Closes the free-coin result panel.
    void PurchasePopupFreeLoader();

private:
    void showBalance();
    Progress::Listening balance_ = Progress::listen(Progress::Key::TotalCoins, [this] { showBalance(); });
    void showCoins(const std::string& text);
    void chooseWorld();
    void showComingButtons();
    /// The pages in use: those of Worlds whose levels exist (at least the first page).
    int pageCount() const;
    void goToWorld(int page);
    void showWorld(int page, bool on);
    bool started_ = false;
};
