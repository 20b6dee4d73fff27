#pragma once
// Sign-in and the service's leaderboard and achievement screens. One instance lives across scene
// loads; a copy brought by a later scene removes its own object. The start menu calls it through
// _instance.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <functional>
#include <string>

class LeaderBoardManager : public Component {
public:
    static inline Ref<LeaderBoardManager> _instance;
    std::string LeaderboardID; // set in the scene; the screens list every board
    std::string AchivementsID; // set in the scene; likewise

    void awake() override;
    void start() override;

    /// The live instance, or null.
    static LeaderBoardManager* instance() { return _instance.get(); }

    /// Signs in, logging "Login Success" or "Login Failed".
    void LogIn();
    /// Signs in and runs `_action` after a success; a failure only logs.
    void LogIn(std::function<void()> _action);
    void LogOut();
    /// Signs out, then runs `_action`.
    void LogOut(std::function<void()> _action);
    bool IsLogedIn() const;
    /// The leaderboard screen; signs in first when needed and shows it after a success.
    void ShowLeaderboard();
    /// The achievement screen, as ShowLeaderboard.
    void ShowAchivements();

private:
    void _showleaderboard();
    void _showAchievements();
    void ProcessAuthentiation(bool success);
};
