#include "economy/CoinLabels.h"

#include "economy/ShopScreen.h"
#include "economy/LevelUpPopup.h"
#include "hero/PlayerManeger.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"
#include "shell/LevelScreen.h"

#include <string>

namespace CoinLabels {

void showBalance() {
    const std::string coins = std::to_string(PlayerManeger::TotalCoins);
    Engine& engine = Engine::current();
    // Shops and upgrade screens are looked at whether shown or not: a hidden one opens with the
    // same figure either way, and one under another panel must not lag behind.
    for (Component* c : engine.componentsOfType(typeid(ShopScreen)))
        static_cast<ShopScreen*>(c)->ShowBalance();
    for (Component* c : engine.componentsOfType(typeid(LevelUpPopup)))
        if (Text* label = static_cast<LevelUpPopup*>(c)->TotalCoinsTag.get()) label->text = coins;
    if (LevelScreen* map = LevelScreen::instance.get())
        if (GameObject* label = map->CoinText.get())
            if (Text* text = label->getComponentInChildren<Text>(true)) text->text = coins;
}

} // namespace CoinLabels
