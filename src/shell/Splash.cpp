/*
 * Runs a background scene load with activation held back: start() requests it, update() polls
 * progress and elapsed time each frame, then releases it once.
 */
#include "shell/Splash.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"
#include "services/CrossPromotion.h"

REFLECT_COMPONENT(Splash) {
    t.field("WaitTime", &Splash::WaitTime);
}

void Splash::start() {
    ao = Engine::current().scenes().loadSceneAsync(1);
    if (ao) ao->allowSceneActivation = false;
    else Log::error("Splash: start: scene 1 cannot be loaded; the splash stays");
}

void Splash::update() {
    // Counting stops just past 6, above the 5 s minimum, so the time test in readyToHandOver stays
    // true however slow the load is.
    if (WaitTime < 6) WaitTime += Time::deltaTime();
    if (!ao || handedOver_) return;
    if (readyToHandOver(ao->progress(), WaitTime)) {
        ao->allowSceneActivation = true;
        // Asked once: the promotion panel then survives the switch with its own object.
        handedOver_ = true;
        if (CrossPromotion* promo = CrossPromotion::Instance()) promo->ShowCrossPromotion(true, [] {}, 1);
    }
}
