#include "platform/services/GameServices.h"

#include "platform/core/Log.h"
#include "platform/net/MainThreadQueue.h"

#include <algorithm>

namespace {

GameServices* chosen = nullptr;

LocalGameServices& builtIn() {
    static LocalGameServices local;
    return local;
}

void finish(GameServices::Done done) {
    if (done) MainThreadQueue::post([done = std::move(done)] { done(true); });
}

}  // namespace

GameServices& GameServices::current() { return chosen ? *chosen : builtIn(); }

void GameServices::use(GameServices* services) { chosen = services; }

void LocalGameServices::reportAchievement(const std::string& id, double progress, Done done) {
    progress = std::clamp(progress, 0.0, 100.0);
    double& kept = achievements_[id];
    kept = std::max(kept, progress);
    Log::info(cat("game services: achievement ", id, " ", progress, "%"));
    remember({true, id, progress});
    finish(std::move(done));
}

void LocalGameServices::reportScore(const std::string& leaderboardId, int64_t score, Done done) {
    auto best = best_.find(leaderboardId);
    if (best == best_.end()) best_.emplace(leaderboardId, score);
    else best->second = std::max(best->second, score);
    last_[leaderboardId] = score;
    Log::info(cat("game services: leaderboard ", leaderboardId, " score ", score));
    remember({false, leaderboardId, double(score)});
    finish(std::move(done));
}

double LocalGameServices::achievementProgress(const std::string& id) const {
    auto it = achievements_.find(id);
    return it == achievements_.end() ? 0.0 : it->second;
}

int64_t LocalGameServices::bestScore(const std::string& leaderboardId) const {
    auto it = best_.find(leaderboardId);
    return it == best_.end() ? 0 : it->second;
}

int64_t LocalGameServices::lastScore(const std::string& leaderboardId) const {
    auto it = last_.find(leaderboardId);
    return it == last_.end() ? 0 : it->second;
}

void LocalGameServices::clear() {
    achievements_.clear();
    best_.clear();
    last_.clear();
    recent_.clear();
    count_ = 0;
}

void LocalGameServices::remember(Report r) {
    ++count_;
    recent_.push_back(std::move(r));
    if (recent_.size() > keptReports) recent_.pop_front();
}
