#pragma once
// The free-coins panel: its button opens the ironSource offerwall, whose credits become coins,
// or says that the offerwall is not available.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Button;
class Text;

class FreeLoader : public Component {
public:
    static inline Ref<FreeLoader> Instance;
    Ref<Button> Video;
    Ref<Text> Invites2;
    Ref<Text> Invites1;
    Ref<GameObject> PurchaseResultFreeLoader; // the result popup

    void awake() override;

    /// 3: the offerwall, or the not-available message; 4: closes the panel and its popup.
    void handleFreeCoins(int a);
};
