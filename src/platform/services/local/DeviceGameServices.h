#pragma once
// The game services of this device over a cloud: the data folder's database, or a services
// server shared with other instances. The device keeps which player it is signed in as (in its
// own database, so sign-in survives restarts until the player signs out); every request goes to
// the cloud on one worker thread, in the order made, and its answer comes back through
// MainThreadQueue. Sign-in, the leaderboards, the achievements and the saved-game selection draw
// their own screens (ServicesScreens).

#include "platform/services/GameServices.h"

#include <memory>
#include <string>
#include <vector>

class GameCloud;
class ServicesDatabase;

/// The leaderboards and achievements the screens list, with what they show.
struct ServicesCatalogue {
    struct Entry {
        std::string id;
        std::string title;
        std::string description;
    };
    std::vector<Entry> leaderboards;
    std::vector<Entry> achievements;

    /// From "localGameServices" of the services configuration; each entry's "name" is looked up
    /// under "gameServices" for its id (the name itself when missing, as the game does).
    static ServicesCatalogue fromConfig();
};

class DeviceGameServices : public GameServices {
public:
    struct Options {
        int latencyMs = 0; // waited before each request, to try a slow network
        int retryMs = 5000; // between tries to send the saves kept while the cloud was unreachable
    };

    /// `device` holds this device's sign-in; `cloud` the shared data (the same database in local
    /// mode). A remembered player is signed in at once and checked against the cloud meanwhile.
    DeviceGameServices(std::shared_ptr<ServicesDatabase> device, std::shared_ptr<GameCloud> cloud,
                       ServicesCatalogue catalogue, Options options);
    /// Answers the requests already made (their notices are then dropped) and stops the worker.
    ~DeviceGameServices() override;
    DeviceGameServices(const DeviceGameServices&) = delete;
    DeviceGameServices& operator=(const DeviceGameServices&) = delete;

    void authenticate(Done done) override;
    bool isSignedIn() const override;
    std::string playerName() const override;
    void signOut() override;

    void reportAchievement(const std::string& id, double progress, Done done = {}) override;
    void reportScore(const std::string& leaderboardId, int64_t score, Done done = {}) override;
    void showLeaderboards(Done done = {}) override;
    void showAchievements(Done done = {}) override;

    void enableSavedGames() override;
    void setDebugLogging(bool on) override;
    /// The name of a new saved game from the selection screen's "New saved game" comes back empty.
    void openSavedGame(const std::string& name, DataSource source, ConflictPolicy policy,
                       OpenDone done) override;
    void readSavedGame(const SavedGame& game, ReadDone done) override;
    void commitSavedGame(const SavedGame& game, std::vector<uint8_t> data, const SavedGameUpdate& update,
                         CommitDone done) override;
    void setQueuedCommitListener(SentDone listener) override;
    /// Choosing "New saved game" answers Success with empty metadata.
    void showSavedGameSelection(const std::string& title, int maxShown, bool allowCreate, bool allowDelete,
                                SelectDone done) override;

    /// Blocks until the worker has answered every request made so far; their notices then wait
    /// in MainThreadQueue. Tests, and anything that must not race the worker.
    void waitIdle();
    /// Where the data lives, for messages.
    std::string cloudName() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
};
