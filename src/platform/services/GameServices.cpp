#include "platform/services/GameServices.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/net/MainThreadQueue.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

GameServices* chosen = nullptr;

LocalGameServices& builtIn() {
    static LocalGameServices local;
    return local;
}

void finish(GameServices::Done done, bool ok) {
    if (done) MainThreadQueue::post([done = std::move(done), ok] { done(ok); });
}

int64_t nowUnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Device::utcNow().time_since_epoch()).count();
}

} // namespace

const char* toString(ServicesStatus status) {
    switch (status) {
    case ServicesStatus::Success:
        return "success";
    case ServicesStatus::NotSignedIn:
        return "not signed in";
    case ServicesStatus::NotEnabled:
        return "saved games are not enabled";
    case ServicesStatus::Canceled:
        return "canceled";
    case ServicesStatus::NetworkError:
        return "the service cannot be reached";
    case ServicesStatus::BadInput:
        return "refused by the service";
    case ServicesStatus::NotFound:
        return "not found";
    case ServicesStatus::Internal:
        return "the service's data is damaged";
    }
    return "unknown";
}

GameServices& GameServices::current() {
    return chosen ? *chosen : builtIn();
}

void GameServices::use(GameServices* services) {
    chosen = services;
}

// ---- LocalGameServices -------------------------------------------------------------------

void LocalGameServices::authenticate(Done done) {
    signedIn_ = true;
    finish(std::move(done), true);
}

void LocalGameServices::reportAchievement(const std::string& id, double progress, Done done) {
    if (!signedIn_ || std::isnan(progress)) return finish(std::move(done), false);
    progress = std::clamp(progress, 0.0, 100.0);
    double& kept = achievements_[id];
    kept = std::max(kept, progress);
    Log::info(cat("game services: achievement ", id, " ", progress, "%"));
    remember({true, id, progress});
    finish(std::move(done), true);
}

void LocalGameServices::reportScore(const std::string& leaderboardId, int64_t score, Done done) {
    if (!signedIn_) return finish(std::move(done), false);
    auto best = best_.find(leaderboardId);
    if (best == best_.end())
        best_.emplace(leaderboardId, score);
    else
        best->second = std::max(best->second, score);
    last_[leaderboardId] = score;
    Log::info(cat("game services: leaderboard ", leaderboardId, " score ", score));
    remember({false, leaderboardId, double(score)});
    finish(std::move(done), true);
}

void LocalGameServices::showLeaderboards(Done done) {
    Log::info("game services: the in-memory back end has no leaderboard screen");
    finish(std::move(done), false);
}

void LocalGameServices::showAchievements(Done done) {
    Log::info("game services: the in-memory back end has no achievement screen");
    finish(std::move(done), false);
}

void LocalGameServices::openSavedGame(const std::string& name, DataSource, ConflictPolicy, OpenDone done) {
    ServicesStatus status = !savedGamesEnabled_ ? ServicesStatus::NotEnabled
                            : !signedIn_        ? ServicesStatus::NotSignedIn
                            : name.empty()      ? ServicesStatus::BadInput
                                                : ServicesStatus::Success;
    SavedGame game;
    if (status == ServicesStatus::Success) {
        Stored& stored = saves_[name];
        stored.metadata.name = name;
        game.metadata = stored.metadata;
        game.token = nextToken_++;
        open_[game.token] = {name, stored.metadata.revision, stored.data};
    }
    if (debug_) Log::info(cat("game services: open saved game \"", name, "\": ", toString(status)));
    MainThreadQueue::post([done = std::move(done), status, game] {
        if (done) done(status, game);
    });
}

void LocalGameServices::readSavedGame(const SavedGame& game, ReadDone done) {
    auto it = open_.find(game.token);
    ServicesStatus status = it == open_.end() ? ServicesStatus::BadInput : ServicesStatus::Success;
    std::vector<uint8_t> data = status == ServicesStatus::Success ? it->second.data : std::vector<uint8_t>{};
    MainThreadQueue::post([done = std::move(done), status, data = std::move(data)]() mutable {
        if (done) done(status, std::move(data));
    });
}

void LocalGameServices::commitSavedGame(const SavedGame& game, std::vector<uint8_t> data,
                                        const SavedGameUpdate& update, CommitDone done) {
    auto it = open_.find(game.token);
    ServicesStatus status = it == open_.end() ? ServicesStatus::BadInput : ServicesStatus::Success;
    SavedGameMetadata result;
    if (status == ServicesStatus::Success) {
        Stored& stored = saves_[it->second.name];
        int64_t played = update.playedTimeMs.value_or(game.metadata.playedTimeMs);
        // Another commit came in since this open: keep whichever has been played longer.
        bool stale = it->second.revision != stored.metadata.revision;
        if (!stale || played >= stored.metadata.playedTimeMs) {
            stored.data = std::move(data);
            stored.metadata.playedTimeMs = played;
            stored.metadata.description = update.description.value_or(game.metadata.description);
            stored.metadata.modifiedUnixMs = nowUnixMs();
            ++stored.metadata.revision;
        }
        result = stored.metadata;
        open_.erase(it);
    }
    MainThreadQueue::post([done = std::move(done), status, result] {
        if (done) done(status, result);
    });
}

void LocalGameServices::showSavedGameSelection(const std::string&, int, bool, bool, SelectDone done) {
    Log::info("game services: the in-memory back end has no saved-game selection screen");
    MainThreadQueue::post([done = std::move(done)] {
        if (done) done(ServicesStatus::Canceled, {});
    });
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

std::vector<uint8_t> LocalGameServices::savedGameData(const std::string& name) const {
    auto it = saves_.find(name);
    return it == saves_.end() ? std::vector<uint8_t>{} : it->second.data;
}

void LocalGameServices::clear() {
    achievements_.clear();
    best_.clear();
    last_.clear();
    recent_.clear();
    count_ = 0;
    saves_.clear();
    open_.clear();
    signedIn_ = true;
}

void LocalGameServices::remember(Report r) {
    ++count_;
    recent_.push_back(std::move(r));
    if (recent_.size() > keptReports) recent_.pop_front();
}
