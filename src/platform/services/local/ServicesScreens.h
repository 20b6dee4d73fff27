#pragma once
// The game services' own screens, drawn over the game with the interface toolkit: the sign-in
// dialog, the leaderboard list with the player's best, the achievements locked and unlocked, and
// the saved-game selection. Each is one canvas object named "GameServicesScreen" above every
// other canvas, kept across scene loads; its shade takes every touch, so the game below waits.
// A screen closes itself (at the end of the frame) before its callback runs; the callback runs
// once. A new screen closes the one shown before, which answers as if its player closed it
// (sign-in: canceled). Main thread only.

#include "platform/services/GameCloud.h"

#include <functional>
#include <string>
#include <vector>

class GameObject;

namespace ServicesScreens {

constexpr const char* rootName = "GameServicesScreen";
constexpr int sortingOrder = 1000; // over every game canvas
constexpr size_t shownPlayers = 4; // sign-in choices besides "New player"

/// True when a screen can be drawn: an engine with the interface toolkit is running.
bool available();

/// The sign-in dialog: `chosen` gets the index into `players`, newPlayer or canceled.
constexpr int newPlayer = -1;
constexpr int canceled = -2;
GameObject* showSignIn(const std::vector<CloudPlayer>& players, std::function<void(int)> chosen);

struct BoardRow {
    std::string title;
    BoardStanding standing;
};
GameObject* showLeaderboards(const std::string& player, const std::vector<BoardRow>& rows,
                             std::function<void()> closed);

struct AchievementRow {
    std::string title;
    std::string description;
    double progress = 0; // percent
};
GameObject* showAchievements(const std::string& player, const std::vector<AchievementRow>& rows,
                             std::function<void()> closed);

/// What the player did on the saved-game selection screen.
enum class SaveAction { Select, Delete, Create, Close };
/// `acted` gets the action and, for Select and Delete, the index into `saves`.
GameObject* showSavedGames(const std::string& title, const std::string& player,
                           const std::vector<SavedGameMetadata>& saves, bool allowCreate, bool allowDelete,
                           std::function<void(SaveAction, int)> acted);

/// Closes any services screen at once without running its callback (its owner is going away).
void closeAll();

/// 1234567 -> "1,234,567".
std::string groupedNumber(int64_t n);
/// Milliseconds of play as "1 h 05 min", "12 min", "40 s".
std::string playedTimeText(int64_t ms);

} // namespace ServicesScreens
