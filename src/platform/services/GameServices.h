#pragma once
// The game-services layer: sign-in, achievements, leaderboards, their screens and saved games.
// The game calls GameServices::current(); the back end behind it is chosen at start-up (the
// services module installs the device back end over the data folder's database or a services
// server). Without one, LocalGameServices keeps everything in memory for the run.
//
// Every completion callback runs on the main thread, in a later frame (through MainThreadQueue),
// never inside the call that asked for it.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

enum class ServicesStatus {
    Success,
    NotSignedIn,  // no player is signed in, or the player is no longer known to the service
    NotEnabled,   // saved games used before enableSavedGames()
    Canceled,     // the player closed a dialog
    NetworkError, // the service could not be reached
    BadInput,     // a name, id, size or handle the service refuses
    NotFound,
    Internal, // the service's own data is broken; the detail is logged
    Queued,   // a commit the service could not take now: kept on this device, sent when it answers
    Conflict, // a commit from a version the service never had (HTTP 409); open the saved game again
};
const char* toString(ServicesStatus status);

/// Where an open saved game is read from: ReadCacheOrNetwork falls back to this device's copy of
/// the last version it opened or committed when the service cannot be reached.
enum class DataSource { ReadCacheOrNetwork, ReadNetworkOnly };
/// How an open settles versions committed by several devices from the same base.
enum class ConflictPolicy { LongestPlaytime, MostRecentlySaved };

struct SavedGameMetadata {
    std::string name;
    std::string description;
    int64_t playedTimeMs = 0;
    int64_t modifiedUnixMs = 0; // last commit, 0 for a saved game never committed
    int64_t revision = 0;       // 0 for a saved game never committed
};

/// A saved game opened for reading and one commit. Copies share the same open.
struct SavedGame {
    SavedGameMetadata metadata;
    uint64_t token = 0; // 0: none
    bool isOpen() const { return token != 0; }
};

/// What a commit changes besides the bytes; unset fields keep their values.
struct SavedGameUpdate {
    std::optional<int64_t> playedTimeMs;
    std::optional<std::string> description;
};

class GameServices {
public:
    using Done = std::function<void(bool ok)>;
    using OpenDone = std::function<void(ServicesStatus, SavedGame)>;
    using ReadDone = std::function<void(ServicesStatus, std::vector<uint8_t>)>;
    using CommitDone = std::function<void(ServicesStatus, SavedGameMetadata)>;
    using SelectDone = std::function<void(ServicesStatus, SavedGameMetadata)>;
    using SentDone = std::function<void(const std::string& name, ServicesStatus, SavedGameMetadata)>;

    static constexpr const char* defaultPlayerName = "Player";

    virtual ~GameServices() = default;

    /// Signs the player in: silently when this device remembers a player, else through the
    /// service's sign-in dialog. done(false) when it fails or the player cancels.
    virtual void authenticate(Done done) = 0;
    virtual bool isSignedIn() const = 0;
    /// The signed-in player's name; "" when signed out.
    virtual std::string playerName() const = 0;
    /// Signs out at once and forgets the player on this device.
    virtual void signOut() = 0;

    /// Progress towards an achievement in percent (0..100; 100 unlocks it). Progress never goes back.
    virtual void reportAchievement(const std::string& id, double progress, Done done = {}) = 0;
    /// A score for a leaderboard; the board keeps the player's best.
    virtual void reportScore(const std::string& leaderboardId, int64_t score, Done done = {}) = 0;
    /// The leaderboard screen; done(true) when it closes, done(false) when it cannot be shown.
    virtual void showLeaderboards(Done done = {}) = 0;
    /// The achievement screen; as showLeaderboards.
    virtual void showAchievements(Done done = {}) = 0;

