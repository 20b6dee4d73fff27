#pragma once
// A plain button panel for the game services: sign in and out (switching which of its two
// buttons shows) and the leaderboard and achievement screens. The services client is set up by
// the engine's services module, so the panel has nothing to activate itself.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class GPSManeger : public Component {
public:
    Ref<GameObject> GSignIn;  // the sign-in button
    Ref<GameObject> GSignOut; // the sign-out button

    /// Signs in; on success the sign-out button replaces the sign-in one.
    void signIn();
    /// Signs out and shows the sign-in button again.
    void signOut();
    /// The leaderboard screen (the service refuses it while signed out).
    void leaderboard();
    /// The achievement screen (likewise).
    void achievements();
};
