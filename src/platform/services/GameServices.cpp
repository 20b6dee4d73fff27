/*
 * Holds the choice of back end and the in-memory one that answers when none is set.
 * LocalGameServices changes its maps inside the call and posts only the callback to
 * MainThreadQueue, so getters already show a report before its callback runs. A saved game goes
 * through open, any number of reads and one commit, tied together by a token that finds the open's
 * own copy of the bytes and its base revision. Competing versions are settled during the commit,
 * so an open finds a single current version.
 */
#include "platform/services/GameServices.h"

#include "platform/services/SavedGameRules.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/net/MainThreadQueue.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

GameServices* chosen = nullptr;

// Built on first use, so a call during static initialisation still finds a finished object, and
// later calls get the same one with its state.
LocalGameServices& builtIn() {
    static LocalGameServices local;
    return local;
}

// An empty callback posts nothing. Failures take the same route as successes, so a caller never
// sees its callback run before the call returns.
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
    case ServicesStatus::Queued:
        return "kept on this device until the service answers";
    case ServicesStatus::Conflict:
        return "the service never had the version this was made from";
    }
    // Reached only by a value outside the enumerators. Without a default case, a compiler can warn
    // when a new status is missing above.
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
    // NaN is turned away first because std::clamp would pass it through to the log and the
    // recorded report.
    if (!signedIn_ || std::isnan(progress)) return finish(std::move(done), false);
    progress = std::clamp(progress, 0.0, 100.0);
    double& kept = achievements_[id];
    // The map keeps the highest progress while the report list keeps what came in: 40 after 70
    // leaves 70 here, yet 40 is remembered.
    kept = std::max(kept, progress);
    Log::info(cat("game services: achievement ", id, " ", progress, "%"));
    remember({true, id, progress});
    finish(std::move(done), true);
}

void LocalGameServices::reportScore(const std::string& leaderboardId, int64_t score, Done done) {
    if (!signedIn_) return finish(std::move(done), false);
    // The first score is stored as it is, not compared with a default 0: a first score of -5 must
    // stay -5, where a maximum with 0 would give 0.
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
    // The first failing test decides the status, so a signed-out player with saved games disabled
    // gets NotEnabled. A failed open creates no entry and hands back token 0.
    ServicesStatus status = !savedGamesEnabled_ ? ServicesStatus::NotEnabled
                            : !signedIn_        ? ServicesStatus::NotSignedIn
                            : name.empty()      ? ServicesStatus::BadInput
                                                : ServicesStatus::Success;
    SavedGame game;
    if (status == ServicesStatus::Success) {
        // Creates the entry when absent, with revision 0 and no bytes, so a first commit has a
        // base of 0 to match.
        Stored& stored = saves_[name];
        stored.metadata.name = name;
        game.metadata = stored.metadata;
        game.token = nextToken_++;
        // The open takes its own copy of the bytes, so a commit through another token does not
        // change what this one reads. The revision is the base that the commit is judged by.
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
    // Copied out before posting, so a commit that erases the open ahead of the callback does not
    // affect this read. Reading leaves the open in place.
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
        // This reference stays valid when saves_[other] inserts below, because std::map does not
        // move its elements. A container that relocates them would break the code.
        Stored& stored = saves_[it->second.name];
        Stored version;
        version.metadata.name = it->second.name;
        // Unset fields come from the metadata in the caller's handle, which is what was opened,
        // not from the version stored now.
        version.metadata.playedTimeMs = update.playedTimeMs.value_or(game.metadata.playedTimeMs);
        version.metadata.description = update.description.value_or(game.metadata.description);
        version.metadata.modifiedUnixMs = nowUnixMs();
        version.data = std::move(data);
        // With two opens at revision 3, the first commit writes revision 4. The second still has
        // base 3, below 4, and is kept beside.
        switch (SavedGameRules::commitKind(it->second.revision, stored.metadata.revision)) {
        case SavedGameRules::CommitKind::Refuse:
            status = ServicesStatus::Conflict;
            Log::error(cat("game services: ",
                           SavedGameRules::neverHadMessage(it->second.name, it->second.revision,
                                                           stored.metadata.revision)));
            break;
        case SavedGameRules::CommitKind::Write:
            version.metadata.revision = stored.metadata.revision + 1;
            stored = std::move(version);
            break;
        case SavedGameRules::CommitKind::KeepBeside: {
            // Settled at once here: the longer played stays, the other becomes NAME~other-1.
            size_t keep = SavedGameRules::kept({{stored.metadata.playedTimeMs, stored.metadata.modifiedUnixMs},
                                                {version.metadata.playedTimeMs, version.metadata.modifiedUnixMs}},
                                               ConflictPolicy::LongestPlaytime);
            // After this step `version` holds the loser either way. Stored at revision 4 with 100
            // ms played against a new 150 ms: the new one becomes revision 5 and the old is set
            // aside. Against a new 80 ms, revision 4 stays and the new one is set aside.
            if (keep == 1) {
                version.metadata.revision = stored.metadata.revision + 1;
                std::swap(stored, version);
            }
            std::string other = SavedGameRules::otherVersionName(it->second.name, 1);
            Stored& aside = saves_[other];
            // Read before the assignment overwrites it, so the set-aside name counts its own
            // revisions: at 2, it becomes 3.
            int64_t revision = aside.metadata.revision + 1;
            aside = std::move(version);
            aside.metadata.name = other;
            aside.metadata.revision = revision;
            aside.metadata.description = SavedGameRules::otherVersionDescription(aside.metadata.description);
            break;
        }
        }
        // Looked up again by name, so the caller gets the metadata of the version that stayed,
        // which after a lost settlement is not the one just committed.
        if (status == ServicesStatus::Success) result = saves_[it->second.name].metadata;
        // A refused commit closes the open too, so the player's data needs a fresh open before
        // another try. The erase comes last because it->second is used up to here.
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
    // Uses find rather than operator[], so that asking about an unknown id does not add it.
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

// nextToken_ is not reset, so a handle from before the clear cannot match a later open. The
// saved-games and debug switches also keep their settings.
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
    // Only the list is bounded: after 300 reports the count is 300 and the list holds the last
    // 256.
    if (recent_.size() > keptReports) recent_.pop_front();
}
