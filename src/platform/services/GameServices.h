#pragma once
// The game-services layer the game reports to: achievements and leaderboards. The game calls
// GameServices::current(); the back end behind it is chosen at start-up. Without one, a local
// back end keeps the reports in memory for the run and logs each one.
//
// Completion callbacks always run on the main thread, in a later frame (through MainThreadQueue),
// never inside the reporting call.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

class GameServices {
public:
    using Done = std::function<void(bool ok)>;

    virtual ~GameServices() = default;

    /// Progress towards an achievement in percent (0..100; 100 unlocks it). Progress never goes back.
    virtual void reportAchievement(const std::string& id, double progress, Done done = {}) = 0;
    /// A score for a leaderboard; the board keeps the player's best.
    virtual void reportScore(const std::string& leaderboardId, int64_t score, Done done = {}) = 0;

    /// The back end in use.
    static GameServices& current();
    /// Makes `services` the back end (not owned; it must outlive its use); nullptr goes back to
    /// the built-in local one.
    static void use(GameServices* services);
};

/// Keeps every report of this run in memory and logs it. Nothing is persisted.
class LocalGameServices : public GameServices {
public:
    struct Report {
        bool achievement = false;  // false: a leaderboard score
        std::string id;
        double value = 0;          // percent for achievements, the score for leaderboards
    };
    static constexpr size_t keptReports = 256;  // the most recent reports kept for inspection

    void reportAchievement(const std::string& id, double progress, Done done = {}) override;
    void reportScore(const std::string& leaderboardId, int64_t score, Done done = {}) override;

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
    void clear();

private:
    void remember(Report r);
    std::map<std::string, double> achievements_;
    std::map<std::string, int64_t> best_, last_;
    std::deque<Report> recent_;
    uint64_t count_ = 0;
};
