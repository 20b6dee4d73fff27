// A save made while the cloud cannot be reached waits on the device and arrives when it answers,
// on every kind of cloud: the device back end over a cloud whose connection is cut and restored.

#include "cloud/CloudBackends.h"
#include "services/DeviceServicesFixture.h"

#include <atomic>

namespace {

// Passes every call on, or fails it as an unreachable server does while `down`.
class Unplugged : public GameCloud {
public:
    // Ownership is shared: the test keeps its own pointer to the same cloud and can reach it
    // directly while this wrapper is cut.
    explicit Unplugged(std::shared_ptr<GameCloud> cloud) : cloud_(std::move(cloud)) {}
    // Atomic, so the test can flip it while another thread is making calls.
    std::atomic<bool> down{false};

    // Answers even while down, as it has no outcome in which to report a failure.
    std::string describe() const override { return cloud_->describe(); }
    // As in the other calls, the flag is tested before anything is passed on, so a cut call never
    // reaches the real cloud and leaves out untouched.
    CloudOutcome listPlayers(std::vector<CloudPlayer>& out) override { return cut() ? gone() : cloud_->listPlayers(out); }
    CloudOutcome findPlayer(int64_t id, CloudPlayer& out) override { return cut() ? gone() : cloud_->findPlayer(id, out); }
    CloudOutcome addPlayer(const std::string& name, CloudPlayer& out) override {
        return cut() ? gone() : cloud_->addPlayer(name, out);
    }
    CloudOutcome reportAchievement(int64_t player, const std::string& id, double progress) override {
        return cut() ? gone() : cloud_->reportAchievement(player, id, progress);
    }
    CloudOutcome reportScore(int64_t player, const std::string& board, int64_t score) override {
        return cut() ? gone() : cloud_->reportScore(player, board, score);
    }
    CloudOutcome achievements(int64_t player, std::vector<AchievementState>& out) override {
        return cut() ? gone() : cloud_->achievements(player, out);
    }
    CloudOutcome standings(int64_t player, const std::vector<std::string>& boards,
                           std::vector<BoardStanding>& out) override {
        return cut() ? gone() : cloud_->standings(player, boards, out);
    }
    CloudOutcome openSave(int64_t player, const std::string& name, ConflictPolicy policy, SavedGameMetadata& meta,
                          std::vector<uint8_t>& data) override {
        return cut() ? gone() : cloud_->openSave(player, name, policy, meta, data);
    }
    // A commit that is cut has stored nothing in the real cloud, so sending it again later cannot
    // create a second revision.
    CloudOutcome commitSave(int64_t player, const std::string& name, int64_t baseRevision,
                            const std::vector<uint8_t>& data, int64_t playedMs, const std::string& description,
                            SavedGameMetadata& out) override {
        return cut() ? gone() : cloud_->commitSave(player, name, baseRevision, data, playedMs, description, out);
    }
    CloudOutcome listSaves(int64_t player, std::vector<SavedGameMetadata>& out) override {
        return cut() ? gone() : cloud_->listSaves(player, out);
    }
    CloudOutcome deleteSave(int64_t player, const std::string& name) override {
        return cut() ? gone() : cloud_->deleteSave(player, name);
    }

private:
    // Read once at the start of a call: setting down does not interrupt a call already passed on.
    bool cut() const { return down; }
    // NetworkError is the status the test relies on to have the commit queued on the device.
    static CloudOutcome gone() { return CloudOutcome::fail(ServicesStatus::NetworkError, "Couldn't connect to server"); }
    std::shared_ptr<GameCloud> cloud_;
};

// The parameter is the name of a back end. The fixture brings the devices, their folders and
// databases, and settle().
class OfflineContract : public DeviceServicesFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(OfflineContract, ASaveMadeOfflineIsSentWhenTheCloudAnswers) {
    auto backend = CloudBackend::make(GetParam());
    // Only the lack of a usable PostgreSQL skips the test; any other reason for a missing back end
    // fails it below.
    if (backend->unavailable().rfind("PostgreSQL cannot run", 0) == 0) GTEST_SKIP() << backend->unavailable();
    ASSERT_EQ(backend->unavailable(), "");
    auto cloud = backend->device();
    CloudPlayer player;
    ASSERT_TRUE(cloud->addPlayer("Traveller", player).ok());
    {
        // This phone signed in as the player on an earlier run.
        ServicesDatabase earlier;
        // The folder name must match the one given to device() below, or the phone would start
        // with no player. The inner block ends the life of this database object before the phone
        // opens the same folder.
        earlier.open(folder("phone"));
        earlier.rememberPlayer(player);
    }
    // Only the phone goes through the plug; cloud itself stays reachable throughout.
    auto plug = std::make_shared<Unplugged>(cloud);
    DeviceGameServices::Options quick;
    // A short retry time, so the test does not have to wait long for a repeated attempt.
    quick.retryMs = 20;
    DeviceGameServices& phone = device("phone", plug, quick);
    ASSERT_TRUE(phone.isSignedIn());
    phone.enableSavedGames();
    // The callback writes to a local by reference, so settle() has to let it run before the
    // function returns.
    auto open = [&] {
        SavedGame game;
        phone.openSavedGame("MySaveGame", DataSource::ReadCacheOrNetwork, ConflictPolicy::LongestPlaytime,
                            [&](ServicesStatus s, SavedGame g) {
                                EXPECT_EQ(s, ServicesStatus::Success);
                                game = g;
                            });
        settle();
        return game;
    };
    // Status starts as Internal, so a callback that never ran cannot pass for Success or Queued.
    // The same text serves as data and description.
    auto commit = [&](const SavedGame& game, const std::string& bytes, int64_t playedMs) {
        SavedGameUpdate update;
        update.playedTimeMs = playedMs;
        update.description = bytes;
        ServicesStatus status = ServicesStatus::Internal;
        phone.commitSavedGame(game, {bytes.begin(), bytes.end()}, update,
                              [&](ServicesStatus s, SavedGameMetadata) { status = s; });
        settle();
        return status;
    };
    // With the connection up, this stores revision 1 and leaves the phone a copy to open while
    // offline.
    EXPECT_EQ(commit(open(), "on the train", 10 * 60000), ServicesStatus::Success);

