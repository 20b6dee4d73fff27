/*
 * Keeps one instance alive between scenes and runs its timed display as a routine, begun by
 * start() or ShowSplash() and ended by a hide callback.
 */
#include "shell/SplashScreen.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "services/CrossPromotion.h"

REFLECT_COMPONENT(SplashScreen) {
    t.staticField("instance", &SplashScreen::instance);
    t.field("Splash_Screen", &SplashScreen::Splash_Screen);
    t.handler("ShowSplash", &SplashScreen::ShowSplash);
}

void SplashScreen::awake() {
    // The duplicate leaves before claiming instance, so its start() shows nothing and its
    // onDestroy() leaves the survivor registered.
    if (instance.get() && instance.get() != this) {
        Engine::current().destroy(gameObject());
        return;
    }
    instance = this;
    Engine::current().dontDestroyOnLoad(gameObject());
}

void SplashScreen::start() {
    if (instance.get() == this) startRoutine(show());
}

void SplashScreen::onDestroy() {
    if (instance.get() == this) instance = {};
}

void SplashScreen::ShowSplash() {
    startRoutine(show());
}

Routine SplashScreen::show() {
    Log::trace("Splashstart");
    if (GameObject* picture = Splash_Screen.get()) picture->setActive(true);
    co_await WaitForSeconds(showSeconds);
    Log::trace("Splashstop");
    Ref<GameObject> picture = Splash_Screen;
    // Holds its own reference to the picture instead of this, so hiding does not depend on the
    // component still existing when the promotion calls back.
    auto hide = [picture] {
        if (GameObject* p = picture.get()) p->setActive(false);
    };
    if (CrossPromotion* promo = CrossPromotion::Instance()) promo->ShowCrossPromotion(true, hide, 1);
    else hide();
}
