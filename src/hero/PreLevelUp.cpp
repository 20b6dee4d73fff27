#include "hero/PreLevelUp.h"

#include "hero/Miscellaneous.h"
#include "hero/Initialization.h"
#include "hero/PlayerManeger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Reflect.h"
#include "hero/Progress.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <string>

REFLECT_COMPONENT(PreLevelUp) {
    t.field("Rewards", &PreLevelUp::Rewards);
    t.field("obj", &PreLevelUp::obj);
    t.field("Magnet", &PreLevelUp::Magnet);
    t.field("Coin2x", &PreLevelUp::Coin2x);
    t.field("Shield", &PreLevelUp::Shield);
    t.field("Coins", &PreLevelUp::Coins);
    t.handler("Continue", &PreLevelUp::Continue);
}

namespace {

using P = PlayerManeger;

constexpr int magnetKind = 1, doubleKind = 2, shieldKind = 3; // AddPowerUp's kinds
// The hero level whose level-up reward was paid. A skipped level-up leaves the experience at the
// need, so the next kill offers the same level-up again; its reward must not be paid twice.

Text* labelAt(GameObject* root, std::initializer_list<int> path) {
    if (!root) return nullptr;
    Transform* at = &root->transform();
    for (int index : path) {
        if (index >= at->childCount()) return nullptr;
        at = at->getChild(index);
    }
    return at->gameObject()->getComponent<Text>();
}

} // namespace

void PreLevelUp::onEnable() {
    // Play stops while the level-up is chosen; the upgrade screen's commit or skip restarts it.
    Time::setTimeScale(0);
    const int level = P::Level;
    if (Text* label = labelAt(gameObject(), {0, 1})) label->text = std::to_string(level);
    Magnet = Coin2x = Shield = Coins = false;
    const bool pay = Progress::get(Progress::Key::LevelUpRewardPaid) != level;
    int amount = 1;
    if (level % 10 == 0) {
        if (pay) P::AddPowerUp(shieldKind, 1);
        Shield = true;
    } else if (level % 5 == 0) {
        if (pay) P::AddPowerUp(magnetKind, 1);
        Magnet = true;
    } else if (level % 3 == 0) {
        if (pay) P::AddPowerUp(doubleKind, 1);
        Coin2x = true;
    } else {
        amount = level % 2 == 0 ? bigCoins : smallCoins;
        if (pay) {
            Progress::earnCoins(amount);
        }
        Coins = true;
    }
    if (pay) Progress::set(Progress::Key::LevelUpRewardPaid, level);
    if (Text* label = labelAt(gameObject(), {0, 4, 1})) label->text = "You have earned " + std::to_string(amount) + " X";
    update();
}

void PreLevelUp::update() {
    Image* icon = Rewards.get();
    const Miscellaneous* frames = obj.get();
    if (!icon || !frames) return;
    const Miscellaneous::Frames* sequence = Shield   ? &frames->Shield
                                            : Magnet ? &frames->Magnet
                                            : Coin2x ? &frames->CoinMultiplyer
                                            : Coins  ? &frames->Coin
                                                     : nullptr;
    if (!sequence || sequence->empty()) return;
    // Real time: the flip-book plays on while game time stands still for the level-up.
    const double clock = Time::realtimeSinceStartup() * double(frames->framesPerSecond);
    const size_t k = size_t(std::fmod(std::floor(clock), double(sequence->size())));
    const Asset<Sprite>& frame = (*sequence)[k];
    if (icon->sprite.path == frame.path) return;
    icon->sprite = frame;
    // The frames mix interface icons and world sprites of very different pixel sizes, so the
    // icon keeps the panel's height and takes each frame's shape.
    if (const Sprite* s = frame.get())
        if (auto* rect = icon->gameObject()->getComponent<RectTransform>(); rect && s->pixelSize().y > 0)
            rect->sizeDelta.x = rect->sizeDelta.y * s->pixelSize().x / s->pixelSize().y;
}

void PreLevelUp::Continue() {
    if (Initialization* init = Initialization::instance.get())
        init->ShowLevelupWindow();
    else {
        gameObject()->setActive(false);
        Time::setTimeScale(1);
    }
}
