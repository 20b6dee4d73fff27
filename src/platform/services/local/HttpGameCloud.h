#pragma once
// The cloud of a services server (canopy --services-server), reached over HTTP with libcurl.
// One connection, kept alive; used from one thread at a time (the device back end's worker).
// Server answers are checked like any outside data: a malformed one is an error, never trusted.

#include "platform/services/GameCloud.h"

#include <memory>
#include <string>

class HttpGameCloud : public GameCloud {
public:
    /// `url` as ServicesWire::parseServerUrl accepts it; check with valid().
    explicit HttpGameCloud(const std::string& url);
    ~HttpGameCloud() override;
    HttpGameCloud(const HttpGameCloud&) = delete;
    HttpGameCloud& operator=(const HttpGameCloud&) = delete;

    /// False when the address was refused; every call then fails with why.
    bool valid() const;
    const std::string& addressError() const;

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
};
