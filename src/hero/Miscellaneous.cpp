/*
 * Animates the menu graphics and runs the power-up and weapon menus. Each frame it slides the
 * power buttons, turns the panels' circles and picks icon frames from the time since the scene
 * loaded, so no icon keeps a counter of its own. Opening a menu sets its flag, plays a state and
 * starts a routine that closes it after a while; another press closes it at once. Power-up kinds 1
 * to 3 are tied to the stocks in PlayerManeger by stockOf.
 */
#include "hero/Miscellaneous.h"

#include "hero/PlayerManeger.h"
#include "hero/PowerUps.h"
#include "level/LevelManeger.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

REFLECT_COMPONENT(Miscellaneous) {
    t.field("LevelClearCircle", &Miscellaneous::LevelClearCircle);
    t.field("PreLevelupCircle", &Miscellaneous::PreLevelupCircle);
    t.field("LevelupCircle", &Miscellaneous::LevelupCircle);
    t.field("GameOverCircle", &Miscellaneous::GameOverCircle);
    t.field("PowerUps", &Miscellaneous::PowerUps);
    t.field("Weapons", &Miscellaneous::Weapons);
    t.field("Attributes", &Miscellaneous::Attributes);
    t.field("Magnet", &Miscellaneous::Magnet);
    t.field("CoinMultiplyer", &Miscellaneous::CoinMultiplyer);
    t.field("velocity", &Miscellaneous::velocity);
    t.field("Health", &Miscellaneous::Health);
    t.field("Energy", &Miscellaneous::Energy);
    t.field("Shield", &Miscellaneous::Shield);
    t.field("FireWeapon", &Miscellaneous::FireWeapon);
    t.field("HammerWeapon", &Miscellaneous::HammerWeapon);
    t.field("Coin", &Miscellaneous::Coin);
    t.field("PowerMenu", &Miscellaneous::PowerMenu);
    t.field("WeaponMenu", &Miscellaneous::WeaponMenu);
    t.field("PowerMenuAnimate", &Miscellaneous::PowerMenuAnimate);
    t.field("framesPerSecond", &Miscellaneous::framesPerSecond);
    t.field("moveSpeed", &Miscellaneous::moveSpeed);
    t.field("PowerUpSetting", &Miscellaneous::PowerUpSetting);
    t.field("WeaponSetting", &Miscellaneous::WeaponSetting);
    t.field("PowerUp", &Miscellaneous::PowerUp);
    t.field("PowerUpsGO", &Miscellaneous::PowerUpsGO);
    t.field("TargetPosPowerUp", &Miscellaneous::TargetPosPowerUp);
    t.field("IAP", &Miscellaneous::IAP);
    t.field("FreeCoinIcon", &Miscellaneous::FreeCoinIcon);
    t.field("FreeCoinIconAnim", &Miscellaneous::FreeCoinIconAnim);
    t.field("Treasure", &Miscellaneous::Treasure);
    t.field("GoldSack", &Miscellaneous::GoldSack);
    t.field("SmallGoldSack", &Miscellaneous::SmallGoldSack);
    t.handler("showPowerUpControls", &Miscellaneous::showPowerUpControls);
    t.handler("SetPowerUpcontrols", &Miscellaneous::SetPowerUpcontrols);
    t.handler("ActivatePowerup", &Miscellaneous::ActivatePowerup);
    t.handler("showWeaponControls", &Miscellaneous::showWeaponControls);
}

namespace {

// Degrees per second of real time (2 a frame at 60 fps): the reward and level-up panels stop play,
// so the circles turn on unscaled time, and at the same pace whatever the frame rate.
constexpr float circleSpeed = 120;
constexpr glm::vec2 buttonsHome{-89.0f, -84.0f}; // where closing power buttons gather, canvas units
constexpr float arrived = 0.01f;                 // canvas units

/// The frame a flip-book shows now: whole frames since the scene loaded, wrapped.
size_t frameNow(size_t count, float framesPerSecond) {
    const double frames = Time::timeSinceLevelLoad() * double(framesPerSecond);
    // Written as a negated comparison so that a NaN is caught along with negative values; neither
    // may be converted to size_t.
    if (count == 0 || !(frames >= 0)) return 0;
    // At 10 frames per second, 2.55 s gives 25 whole frames; in a flip-book of 4 that is frame 1.
    return size_t(std::fmod(std::floor(frames), double(count)));
}

/// Critically damped approach of `current` to `target`, as a spring reaching it in about
/// `smoothTime` seconds; `speed` carries the rate between frames.
float smoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    // Keeps the division below from meeting zero when the caller's time is 0, as in a frame with
    // no elapsed time.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // Never past the target.
    if ((target - current > 0) == (result > target)) {
        result = target;
        speed = 0;
    }
    return result;
}

