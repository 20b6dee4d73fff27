/*
 * Each button handler passes its press straight to GameServices; only signing in waits for an
 * answer. GSignIn and GSignOut swap visibility when a sign-in succeeds or signOut is called, so a
 * refused sign-in leaves both as they were.
 */
#include "services/GPSManeger.h"

#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/GameServices.h"

REFLECT_COMPONENT(GPSManeger) {
    t.field("GSignIn", &GPSManeger::GSignIn);
    t.field("GSignOut", &GPSManeger::GSignOut);
    t.handler("signIn", &GPSManeger::signIn);
    t.handler("signOut", &GPSManeger::signOut);
    t.handler("leaderboard", &GPSManeger::leaderboard);
    t.handler("achievements", &GPSManeger::achievements);
}

namespace {

void show(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->setActive(on);
}

} // namespace

void GPSManeger::signIn() {
    Ref<GPSManeger> self = this;
    // The answer may arrive after the panel is gone, so the callback holds a Ref and tests it.
    GameServices::current().authenticate([self](bool success) {
        GPSManeger* m = self.get();
        if (!success || !m) return;
        show(m->GSignIn, false);
        show(m->GSignOut, true);
    });
}

void GPSManeger::signOut() {
    GameServices::current().signOut();
    show(GSignIn, true);
    show(GSignOut, false);
}

void GPSManeger::leaderboard() {
    GameServices::current().showLeaderboards();
}

void GPSManeger::achievements() {
    GameServices::current().showAchievements();
}
