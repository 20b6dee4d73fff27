// Losing a level and coming back: game over by falling, the panel that fits the mode with its
// countdown, revives bought with coins or earned with a rewarded video, the not-enough-coins
// panel and the counted ad breaks.

#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "level/LevelManeger.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/local/TestAdvertScreen.h"
#include "hero/Progress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/AdsControl.h"
#include "services/IronSourceManager.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>

namespace {

// The game-over panel's children by position: content (1) with the revive group (1: video 0,
// paid 1), the score box (2, label 0) and the classic-mode buttons (3, 4); the countdown (2).
constexpr int contentChild = 1, revivesChild = 1, scoreChild = 2, countdownChild = 2;
constexpr int videoButton = 0, paidButton = 1;
constexpr int classicChildren[] = {3, 4};
constexpr float framesPerStep = 20; // countdown frames per second shown; 5 steps in all
// The countdown's frames are frames of a 60 Hz display: a faster display (up to 240 Hz in a
// window) would run the offer out before the player has read it, and a stalled frame counts as
// one, so no number is skipped while the first picture after an advert is drawn.
constexpr float countdownFrameRate = 60; // Hz

Transform* childPath(GameObject* root, std::initializer_list<int> path) {
    if (!root) return nullptr;
    Transform* at = &root->transform();
    for (int index : path) {
        if (at->childCount() <= index) return nullptr;
        at = at->getChild(index);
    }
    return at;
}

void setInteractable(Transform* t, bool on) {
    if (t)
        if (auto* b = t->gameObject()->getComponent<Button>()) b->interactable = on;
}

} // namespace

// ---- game over by falling ----------------------------------------------------------------

void LevelManeger::gameOverByFalling() {
    MovementPlayer* h = hero();
    // One game over at a time: a hero already dead (its health ran out a moment before) has its
    // panel coming and must not ask for a second advert.
    if (h && !h->alive) return;
    if (levelDone_) return; // a won level's hero may still drop off its far end

    stopMusic();
    playSound(5);
    if (IronSourceManager* offers = IronSourceManager::Instance()) offers->GetOfferwallCredits();
    Ref<LevelManeger> self = this;
    auto swap = [self] {
        if (LevelManeger* level = self.get()) level->GameoverMenuSwap();
    };
    if (AdsControl* ads = AdsControl::Instance())
        ads->ShowInterstitialAd3(swap);
    else
        swap();
    showGameOverDetails();
    Time::setTimeScale(0);
    if (h) h->alive = false;
    if (GameObject* p = LevelCompletePop.get())
        if (Transform* parent = p->transform().parent())
            if (Transform* grand = parent->parent(); grand && grand->childCount() > 1)
                grand->getChild(1)->gameObject()->setActive(false);
}

void LevelManeger::showGameOverDetails() const {
    GameObject* panel = GameOverPopUp.get();
    if (Transform* label = childPath(panel, {contentChild, scoreChild, 0}))
        if (auto* text = label->gameObject()->getComponent<Text>()) text->text = std::to_string(MovementPlayer::Score);
    Transform* paid = childPath(panel, {contentChild, revivesChild, paidButton});
    const bool checkpoint = bool(Checkpoint);
    setInteractable(paid, checkpoint);
    showVideoRevive();
}

// The video revive is offered only when a rewarded video can play now; a button that does
// nothing when pressed would be worse than none.
void LevelManeger::showVideoRevive() const {
    Transform* video = childPath(GameOverPopUp.get(), {contentChild, revivesChild, videoButton});
    if (!video) return;
    AdsControl* ads = AdsControl::Instance();
    const bool available = ads && ads->GetRewardAvailable();
    video->gameObject()->setActive(available);
    setInteractable(video, bool(Checkpoint) && available);
}

// ---- the panels --------------------------------------------------------------------------

void LevelManeger::GameoverMenuSwap() {
    // The interstitial before the panel may have taken a while: availability is read again.
    showVideoRevive();
    GameObject* panel = GameOverPopUp.get();
    Transform* countdown = childPath(panel, {countdownChild});
    if (!GameOverMenuNew) {
        if (countdown) countdown->gameObject()->setActive(false);
        show(GameOverPopUp, true);
        showClassicButtons(true);
    } else if (Checkpoint) {
        if (countdown) countdown->gameObject()->setActive(true);
        showClassicButtons(false);
        show(GameOverPopUp, true);
    } else {
        show(GameOverMenu, true);
    }
}

void LevelManeger::showClassicButtons(bool on) const {
    for (int index : classicChildren)
        if (Transform* t = childPath(GameOverPopUp.get(), {contentChild, index})) t->gameObject()->setActive(on);
}