void flip(const Ref<Image>& icon, const Miscellaneous::Frames& frames, float framesPerSecond) {
    Image* image = icon.get();
    if (!image || frames.empty() || !image->gameObject()->activeInHierarchy()) return;
    const Asset<Sprite>& frame = frames[frameNow(frames.size(), framesPerSecond)];
    // The sprite and its size are set only when the frame changes, not on each update.
    if (image->sprite.ptr == frame.ptr) return;
    image->sprite = frame;
    if (frame) image->setNativeSize();
}

// Returns a pointer into PlayerManeger, so the caller reads the current stock, or null for a kind
// outside 1 to 3. The kinds follow the order of the power buttons, button 0 being kind 1.
int* stockOf(int a) {
    using P = PlayerManeger;
    return a == 1 ? &P::TotalMagnets : a == 2 ? &P::TotalShields : a == 3 ? &P::Total2x : nullptr;
}

} // namespace

void Miscellaneous::update() {
    slidePowerButtons(Time::deltaTime());
    spinCircles();
    playIcons();
    if (Text* label = FreeCoinIcon.get(); label && label->gameObject()->activeInHierarchy() && !FreeCoinIconAnim.empty())
        label->color = FreeCoinIconAnim[frameNow(FreeCoinIconAnim.size(), framesPerSecond)];
}

// Opening and closing move differently. Opening eases only the first button to the first target
// position; closing brings the active buttons home at constant speed and hides each on arrival.
// PowerMenuAnimate is cleared when the movement is done, which ends the work here.
void Miscellaneous::slidePowerButtons(float dt) {
    if (!PowerMenuAnimate || PowerUpsGO.empty()) return;
    if (PowerMenu) {
        Button* first = PowerUpsGO[0].get();
        auto* rect = first ? first->getComponent<RectTransform>() : nullptr;
        if (!rect || TargetPosPowerUp.empty()) {
            // Without a button or a target there is nothing to move, so the animation ends instead
            // of being tried again each frame.
            PowerMenuAnimate = false;
            return;
        }
        const glm::vec2 target{TargetPosPowerUp[0].x, TargetPosPowerUp[0].y};
        glm::vec2& p = rect->anchoredPosition;
        // A damped approach gets ever slower near its end, so the last hundredth of a unit is
        // jumped on both axes.
        if (std::abs(p.x - target.x) <= arrived && std::abs(p.y - target.y) <= arrived) {
            p = target;
            PowerMenuAnimate = false;
            return;
        }
        first->gameObject()->setActive(true);
        p.x = smoothDamp(p.x, target.x, velocity.x, moveSpeed * dt, dt);
        p.y = smoothDamp(p.y, target.y, velocity.y, moveSpeed * dt, dt);
        return;
    }
    bool moving = false;
    for (const Ref<Button>& b : PowerUpsGO) {
        Button* button = b.get();
        auto* rect = button ? button->getComponent<RectTransform>() : nullptr;
        if (!rect || !button->gameObject()->activeSelf()) continue;
        glm::vec2& p = rect->anchoredPosition;
        const glm::vec2 gap = buttonsHome - p;
        const float distance = std::sqrt(gap.x * gap.x + gap.y * gap.y);
        const float step = moveSpeed * dt;
        // At 300 units per second and 0.02 s the step is 6: a button 30 away covers a fifth of the
        // gap, one 5 away lands and is hidden. A button already at home ends here too, so the
        // division below does not meet a zero distance.
        if (distance <= step) {
            p = buttonsHome;
            button->gameObject()->setActive(false);
        } else {
            p += gap * (step / distance);
            moving = true;
        }
    }
    if (!moving) PowerMenuAnimate = false;
}

void Miscellaneous::spinCircles() const {
    const float step = circleSpeed * Time::unscaledDeltaTime();
    for (const Ref<GameObject>* circle : {&LevelClearCircle, &PreLevelupCircle, &LevelupCircle, &GameOverCircle})
        if (GameObject* c = circle->get(); c && c->activeInHierarchy()) {
            Transform& t = c->transform();
            t.setLocalAngleZ(t.localAngleZ() + step);
        }
}

