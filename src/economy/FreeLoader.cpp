#include "economy/FreeLoader.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/IronSourceManager.h"

REFLECT_COMPONENT(FreeLoader) {
    t.staticField("Instance", &FreeLoader::Instance);
    t.field("Video", &FreeLoader::Video);
    t.field("Invites2", &FreeLoader::Invites2);
    t.field("Invites1", &FreeLoader::Invites1);
    t.field("PurchaseResultFreeLoader", &FreeLoader::PurchaseResultFreeLoader);
    t.handler("handleFreeCoins", &FreeLoader::handleFreeCoins);
}

void FreeLoader::awake() {
    Instance = this;
}

void FreeLoader::handleFreeCoins(int a) {
    if (a == 3) {
        IronSourceManager* iron = IronSourceManager::Instance();
        if (iron) iron->GetOfferwallCredits();
        if (iron && iron->isOfferwallAvailable()) {
            iron->ShowIronSourceOfferwall();
            return;
        }
        if (Text* t = Invites1.get()) t->text = "Offerwall Not Available.";
        if (Text* t = Invites2.get()) t->text = "Please Try Again Later.";
        if (GameObject* popup = PurchaseResultFreeLoader.get()) popup->setActive(true);
    } else if (a == 4) {
        if (GameObject* popup = PurchaseResultFreeLoader.get()) popup->setActive(false);
        gameObject()->setActive(false);
    }
}
