#pragma once
// The local cloud: players, achievements, leaderboard scores and saved games in a SQLite file in
// the data folder (canopy-services.sqlite), plus the player this device is signed in as. Safe to
// call from several threads (the device back end's worker, the services server's handlers).
//
// The file is opened under SqliteFile's rule: one that is not a database or lacks our tables is
// moved aside (…sqlite.corrupt-N) and a fresh one started; on a failing disk it is kept and the
// run works from a copy in memory that goes back into the file when it can be written. A row of the wrong shape (a hostile or damaged
// file) is refused with an error naming the file, table, row, column and what was found, and
// nothing is made of it.

#include "platform/services/GameCloud.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ServicesDatabase : public GameCloud {
public:
    static constexpr const char* fileName = "canopy-services.sqlite";

    ServicesDatabase();
    ~ServicesDatabase() override;
    ServicesDatabase(const ServicesDatabase&) = delete;
    ServicesDatabase& operator=(const ServicesDatabase&) = delete;

    /// Opens or creates DATADIR/canopy-services.sqlite; false, with an error line, when only an
    /// in-memory database could be had.
    bool open(const std::string& dataDir);
    /// An empty database in memory (tests).
    void openInMemory();
    void close();
    const std::string& path() const;

    /// The player this device signed in as last, if it has not signed out since.
    std::optional<CloudPlayer> rememberedPlayer();
    void rememberPlayer(const CloudPlayer& player);
    void forgetPlayer();
    /// Keeps a copy of a server's saved-game version on this device, as it is (revision and all),
    /// for opens while the server cannot be reached. Read back with openSave.
    void keepCopy(int64_t player, const SavedGameMetadata& meta, const std::vector<uint8_t>& data);

    /// A commit the server could not take, kept on this device until it can.
    struct PendingCommit {
        int64_t player = 0;
        std::string name;
        int64_t baseRevision = 0;
        std::vector<uint8_t> data;
        int64_t playedMs = 0;
        std::string description;
    };
    /// Keeps a commit to send later, in place of an older one of the same saved game (a later
    /// save carries all an earlier one did; the base revision stays the first one's). False when
    /// it cannot be kept.
    bool queueCommit(const PendingCommit& commit);
    /// The commits kept, oldest first; a damaged row is logged and left out.
    std::vector<PendingCommit> pendingCommits();
    void dropPendingCommit(int64_t player, const std::string& name);

    std::string describe() const override;
    CloudOutcome listPlayers(std::vector<CloudPlayer>& out) override;
    CloudOutcome findPlayer(int64_t id, CloudPlayer& out) override;
    CloudOutcome addPlayer(const std::string& name, CloudPlayer& out) override;
    CloudOutcome reportAchievement(int64_t player, const std::string& id, double progress) override;
    CloudOutcome reportScore(int64_t player, const std::string& board, int64_t score) override;
    CloudOutcome achievements(int64_t player, std::vector<AchievementState>& out) override;
    CloudOutcome standings(int64_t player, const std::vector<std::string>& boards,
                           std::vector<BoardStanding>& out) override;
    CloudOutcome openSave(int64_t player, const std::string& name, ConflictPolicy policy,
                          SavedGameMetadata& meta, std::vector<uint8_t>& data) override;
    CloudOutcome commitSave(int64_t player, const std::string& name, int64_t baseRevision,
                            const std::vector<uint8_t>& data, int64_t playedMs,
                            const std::string& description, SavedGameMetadata& out) override;
    CloudOutcome listSaves(int64_t player, std::vector<SavedGameMetadata>& out) override;
    CloudOutcome deleteSave(int64_t player, const std::string& name) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    mutable std::mutex mutex_;
};
