#pragma once
// The start menu (scene 1): play, settings, shop, the free-coin reward with its countdown,
// sign-in, leaderboards, achievements, rate, more games and the quit panel behind the exit
// promotion. It also owns the free-coin reward timer that the level map reads.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class AsyncOperation;
class Button;
class Image;
class Text;

/// Date-times as 100 ns ticks since 1 January of year 1, universal time.
namespace RewardClock {
/// Ticks per second.
inline constexpr int64_t ticksPerSecond = 10'000'000;
/// Now in universal ticks; tests may set `now` to a fixed clock.
int64_t nowUtc();
inline std::function<int64_t()> now;
/// The packed form of a universal time marked as local: the top bit set over the ticks.
int64_t pack(int64_t utcTicks);
/// Universal ticks of a packed value (local, universal or unmarked); nullopt when it is not one.
std::optional<int64_t> unpack(int64_t packed);
/// Decodes the stored decimal text; nullopt for text that is not a packed value.
std::optional<int64_t> parse(const std::string& text);
/// The countdown label: minutes and seconds without leading zeros, joined by " : ".
std::string label(int64_t ticksLeft);
} // namespace RewardClock

class StartUp : public Component {
public:
    Ref<GameObject> QuitPopUp;
    Ref<GameObject> SignIn, SignOut;
    Ref<GameObject> LoadingScreen;
    Ref<GameObject> MenuItems; // children 1 and 2 stay visible while loading
    Ref<GameObject> Settings;
    bool LoadGame = false;
    Ref<Image> Loading; // the loading bar (fill amount)
    std::shared_ptr<AsyncOperation> ao;
    Ref<GameObject> Shop;
    Ref<GameObject> FreeCoinsPanel;
    Ref<GameObject> RewardBtnDisable;
    Ref<Button> RewardAdBtn;
    Ref<Text> RemainingTimeTxt;
    Ref<GameObject> freecoinsPurchasePanel, freecoinsPanel, ShoppurchasedPanel, ShopPanel, BuyMoreCoinsPanel,
        LevelUpPopupPanel;
    Ref<GameObject> CloudPanel; // save, load and choose a cloud save
    static inline int rewardIntervalHours = 0, rewardIntervalMinutes = 2, rewardIntervalSeconds = 0;

    void start() override;
    void update() override;

    /// Loads the game scene behind the loading screen.
    void play();
    /// Opens or closes the settings panel.
    void settingsPopup();
    /// Quit panel: 1 quits the app, 2 closes the panel.
    void exit(int choice);
    /// Opens the game's store page.
    void Rate();
    /// Opens the developer's page in the store.
    void MoreGames();
    void signIn();
    void signOut();
    /// Sign-in toggle.
    void Login();
    /// Cloud-save buttons: marks the cloud save wanted, signing in first when needed.
    void ShowSelectUI();
    void Saving();
    /// The cloud button: opens the cloud-save panel, signing in first when needed.
    void CloudSave();
    void HideCloudSave();
    void LeaderBoard();
    void Achivement();
    /// Opens or closes the coin shop.
    void TrigerShop();
    /// Opens the free-coin panel when the reward is due.
    void ShowFreeLoader();
    /// Closes the free-coin panel (its close button).
    void HideFreeLoader();

    /// Universal ticks of the next free-coin reward; now when none is stored or it is damaged.
    static int64_t NextRewardTime();
    /// Ticks until the next reward (negative once due).
    static int64_t TimeUntilReward();
    static bool CanRewardNow();
    /// Sets the next reward one interval from now.
    static void ResetNextRewardTime();
    /// Stores `utcTicks` under "REWARD_TIME" in packed form and flushes the store.
    static void StoreNextRewardTime(int64_t utcTicks);

    /// Draws a reward button, its waiting overlay and countdown from the timer (menu and map).
    static void drawRewardButton(GameObject* disabledOverlay, Button* button, Text* countdown);

private:
    void backKey();
    void setSignedIn(bool signedIn);
    bool shownSignedIn_ = false;
};
