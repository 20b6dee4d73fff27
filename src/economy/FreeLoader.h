#pragma once
// The free-coins panel, opened from the start menu and the level map when the free-coin reward
// is due: a rewarded video that pays coins and restarts the reward timer, and the ironSource
// offerwall, whose credits become coins. Either says so in the result popup when it cannot.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Button;
class Text;

class FreeLoader : public Component {
public:
    static inline Ref<FreeLoader> Instance;
    Ref<Button> Video; // the rewarded-video offer
    Ref<Text> Invites2;
    Ref<Text> Invites1;
    Ref<GameObject> PurchaseResultFreeLoader; // the result popup
    int VideoCoins = 100;                     // coins a rewarded video watched to the end pays

    void awake() override;
    void update() override;

    /// 3: the offerwall, or the not-available message; 4: closes the panel and its popup.
    void handleFreeCoins(int a);
    /// The video offer: a rewarded video, or the not-available message.
    void WatchVideo();
    /// The result popup's OK button.
    void CloseResult();

private:
    void result(const std::string& first, const std::string& second);
};