void LevelManeger::setCountdownLabel(const char* value) const {
    if (Transform* countdown = childPath(GameOverPopUp.get(), {countdownChild}))
        if (Text* text = countdown->gameObject()->getComponentInChildren<Text>(true)) text->text = value;
}

// Counts frames, not seconds: the panel shows while time is stopped, and the hand-over to the
// menu comes after 100 frames. It holds while a full-screen advert covers the game (AdMob opens
// the panel as its interstitial opens): on a phone the game itself is paused behind the advert,
// and the player would otherwise find the revive gone on closing it.
void LevelManeger::countdownStep() {
    GameObject* panel = GameOverPopUp.get();
    if (IntrestedInRevive || !GameOverMenuNew || !panel || !panel->activeInHierarchy()) return;
    if (FindObjectOfType<TestAdvertScreen>()) return;
    Timmer += std::min(1.0f, Time::unscaledDeltaTime() * countdownFrameRate);
    const float q = Timmer / framesPerStep;
    if (q >= 5) {
        setCountdownLabel("1");
        show(GameOverPopUp, false);
        show(GameOverMenu, true);
    } else if (q >= 4) {
        setCountdownLabel("1");
    } else if (q >= 3) {
        setCountdownLabel("2");
    } else if (q >= 2) {
        setCountdownLabel("3");
    } else if (q >= 1) {
        setCountdownLabel("4");
    }
}

// ---- revives -----------------------------------------------------------------------------

void LevelManeger::StartRevive(int kind) {
    if (kind != 1 && kind != 2) return;
    if (GameOverMenuNew) {
        // The countdown stops for good in this game over. With the countdown gone the panel
        // would offer no way out once the player backs off a revive, so the classic buttons
        // (restart, map) come in.
        IntrestedInRevive = true;
        if (Transform* countdown = childPath(GameOverPopUp.get(), {countdownChild}))
            countdown->gameObject()->setActive(false);
        showClassicButtons(true);
    }
    if (!Checkpoint) {
        // The buttons are not interactable then; a call from elsewhere must not charge for a
        // revive that could only restart the level.
        Log::info("no checkpoint to revive at");
        return;
    }
    if (kind == 2) {
        if (!Progress::spendCoins(ReviveCost)) {
            show(BuyCoinsPopup, true);
            return;
        }
        ReviveCost = ReviveCost > INT_MAX / 2 ? INT_MAX : ReviveCost * 2;
        setReviveCostLabel();
        Revieved = true;
        Revive += 1;
        revive();
        return;
    }
    AdsControl* ads = AdsControl::Instance();
    if (ads && ads->GetRewardAvailable()) {
        Log::trace("ads");
        ShowRewardedAd();
    } else {
        Log::trace("noads");
    }
}

void LevelManeger::ShowRewardedAd() {
    AdsControl* ads = AdsControl::Instance();
    if (!ads) return;
    Ref<LevelManeger> self = this;
    // The reward only marks the revive as due: the per-frame update counts it and revives.
    ads->ShowRewardVideoAd(
        [self] {
            if (LevelManeger* level = self.get()) {
                level->Revieved = true;
                Log::trace("VideoShown");
            }
        },
        [] {});
}

void LevelManeger::VideoRevive() {
    Revieved = true;
    revive();
}

// ---- the not-enough-coins panel and ad breaks ---------------------------------------------

void LevelManeger::HandlePopup(int choice) {
    if (choice == 1) {
        GameObject* shop = GameObject::Find("ShopMenu");
        if (!shop) {
            Log::error(cat(gameObject()->name, ": LevelManeger.HandlePopup(1): no active object named \"ShopMenu\"; "
                                               "the shop stays closed"));
        } else {
            if (shop->transform().childCount() > 0) shop->transform().getChild(0)->gameObject()->setActive(true);
            // The shop screen belongs to the economy side; it is reached by its registered
            // handler so that the level controller does not depend on the shop's code.
            bool opened = false;
            for (const auto& c : shop->components()) {
                Component& component = *c;
                const TypeInfo* type = Registry::byType(typeid(component));
                if (!type || type->name != "ShopScreen") continue;
                if (const HandlerInfo* open = type->handler("handlePopupIngame")) {
                    open->call(component, 1);
                    opened = true;
                }
                break;
            }
            if (!opened)
                Log::error(cat("ShopMenu: no ShopScreen with handlePopupIngame; the shop window opens as it is"));
        }
        show(BuyCoinsPopup, false);
    } else if (choice == 2) {
        show(BuyCoinsPopup, false);
    }
}

void LevelManeger::showAds() {
    RetryFrequency += 1;
    // A negative frequency divides every count: an interstitial each time.
    if (Adfrequency == 0 || RetryFrequency % Adfrequency != 0) return;
    if (AdsControl* ads = AdsControl::Instance()) ads->ShowInterstitialAd2([] {});
}
