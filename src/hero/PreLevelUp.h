#pragma once
// The reward panel shown when the hero reaches the next level: it names the new level, grants a
// reward chosen by the level number and plays that reward's flip-book icon. Play stops while the
// level-up is being placed; the upgrade screen's commit or skip starts it again.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Image;
class Miscellaneous;

class PreLevelUp : public Component {
public:
    Ref<Image> Rewards;      // shows the reward's icon
    Ref<Miscellaneous> obj;  // holds the icon frame sequences and their rate
    bool Magnet = false, Coin2x = false, Shield = false, Coins = false; // the reward granted this time

    void onEnable() override;
    void update() override;

    /// The panel's button: on to the upgrade screen's level-up page.
    void Continue();

    static constexpr int smallCoins = 10, bigCoins = 20; // coin reward of odd and even levels
};