    plug->down = true;
    SavedGame offline = open(); // this device's copy
    // Still the revision the cloud gave last, which becomes the base of the offline commit.
    EXPECT_EQ(offline.metadata.revision, 1);
    EXPECT_EQ(commit(offline, "in the tunnel", 12 * 60000), ServicesStatus::Queued);
    // The phone is the only device the test makes, so its database is the first.
    EXPECT_EQ(databases[0]->pendingCommits().size(), 1u);

    plug->down = false;
    ServicesStatus sent = ServicesStatus::Internal;
    // Set before the request that triggers the sending, or the result could arrive with nobody
    // listening.
    phone.setQueuedCommitListener([&](const std::string&, ServicesStatus s, SavedGameMetadata) { sent = s; });
    phone.reportScore(GPGSIds::leaderboard_top_score, 5); // the next request sends the kept save first
    settle();
    EXPECT_EQ(sent, ServicesStatus::Success);
    EXPECT_TRUE(databases[0]->pendingCommits().empty());
    SavedGameMetadata m;
    std::vector<uint8_t> data;
    // Read from the cloud directly, not through the phone, whose local copy would hold the new
    // text even if nothing had been sent.
    ASSERT_TRUE(cloud->openSave(player.id, "MySaveGame", ConflictPolicy::LongestPlaytime, m, data).ok());
    EXPECT_EQ(std::string(data.begin(), data.end()), "in the tunnel");
    EXPECT_EQ(m.revision, 2); // sent once: neither lost nor doubled
    EXPECT_EQ(m.playedTimeMs, 12 * 60000);
}

// Each string is both the argument for CloudBackend::make and the ending of the test's name, so it
// may contain only characters googletest allows there: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Clouds, OfflineContract, ::testing::Values("Embedded", "ServicesServer", "Hosted"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

} // namespace
