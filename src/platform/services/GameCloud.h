#pragma once
// The shared store behind the device back end: players, achievements, leaderboard scores and
// saved games, as every device of a player sees them. Two kinds: the SQLite database itself
// (ServicesDatabase, the local cloud in the data folder, also what the services server serves)
// and a client of the services server (HttpGameCloud). Calls block; the device back end makes
// them on its worker thread. Every input is checked here, by each kind, against the limits below.

#include "platform/services/GameServices.h"

#include <cstdint>
#include <string>
#include <vector>

struct CloudPlayer {
    int64_t id = 0;
    std::string name;
};

struct AchievementState {
    std::string id;
    double progress = 0;        // percent, 0..100
    int64_t unlockedUnixMs = 0; // 0 while locked
};

struct BoardStanding {
    std::string board;
    bool hasScore = false;
    int64_t best = 0;
    int64_t rank = 0;    // 1 is the top; 0 without a score
    int64_t players = 0; // players with a score on the board
};

/// How a call went: Success, or a status with a line saying what was wrong.
struct CloudOutcome {
    ServicesStatus status = ServicesStatus::Success;
    std::string error;
    bool ok() const { return status == ServicesStatus::Success; }
    static CloudOutcome fail(ServicesStatus s, std::string why) { return {s, std::move(why)}; }
};

/// What the cloud accepts.
struct CloudLimits {
    static constexpr size_t maxSaveBytes = 3 * 1024 * 1024;
    static constexpr size_t maxDescriptionBytes = 1000;
    static constexpr size_t maxSaveNameBytes = 100;
    static constexpr size_t maxPlayerNameBytes = 40;
    static constexpr size_t maxIdBytes = 128;
    static constexpr size_t maxPlayers = 1000;

    /// 1..100 characters of A-Z a-z 0-9 - . _ ~
    static bool isSaveName(const std::string& name);
    /// 1..40 bytes of printable UTF-8 text, no control characters, not only spaces.
    static bool isPlayerName(const std::string& name);
    /// 1..128 characters of A-Z a-z 0-9 - . _ (achievement and leaderboard ids)
    static bool isId(const std::string& id);
    /// UTF-8 without control characters other than line breaks, at most maxDescriptionBytes.
    static bool isDescription(const std::string& text);
};

class GameCloud {
public:
    virtual ~GameCloud() = default;

    /// Where the cloud lives, for messages: a database file or a server address.
    virtual std::string describe() const = 0;

    virtual CloudOutcome listPlayers(std::vector<CloudPlayer>& out) = 0;
    virtual CloudOutcome findPlayer(int64_t id, CloudPlayer& out) = 0;
    /// Adds a player; a name already taken gives that player.
    virtual CloudOutcome addPlayer(const std::string& name, CloudPlayer& out) = 0;

    virtual CloudOutcome reportAchievement(int64_t player, const std::string& id, double progress) = 0;
    virtual CloudOutcome reportScore(int64_t player, const std::string& board, int64_t score) = 0;
    virtual CloudOutcome achievements(int64_t player, std::vector<AchievementState>& out) = 0;
    /// One standing per board asked for, in that order.
    virtual CloudOutcome standings(int64_t player, const std::vector<std::string>& boards,
                                   std::vector<BoardStanding>& out) = 0;

    /// The saved game's current version (revision 0 and no bytes when it was never committed),
    /// after settling any versions committed from an older base by `policy` (SavedGameRules: the
    /// versions not kept become NAME~other-N saved games).
    virtual CloudOutcome openSave(int64_t player, const std::string& name, ConflictPolicy policy,
                                  SavedGameMetadata& meta, std::vector<uint8_t>& data) = 0;
    /// Writes a version based on `baseRevision`, by SavedGameRules: the next revision; kept beside
    /// a version that came in since, for the next open to settle; or refused with Conflict when
    /// the cloud never had `baseRevision`. `out` is what was written.
    virtual CloudOutcome commitSave(int64_t player, const std::string& name, int64_t baseRevision,
                                    const std::vector<uint8_t>& data, int64_t playedMs,
                                    const std::string& description, SavedGameMetadata& out) = 0;
    /// Every saved game of the player, most recently modified first.
    virtual CloudOutcome listSaves(int64_t player, std::vector<SavedGameMetadata>& out) = 0;
    virtual CloudOutcome deleteSave(int64_t player, const std::string& name) = 0;
};