    /// Saved games work only once enabled (the game's client configuration asks for them).
    virtual void enableSavedGames() = 0;
    /// Debug logging: a log line for every request and answer. Errors are always logged.
    virtual void setDebugLogging(bool on) = 0;
    /// Opens (creating when absent) a saved game of the signed-in player, settling conflicts first.
    virtual void openSavedGame(const std::string& name, DataSource source, ConflictPolicy policy,
                               OpenDone done) = 0;
    /// The bytes of an open saved game.
    virtual void readSavedGame(const SavedGame& game, ReadDone done) = 0;
    /// Writes bytes and metadata and closes the open; the metadata of the new version comes back.
    /// Success only once the service has the version. Queued when the service cannot be reached
    /// and the commit is kept on this device (durably) to be sent when it answers again: the
    /// queued-commit listener hears how that went. Conflict when the service never had the
    /// version this one was made from.
    virtual void commitSavedGame(const SavedGame& game, std::vector<uint8_t> data,
                                 const SavedGameUpdate& update, CommitDone done) = 0;
    /// Called on the main thread when a commit that answered Queued was sent (Success) or refused
    /// at last; one listener, replaced by the next. Back ends that never queue never call it.
    virtual void setQueuedCommitListener(SentDone listener) { (void)listener; }
    /// The saved-game selection screen: the chosen one's metadata, or Canceled.
    virtual void showSavedGameSelection(const std::string& title, int maxShown, bool allowCreate,
                                        bool allowDelete, SelectDone done) = 0;

    /// The back end in use.
    static GameServices& current();
    /// Makes `services` the back end (not owned; it must outlive its use); nullptr goes back to
    /// the built-in in-memory one.
    static void use(GameServices* services);
};

/// The built-in back end: one player, signed in from the start, with every report and saved game
/// kept in memory for the run (and logged). It draws no screens: showing one reports false.
/// Tests use it to see what the game reported.
class LocalGameServices : public GameServices {
public:
    struct Report {
        bool achievement = false; // false: a leaderboard score
        std::string id;
        double value = 0; // percent for achievements, the score for leaderboards
    };
    static constexpr size_t keptReports = 256; // the most recent reports kept for inspection

    void authenticate(Done done) override;
    bool isSignedIn() const override { return signedIn_; }
    std::string playerName() const override { return signedIn_ ? defaultPlayerName : ""; }
    void signOut() override { signedIn_ = false; }

    void reportAchievement(const std::string& id, double progress, Done done = {}) override;
    void reportScore(const std::string& leaderboardId, int64_t score, Done done = {}) override;
    void showLeaderboards(Done done = {}) override;
    void showAchievements(Done done = {}) override;

    void enableSavedGames() override { savedGamesEnabled_ = true; }
    void setDebugLogging(bool on) override { debug_ = on; }
    void openSavedGame(const std::string& name, DataSource source, ConflictPolicy policy,
                       OpenDone done) override;
    void readSavedGame(const SavedGame& game, ReadDone done) override;
    void commitSavedGame(const SavedGame& game, std::vector<uint8_t> data, const SavedGameUpdate& update,
                         CommitDone done) override;
    void showSavedGameSelection(const std::string& title, int maxShown, bool allowCreate, bool allowDelete,
                                SelectDone done) override;

    /// 0 for an achievement never reported.
    double achievementProgress(const std::string& id) const;
    bool isUnlocked(const std::string& id) const { return achievementProgress(id) >= 100.0; }
    /// The best score of a board; 0 when it never received one.
    int64_t bestScore(const std::string& leaderboardId) const;
    /// The score a board received last; 0 when none.
    int64_t lastScore(const std::string& leaderboardId) const;
    /// The most recent reports, oldest first.
    const std::deque<Report>& recent() const { return recent_; }
    /// Reports received since start-up or the last clear.
    uint64_t reportCount() const { return count_; }
    /// The stored bytes of a saved game, empty when none.
    std::vector<uint8_t> savedGameData(const std::string& name) const;
    void clear();

private:
    struct Stored {
        SavedGameMetadata metadata;
        std::vector<uint8_t> data;
    };
    struct Open {
        std::string name;
        int64_t revision = 0;
        std::vector<uint8_t> data;
    };
    void remember(Report r);
    std::map<std::string, double> achievements_;
    std::map<std::string, int64_t> best_, last_;
    std::deque<Report> recent_;
    uint64_t count_ = 0;
    std::map<std::string, Stored> saves_;
    std::map<uint64_t, Open> open_;
    uint64_t nextToken_ = 1;
    bool signedIn_ = true;
    bool savedGamesEnabled_ = false;
    bool debug_ = false;
};
