#pragma once
// On "Main Camera": runs the in-level power-up menu (open, use one from stock, close on use or
// 4 s after opening) and the weapon menu, spins the decorative circles of the level-clear,
// reward, level-up and game-over panels, and plays the flip-book icons of menus and shops.

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Sprite.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

class Button;
class Image;
class Text;

class Miscellaneous : public Component {
public:
    using Frames = std::vector<Asset<Sprite>>;

    Ref<GameObject> LevelClearCircle, PreLevelupCircle, LevelupCircle, GameOverCircle; // spun while active
    std::vector<Ref<Image>> PowerUps;   // flip-book icons: 0 and 3 magnet, 1 and 4 shield, 2 and 5 double coins
    std::vector<Ref<Image>> Weapons;    // 0 hammer, 1 fire
    std::vector<Ref<Image>> Attributes; // 0 health, 1 energy
    Frames Magnet, CoinMultiplyer;
    glm::vec2 velocity{0.0f}; // smoothing state of the power-button slide, canvas units per second
    Frames Health, Energy, Shield, FireWeapon, HammerWeapon, Coin;
    bool PowerMenu = false;        // power-up menu open
    bool WeaponMenu = false;       // weapon menu open
    bool PowerMenuAnimate = false; // the power-button slide is running
    float framesPerSecond = 0;     // of every flip-book icon
    float moveSpeed = 0;           // of the power-button slide
    Ref<GameObject> PowerUpSetting; // the power-up menu, with an Animator ("PowerUpON", "PowerUpAnimation")
    Ref<GameObject> WeaponSetting;  // the weapon menu, with an Animator ("WeaponSelectOn", "WeaponSelectOff")
    Ref<GameObject> PowerUp;        // the hero; its children hold the PowerUps component
    std::vector<Ref<Button>> PowerUpsGO;      // 0 magnet, 1 shield, 2 double coins; child 0 the stock label
    std::vector<glm::vec3> TargetPosPowerUp;  // slide targets of the power buttons, canvas units
    std::vector<Ref<Image>> IAP;              // shop icons: 0 treasure, 1 small gold sack, 2 gold sack
    Ref<Text> FreeCoinIcon;
    std::vector<Color> FreeCoinIconAnim; // colours the free-coin label cycles through
    Frames Treasure, GoldSack, SmallGoldSack;

    void update() override;

    /// Opens or closes the power-up menu; never on a boss level.
    void showPowerUpControls();
    /// Shows the three stocks on the power-up buttons; a button with none is not interactable.
    void SetPowerUpcontrols();
    /// Switches kind a on from stock (1 magnet, 2 shield, 3 double coins), then closes the menu.
    void ActivatePowerup(int a);
    /// Opens or closes the weapon menu.
    void showWeaponControls();

    static constexpr float autoCloseAfter = 4; // s of game time a menu stays open untouched

private:
    void slidePowerButtons(float dt);
    void spinCircles() const;
    void playIcons() const;
    void playState(const Ref<GameObject>& menu, const char* state) const;
    void closePowerMenu();
    void closeWeaponMenu();
    Routine ResetPowerup();
    Routine ResetWeapons();

    RoutineHandle powerClose_, weaponClose_; // the pending auto-close of each menu
};
