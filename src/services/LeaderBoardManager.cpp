/*
 * Passes sign-in, sign-out and the two screens to GameServices. Asking for a screen while signed
 * out goes through LogIn with an action, so the screen opens only once the sign-in has succeeded;
 * a failure leaves just a log line. awake() keeps the first component in _instance and carries its
 * object over scene loads.
 */
#include "services/LeaderBoardManager.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/GameServices.h"

REFLECT_COMPONENT(LeaderBoardManager) {
    t.staticField("_instance", &LeaderBoardManager::_instance);
    t.field("LeaderboardID", &LeaderBoardManager::LeaderboardID);
    t.field("AchivementsID", &LeaderBoardManager::AchivementsID);
    // LogIn and LogOut are overloaded, so the cast picks the form without arguments.
    t.handler("LogIn", static_cast<void (LeaderBoardManager::*)()>(&LeaderBoardManager::LogIn));
    t.handler("LogOut", static_cast<void (LeaderBoardManager::*)()>(&LeaderBoardManager::LogOut));
    t.handler("ShowLeaderboard", &LeaderBoardManager::ShowLeaderboard);
    t.handler("ShowAchivements", &LeaderBoardManager::ShowAchivements);
}

void LeaderBoardManager::awake() {
    if (LeaderBoardManager* existing = _instance.get(); existing && existing != this) {
        // Out of sight at once, so that name lookups this frame find the first copy.
        gameObject()->setActive(false);
        Destroy(gameObject());
        return;
    }
    _instance = this;
    // Reached only by the kept instance; a duplicate has returned above.
    Engine::current().dontDestroyOnLoad(gameObject());
}

void LeaderBoardManager::start() {
    GameServices::current().setDebugLogging(true);
}

void LeaderBoardManager::LogIn() {
    GameServices::current().authenticate(
        [](bool success) { Log::trace(success ? "Login Success" : "Login Failed"); });
}

void LeaderBoardManager::LogIn(std::function<void()> _action) {
    GameServices::current().authenticate([_action = std::move(_action)](bool success) {
        Log::trace(success ? "Login Success" : "Login Failed");
        // An empty action is allowed; calling an empty std::function would throw.
        if (success && _action) _action();
    });
}

void LeaderBoardManager::LogOut() {
    GameServices::current().signOut();
}

void LeaderBoardManager::LogOut(std::function<void()> _action) {
    GameServices::current().signOut();
    // Runs straight after the signOut call, without waiting for an answer.
    if (_action) _action();
}

bool LeaderBoardManager::IsLogedIn() const {
    return GameServices::current().isSignedIn();
}

void LeaderBoardManager::ShowLeaderboard() {
    if (IsLogedIn()) return _showleaderboard();
    // The sign-in may be answered after this component is gone, so a Ref is captured and tested
    // before use, not a bare this.
    Ref<LeaderBoardManager> self = this;
    LogIn([self] {
        if (LeaderBoardManager* m = self.get()) m->_showleaderboard();
    });
}

void LeaderBoardManager::ShowAchivements() {
    if (IsLogedIn()) return _showAchievements();
    Ref<LeaderBoardManager> self = this;
    LogIn([self] {
        if (LeaderBoardManager* m = self.get()) m->_showAchievements();
    });
}

void LeaderBoardManager::_showleaderboard() {
    GameServices::current().showLeaderboards();
}

void LeaderBoardManager::_showAchievements() {
    GameServices::current().showAchievements();
}

void LeaderBoardManager::ProcessAuthentiation(bool success) {
    if (success)
        Log::trace("LoggedIn");
    else
        LogIn();
}
