#pragma once
// The cloud of a hosted game-services server speaking the Parse REST API (tools/cloud-server.sh
// starts one on this machine), reached with libcurl. Each player is an anonymous account: a
// random account key made on this device signs it up, and the session token the server gives
// back is kept in a settings store of its own. Saved games, scores and achievements go through
// the server's Cloud Code functions as that player, so the server applies the saved-game rules
// (SavedGameRules) itself and its access lists keep every player's saves to that player.
// Used from one thread at a time (the device back end's worker). Neither the account key nor the
// session token is ever written to the log.

#include "platform/services/GameCloud.h"

#include <memory>
#include <string>

class SettingsStore;

class ParseGameCloud : public GameCloud {
public:
    static constexpr const char* defaultAppId = "canopy-quest";

    /// `url` is the server's mount point: http://127.0.0.1:PORT/parse (or localhost) on this
    /// machine, https://HOST/PATH anywhere else; check with valid(). `accounts` keeps this
    /// device's sign-ins; it is used from the cloud's thread only.
    ParseGameCloud(const std::string& url, const std::string& appId, std::shared_ptr<SettingsStore> accounts);
    ~ParseGameCloud() override;
    ParseGameCloud(const ParseGameCloud&) = delete;
    ParseGameCloud& operator=(const ParseGameCloud&) = delete;

    /// False when the address or application id was refused; every call then fails with why.
    bool valid() const;
    const std::string& addressError() const;

    /// The account key of a player signed in on this device ("" when it is not): what another
    /// device of the same player needs to sign in as it (linkAccount). A secret, like a password.
    std::string accountKey(int64_t player) const;
    /// Signs in with another device's account key and keeps the sign-in here.
    CloudOutcome linkAccount(const std::string& key, CloudPlayer& out);
    /// A page of a leaderboard, best first: (player's account id, score) from rank offset + 1.
    struct Entry {
        int64_t rank = 0;
        std::string account;
        int64_t score = 0;
    };
    CloudOutcome topScores(int64_t player, const std::string& board, int offset, int limit,
                           std::vector<Entry>& out);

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

    /// The player id of an account (its 10-character object id read as a base-62 number), 0 when
    /// it is not one; the same on every device.
    static int64_t playerIdOf(const std::string& objectId);
    /// Checks a server mount point as the constructor does: "" or why it is refused.
    static std::string checkUrl(const std::string& url);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
