/*
 * Runs the free-coins panel, whose two offers are a rewarded video and an offerwall. Taps arrive
 * at the handlers registered below by name, and both the refusals and the video's payout end in
 * result(), which fills two text lines and opens the popup that CloseResult() hides. StartUp holds
 * the reward timer: update() shows its state on the video button, WatchVideo() asks it again, and
 * a paid video restarts it. The payout runs in a callback that can outlive the panel, so it
 * touches the panel only through a Ref.
 */
#include "economy/FreeLoader.h"

#include "hero/PlayerManeger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "hero/Progress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/AdsControl.h"
#include "services/IronSourceManager.h"
#include "shell/StartUp.h"

#include <climits>
#include <string>

REFLECT_COMPONENT(FreeLoader) {
    t.staticField("Instance", &FreeLoader::Instance);
    t.field("Video", &FreeLoader::Video);
    t.field("Invites2", &FreeLoader::Invites2);
    t.field("Invites1", &FreeLoader::Invites1);
    t.field("PurchaseResultFreeLoader", &FreeLoader::PurchaseResultFreeLoader);
    t.field("VideoCoins", &FreeLoader::VideoCoins);
    t.handler("handleFreeCoins", &FreeLoader::handleFreeCoins);
    t.handler("WatchVideo", &FreeLoader::WatchVideo);
    t.handler("CloseResult", &FreeLoader::CloseResult);
}

void FreeLoader::awake() {
    Instance = this;
}

void FreeLoader::update() {
    // The video pays once per reward interval, as the reward buttons that open this panel do.
    if (Button* video = Video.get()) video->interactable = StartUp::CanRewardNow();
}

// Each reference is tested on its own, so a missing label still lets the popup open with the other
// line. The first string goes to Invites1 and the second to Invites2.
void FreeLoader::result(const std::string& first, const std::string& second) {
    if (Text* t = Invites1.get()) t->text = first;
    if (Text* t = Invites2.get()) t->text = second;
    if (GameObject* popup = PurchaseResultFreeLoader.get()) popup->setActive(true);
}

void FreeLoader::handleFreeCoins(int a) {
    // Values of a other than 3 and 4 do nothing.
    if (a == 3) {
        IronSourceManager* iron = IronSourceManager::Instance();
        // Credits are asked for before the availability test, so the request goes out even when
        // the offerwall cannot open.
        if (iron) iron->GetOfferwallCredits();
        if (iron && iron->isOfferwallAvailable()) {
            iron->ShowIronSourceOfferwall();
            return;
        }
        result("Offerwall Not Available.", "Please Try Again Later.");
    } else if (a == 4) {
        // The popup is switched off by itself as well as the panel, so an old result is not still
        // active when the panel is next opened.
        if (GameObject* popup = PurchaseResultFreeLoader.get()) popup->setActive(false);
        gameObject()->setActive(false);
    }
}

void FreeLoader::WatchVideo() {
    AdsControl* ads = AdsControl::Instance();
    // The timer is asked again because the button's state is only as fresh as the last update(),
    // and a handler can also be called by name without the button.
    if (!StartUp::CanRewardNow() || !ads || !ads->GetRewardAvailable()) {
        result("Video Not Available.", "Please Try Again Later.");
        return;
    }
    Ref<FreeLoader> self = this;
    // Copied now, since the callback may run when there is no panel left to read the amount from.
    const int coins = VideoCoins;
    // Paid on the reward, which only a video watched to the end earns; the panel may be gone by
    // then (the scene changed under the advert), the coins are not.
    ads->ShowRewardVideoAd(
        [self, coins] {
            // These steps use no panel member; only the message below needs the panel to be alive.
            Progress::earnCoins(coins);
            StartUp::ResetNextRewardTime();
            Log::info(cat("FreeLoader: rewarded video paid ", coins, " coins"));
            if (FreeLoader* f = self.get()) f->result(cat("You earned ", coins, " coins!"), "Come back later for more.");
        },
        [] {});
}

void FreeLoader::CloseResult() {
    if (GameObject* popup = PurchaseResultFreeLoader.get()) popup->setActive(false);
}