void Miscellaneous::playIcons() const {
    // The remainder lets the power icons come in repeated groups of three, icon 3 showing the
    // magnet again. The lists below do not repeat and are cut off at 2, 2 and 3 icons. Icons must
    // be assigned in the order of these arrays, for weapons the hammer before the fire.
    const Frames* powerFrames[] = {&Magnet, &Shield, &CoinMultiplyer};
    for (size_t i = 0; i < PowerUps.size(); ++i) flip(PowerUps[i], *powerFrames[i % 3], framesPerSecond);
    const Frames* weaponFrames[] = {&HammerWeapon, &FireWeapon};
    for (size_t i = 0; i < Weapons.size() && i < 2; ++i) flip(Weapons[i], *weaponFrames[i], framesPerSecond);
    const Frames* attributeFrames[] = {&Health, &Energy};
    for (size_t i = 0; i < Attributes.size() && i < 2; ++i) flip(Attributes[i], *attributeFrames[i], framesPerSecond);
    const Frames* shopFrames[] = {&Treasure, &SmallGoldSack, &GoldSack};
    for (size_t i = 0; i < IAP.size() && i < 3; ++i) flip(IAP[i], *shopFrames[i], framesPerSecond);
}

// A menu without an animator or controller is only logged. Callers set their flag beforehand, so
// the menu still counts as open or closed and the timed closing goes on.
void Miscellaneous::playState(const Ref<GameObject>& menu, const char* state) const {
    GameObject* m = menu.get();
    Animator* a = m ? m->getComponent<Animator>() : nullptr;
    if (!a || !a->controller) {
        Log::error("Miscellaneous on '" + gameObject()->name + "': the menu " + (m ? "'" + m->name + "'" : "(none)") +
                   " has no animation controller; state \"" + state + "\" not played");
        return;
    }
    a->play(state);
}

// Does nothing on boss levels, where even an open menu is not closed by it. Elsewhere it is a
// toggle, and the stocks are redrawn at each opening.
void Miscellaneous::showPowerUpControls() {
    if (LevelManeger::isBossLevel(LevelManeger::CurrentLevel)) return;
    if (PowerMenu) {
        closePowerMenu();
        return;
    }
    PowerMenu = true;
    playState(PowerUpSetting, "PowerUpON");
    SetPowerUpcontrols();
    // Four seconds from this opening: an earlier opening's wait must not cut this one short.
    stopRoutine(powerClose_);
    powerClose_ = startRoutine(ResetPowerup());
}

void Miscellaneous::closePowerMenu() {
    PowerMenu = false;
    playState(PowerUpSetting, "PowerUpAnimation");
}

Routine Miscellaneous::ResetPowerup() {
    co_await WaitForSeconds(autoCloseAfter);
    // The menu may have been closed by hand during the wait, which closePowerMenu does not stop;
    // the closing state must not be played a second time.
    if (PowerMenu) closePowerMenu();
}

void Miscellaneous::SetPowerUpcontrols() {
    for (int i = 0; i < 3 && size_t(i) < PowerUpsGO.size(); ++i) {
        Button* button = PowerUpsGO[size_t(i)].get();
        if (!button) continue;
        // stockOf cannot return null here, as i + 1 stays within 1 to 3.
        const int stock = *stockOf(i + 1);
        Transform& t = button->gameObject()->transform();
        if (t.childCount() > 0)
            if (auto* label = t.getChild(0)->gameObject()->getComponent<Text>()) label->text = std::to_string(stock);
        button->interactable = stock > 0;
    }
}

void Miscellaneous::ActivatePowerup(int a) {
    if (int* stock = stockOf(a); stock && *stock > 0) {
        // The class is written ::PowerUps here because this component's own member PowerUps hides
        // the name.
        GameObject* hero = PowerUp.get();
        ::PowerUps* powers = hero ? hero->getComponentInChildren<::PowerUps>(true) : nullptr;
        if (!powers) {
            Log::error("Miscellaneous on '" + gameObject()->name + "': PowerUp has no PowerUps in its children; kind " +
                       std::to_string(a) + " not switched on");
        } else {
            if (a == 1) powers->Magnet = true;
            if (a == 2) powers->Shield = true;
            if (a == 3) powers->power2x = true;
            powers->ManageCorutines(a);
            // Deducted only once the hero's power-ups were found, so a failed activation costs no
            // stock.
            PlayerManeger::DeductPowerUp(a);
        }
    }
    // Reached with an empty stock or an unknown kind as well. As a toggle it closes the menu the
    // button was pressed in.
    showPowerUpControls();
}

void Miscellaneous::showWeaponControls() {
    if (WeaponMenu) {
        closeWeaponMenu();
        return;
    }
    WeaponMenu = true;
    playState(WeaponSetting, "WeaponSelectOn");
    // Without this, a menu opened, closed and soon opened again would be shut by the first
    // opening's wait, before its own time was up.
    stopRoutine(weaponClose_);
    weaponClose_ = startRoutine(ResetWeapons());
}

void Miscellaneous::closeWeaponMenu() {
    WeaponMenu = false;
    playState(WeaponSetting, "WeaponSelectOff");
}

Routine Miscellaneous::ResetWeapons() {
    co_await WaitForSeconds(autoCloseAfter);
    if (WeaponMenu) closeWeaponMenu();
}
