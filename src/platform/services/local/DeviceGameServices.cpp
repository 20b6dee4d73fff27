/*
 * Runs sign-in, achievements, leaderboards and saved games against a cloud back end, with a device
 * database as its fallback. Public calls check their conditions on the main thread, then queue a
 * task for one worker thread. The worker talks to the cloud and the database, then posts its
 * answer back to the main thread, where the state changes and the caller's callback runs. A saved
 * game must be opened before it can be read or committed, and each open allows one commit. When a
 * separate cloud cannot be reached, commits are kept on the device and sent later, before newer
 * requests.
 */
#include "platform/services/local/DeviceGameServices.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/net/MainThreadQueue.h"
#include "platform/services/GameCloud.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/local/ServicesDatabase.h"
#include "platform/services/local/ServicesScreens.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace {

// Runs `done` in a later frame without needing the back end to still exist.
void later(GameServices::Done done, bool ok) {
    // Posting, rather than calling at once, means the caller has returned before its answer comes.
    // An empty callback posts nothing.
    if (done) MainThreadQueue::post([done = std::move(done), ok] { done(ok); });
}

} // namespace

ServicesCatalogue ServicesCatalogue::fromConfig() {
    ServicesCatalogue c;
    // Each entry is read by its position: the first leaderboard's name is at
    // localGameServices/leaderboards/0/name. An entry with no name is skipped, so an index in the
    // result can be lower than the one in the configuration.
    auto read = [](const std::string& list, std::vector<Entry>& out) {
        size_t n = ServicesConfig::arraySize(list);
        for (size_t i = 0; i < n; ++i) {
            std::string at = cat(list, "/", i, "/");
            std::string name = ServicesConfig::getString(at + "name", "");
            if (name.empty()) continue;
            Entry e;
            // The id sent to the cloud comes from a separate section keyed by the name; without a
            // mapping there, the name itself is the id.
            e.id = ServicesConfig::getString("gameServices/" + name, name);
            e.title = ServicesConfig::getString(at + "title", name);
            e.description = ServicesConfig::hasString(at + "description")
                                ? ServicesConfig::getString(at + "description", "")
                                : "";
            out.push_back(std::move(e));
        }
    };
    read("localGameServices/leaderboards", c.leaderboards);
    read("localGameServices/achievements", c.achievements);
    return c;
}

// Callbacks posted to the main thread hold this weakly and do nothing once it is gone. Worker
// tasks use a plain reference or pointer instead, which holds only because stop() joins the thread
// before the owner lets go of the object.
struct DeviceGameServices::Core : std::enable_shared_from_this<Core> {
    struct OpenGame {
        // What a token stands for: the bytes as they were opened, and the metadata whose revision
        // becomes the base of the commit.
        std::string name;
        SavedGameMetadata metadata;
        std::vector<uint8_t> data;
    };

    // Both pointers may name the same object. The device database is then the cloud itself, and
    // nothing is copied or kept for later.
    std::shared_ptr<ServicesDatabase> device;
    std::shared_ptr<GameCloud> cloud;
    ServicesCatalogue catalogue;
    Options options;

    // The worker: requests run one at a time in the order made.
    std::thread thread;
    // Guards tasks, stopping and busy, the fields that both threads use.
    std::mutex mutex;
    // wake tells the worker of a new request or of the stop; idle tells waitIdle() that a turn has
    // ended.
    std::condition_variable wake, idle;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    bool busy = false;
    // Worker only (set before it starts): commits kept in the device database wait to be sent.
    bool pending = false;

    // Main thread only.
    std::optional<CloudPlayer> player;
    uint64_t session = 0; // grows at each sign-in and sign-out: answers for an older one are ignored
    bool savedGames = false;
    bool debug = false;
    std::map<uint64_t, OpenGame> opens;
    // Not reset at sign-out, so a token from an earlier session cannot match a game opened in a
    // later one.
    uint64_t nextToken = 1;
    // Callers of authenticate() that wait for the same dialog; finishSignIn() answers them
    // together.
    std::vector<Done> waitingForSignIn;
    bool signingIn = false;
    // Held from the request for a screen until that screen closes or fails to open, so a second
    // one is refused even while the first is still loading its data.
    bool screenBusy = false;
    SentDone sentListener;

    // Compares identity, not type: true when the cloud is something other than this device's own
    // database.
    bool remote() const { return cloud.get() != device.get(); }

    // Commits left from an earlier run are looked up before the thread exists, so the worker can
    // read pending without a lock.
    void start() {
        pending = remote() && !device->pendingCommits().empty();
        thread = std::thread([this] { run(); });
    }

    // Blocks until the worker has run every request already queued. Commits still kept for the
    // cloud stay in the device database, where the next start() finds them.
    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

    void run() {
        for (;;) {
            std::function<void()> task;
            bool retry = false;
            {
                std::unique_lock lock(mutex);
                auto ready = [this] { return stopping || !tasks.empty(); };
                // With commits waiting, the sleep has a limit. wait_for returns the predicate's
                // value, so false means that the time ran out with no request, and this turn only
                // tries the kept commits. A retryMs of 0 or less is raised to 1 ms.
                if (pending)
                    retry = !wake.wait_for(lock, std::chrono::milliseconds(std::max(1, options.retryMs)), ready);
                else
                    wake.wait(lock, ready);
                if (!retry && tasks.empty()) return; // stopping, and every request answered
                if (!retry) {
                    task = std::move(tasks.front());
                    tasks.pop_front();
                }
                // Set under the same lock that took the task out; otherwise waitIdle() could see
                // an empty queue while the task had yet to run.
                busy = true;
            }
            // Sleeps without the lock, so the main thread can go on queuing requests meanwhile. A
            // retry turn has no request to delay.
            if (!retry && options.latencyMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(options.latencyMs));
            // What was kept while the cloud was unreachable goes first, so that a later open or
            // commit meets it there.
            if (pending) sendPending();
            if (task) task();
            {
                std::lock_guard lock(mutex);
                busy = false;
            }
            idle.notify_all();
        }
    }

    // Worker: sends the kept commits, oldest first, stopping at the first the cloud still cannot
    // take. Each one sent or refused leaves the device database.
    void sendPending() {
        for (ServicesDatabase::PendingCommit& p : device->pendingCommits()) {
            SavedGameMetadata meta;
            CloudOutcome o =
                cloud->commitSave(p.player, p.name, p.baseRevision, p.data, p.playedMs, p.description, meta);
            // Leaves pending set and this commit in the database. The worker tries again before
            // its next request, or after retryMs if none comes.
            if (o.status == ServicesStatus::NetworkError) return;
            device->dropPendingCommit(p.player, p.name);
            // The copy follows only a commit that became the next version. One kept from revision
            // 4 and answered with revision 5 replaces the copy; any other number leaves the copy
            // as it is.
            if (o.ok() && meta.revision == p.baseRevision + 1) device->keepCopy(p.player, meta, p.data);
            toMain([o, name = p.name, meta](Core& self) {
                if (o.ok())
                    Log::info(cat("game services: saved game \"", name, "\" kept on this device is now on ",
                                  self.cloud->describe(), " (revision ", meta.revision, ")"));
                else
                    Log::error(cat("game services: saved game \"", name,
                                   "\" kept on this device was refused: ", o.error,
                                   "; the progress stays on this device for the next save"));
                // The listener is read when the message arrives on the main thread, so one set
                // after the sending but before that moment is still called. A refusal passes its
                // status with empty metadata.
                if (self.sentListener) self.sentListener(name, o.status, o.ok() ? meta : SavedGameMetadata{});
            });
        }
        // Reached only when each kept commit was sent or refused, so the worker can go back to
        // waiting without a time limit.
        pending = false;
    }

    // Waits for the worker, not for the callbacks: the answers may still be in the main thread's
    // queue. Commits kept for an unreachable cloud do not hold it up either, except during an
    // attempt to send them.
    void waitIdle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return tasks.empty() && !busy; });
    }

    // Work for the worker; it may touch only the cloud, the device database and its captures.
    void work(std::function<void()> task) {
        {
            std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
        }
        wake.notify_one();
    }

    // Back to the main thread, unless the back end is gone by then.
    template <class F> void toMain(F f) {
        // If the back end is gone, the answer is dropped along with the caller's callback inside
        // it. While f runs, self keeps Core alive, even if the callback destroys the back end.
        MainThreadQueue::post([weak = weak_from_this(), f = std::move(f)]() mutable {
            if (auto self = weak.lock()) f(*self);
        });
    }

    void debugLine(const std::string& line) const {
        if (debug) Log::info("game services: " + line);
    }

    // ---- sign-in ------------------------------------------------------------------------

    void finishSignIn(bool ok) {
        // The flag is cleared and the list swapped out before any callback runs. A callback may
        // then call authenticate() again and start a new sign-in without changing the list being
        // walked.
        signingIn = false;
        std::vector<Done> waiting;
        waiting.swap(waitingForSignIn);
        for (Done& d : waiting)
            if (d) d(ok);
    }

    // Player, session and opens are all updated before the waiting callbacks run, so a callback
    // can open a saved game at once under the new session. Tokens of the former player stop
    // working here.
    void signedIn(const CloudPlayer& p) {
        player = p;
        ++session;
        opens.clear();
        Log::info(cat("game services: signed in as \"", p.name, "\" on ", cloud->describe()));
        finishSignIn(true);
    }

    void showSignInDialog(std::vector<CloudPlayer> players) {
        if (!ServicesScreens::available()) {
            Log::error("game services: sign-in needs the interface to show its dialog; not signed in");
            return finishSignIn(false);
        }
        // The choice is an index into the list as shown, so that same list goes on to
        // chooseAccount(). A list fetched again could have another order.
        ServicesScreens::showSignIn(players, [weak = weak_from_this(), players](int choice) {
            auto self = weak.lock();
            if (!self) return;
            if (choice == ServicesScreens::canceled) {
                Log::info("game services: sign-in canceled");
                return self->finishSignIn(false);
            }
            self->chooseAccount(players, choice);
        });
    }

    // A choice of 0 or more picks that player; a negative one, with cancel already handled by the
    // caller, makes a new player.
    void chooseAccount(std::vector<CloudPlayer> players, int choice) {
        work([this, players = std::move(players), choice] {
            CloudPlayer p;
            CloudOutcome o;
            if (choice >= 0) {
                // The dialog may be old: the player must still be there.
                o = cloud->findPlayer(players[size_t(choice)].id, p);
            } else {
                // Names come from the cloud's present list and from the dialog's list, so a failed
                // listing still avoids the names the user saw.
                std::set<std::string> taken;
                std::vector<CloudPlayer> now;
                if (cloud->listPlayers(now).ok())
                    for (const CloudPlayer& q : now)
                        taken.insert(q.name);
                for (const CloudPlayer& q : players)
                    taken.insert(q.name);
                // Starts one above the count of distinct names and goes up past those in use. If
                // the taken names are the default with 1 and with 3, n starts at 3, finds it taken
                // and settles on 4.
                size_t n = taken.size() + 1;
                while (taken.count(cat(defaultPlayerName, " ", n)))
                    ++n;
                o = cloud->addPlayer(cat(defaultPlayerName, " ", n), p);
            }
            // Only a successful choice is remembered for the next start.
            if (o.ok()) device->rememberPlayer(p);
            toMain([o, p](Core& self) {
                if (!o.ok()) {
                    Log::error(cat("game services: sign-in failed: ", o.error));
                    return self.finishSignIn(false);
                }
                self.signedIn(p);
            });
        });
    }

    // A remembered player is checked once: gone from the cloud (or renamed), this device signs out.
    void verifyRemembered(CloudPlayer remembered, uint64_t atSession) {
        work([this, remembered, atSession] {
            CloudPlayer found;
            CloudOutcome o = cloud->findPlayer(remembered.id, found);
            // A network failure is not "gone": the player stays signed in on this device. The name
            // is compared only when the lookup worked, since otherwise found holds no answer.
            bool gone = o.status == ServicesStatus::NotSignedIn || (o.ok() && found.name != remembered.name);
            if (gone) device->forgetPlayer();
            toMain([o, gone, remembered, atSession](Core& self) {
                // A sign-in or sign-out since the check began makes its answer stale. For example,
                // the check starts in session 1, signOut() makes it 2, and the answer is ignored.
                if (self.session != atSession) return;
                if (gone) {
                    Log::info(cat("game services: the player \"", remembered.name, "\" is not on ",
                                  self.cloud->describe(), "; signed out"));
                    self.player.reset();
                    ++self.session;
                } else if (!o.ok()) {
                    Log::info(cat("game services: cannot check the signed-in player yet: ", o.error));
                }
            });
        });
    }

    // ---- saved-game selection ------------------------------------------------------------

    struct Selection {
        // Passed on unchanged through each relisting, so the screen after a delete has the same
        // title, limit and choices.
        std::string title;
        size_t limit = 5;
        bool allowCreate = false, allowDelete = false;
    };

    // Lists the player's saved games and shows them; deleting one lists them again.
    void showSelection(Selection how, SelectDone done) {
        CloudPlayer p = *player;
        work([this, p, how, done = std::move(done)]() mutable {
            std::vector<SavedGameMetadata> saves;
            CloudOutcome o = cloud->listSaves(p.id, saves);
            if (saves.size() > how.limit) saves.resize(how.limit);
            toMain([o, p, how, saves = std::move(saves), done = std::move(done)](Core& self) mutable {
                // The player may have signed out, or the interface gone, while the worker was
                // listing. Both end as Canceled; a failed listing reports its own status.
                if (!o.ok() || !ServicesScreens::available() || !self.player) {
                    self.screenBusy = false;
                    if (!o.ok()) Log::error(cat("game services: the saved games cannot be shown: ", o.error));
                    if (done) done(o.ok() ? ServicesStatus::Canceled : o.status, {});
                    return;
                }
                ServicesScreens::showSavedGames(how.title, p.name, saves, how.allowCreate, how.allowDelete,
                                                [weak = self.weak_from_this(), saves, how,
                                                 done](ServicesScreens::SaveAction a, int index) {
                                                    auto s = weak.lock();
                                                    if (!s) return;
                                                    // Returns before screenBusy is released: the delete
                                                    // and the new list belong to the same selection, and
                                                    // no other screen may come between them. The
                                                    // callback waits for the final choice.
                                                    if (a == ServicesScreens::SaveAction::Delete)
                                                        return s->deleteAndRelist(saves[size_t(index)].name,
                                                                                  how, done);
                                                    s->screenBusy = false;
                                                    if (!done) return;
                                                    // Select and Create both report Success. Create
                                                    // passes empty metadata, which is how the caller can
                                                    // tell a new game from a chosen one.
                                                    if (a == ServicesScreens::SaveAction::Select)
                                                        done(ServicesStatus::Success, saves[size_t(index)]);
                                                    else if (a == ServicesScreens::SaveAction::Create)
                                                        done(ServicesStatus::Success, {});
                                                    else
                                                        done(ServicesStatus::Canceled, {});
                                                });
            });
        });
    }

    void deleteAndRelist(const std::string& name, Selection how, SelectDone done) {
        if (!player) {
            screenBusy = false;
            if (done) done(ServicesStatus::NotSignedIn, {});
            return;
        }
        int64_t playerId = player->id;
        work([this, playerId, name, how, done = std::move(done)]() mutable {
            CloudOutcome o = cloud->deleteSave(playerId, name);
            toMain([o, name, how, done = std::move(done)](Core& self) mutable {
                // A failed delete is only logged. The list is fetched and shown again either way,
                // so the user sees what the cloud still holds.
                if (!o.ok())
                    Log::error(cat("game services: delete saved game \"", name, "\": ", o.error));
                else
                    Log::info(cat("game services: saved game \"", name, "\" deleted"));
                if (!self.player) {
                    self.screenBusy = false;
                    if (done) done(ServicesStatus::NotSignedIn, {});
                    return;
                }
                self.showSelection(how, std::move(done));
            });
        });
    }

    // ---- requests -----------------------------------------------------------------------

    bool requireSignIn(const char* what) {
        // Only tells the caller to refuse; answering the callback is left to the caller, as the
        // kind of callback differs between requests.
        if (player) return true;
        debugLine(cat(what, ": not signed in"));
        return false;
    }
};

DeviceGameServices::DeviceGameServices(std::shared_ptr<ServicesDatabase> device,
                                       std::shared_ptr<GameCloud> cloud, ServicesCatalogue catalogue,
                                       Options options)
    : core_(std::make_shared<Core>()) {
    Core& c = *core_;
    c.device = std::move(device);
    c.cloud = std::move(cloud);
    c.catalogue = std::move(catalogue);
    c.options = options;
    // Must follow the assignments above, because the worker reads these fields without a lock. The
    // check of the remembered player below is queued like any other request.
    c.start();
    if (std::optional<CloudPlayer> remembered = c.device->rememberedPlayer()) {
        // The remembered player counts as signed in at once, so a start without a network still
        // has a player. The check may undo this later.
        c.player = *remembered;
        c.session = 1;
        c.verifyRemembered(*remembered, c.session);
    }
}

DeviceGameServices::~DeviceGameServices() {
    // The screens close first, then the worker finishes its queue. The join must come before core_
    // is released, since queued tasks refer to it directly.
    ServicesScreens::closeAll();
    core_->stop();
}

void DeviceGameServices::authenticate(Done done) {
    Core& c = *core_;
    if (c.player) {
        c.debugLine(cat("authenticate: already signed in as \"", c.player->name, "\""));
        return later(std::move(done), true);
    }
    // Added even when empty; finishSignIn() skips such entries.
    c.waitingForSignIn.push_back(std::move(done));
    if (c.signingIn) return; // one dialog answers every caller
    c.signingIn = true;
    c.work([&c] {
        std::vector<CloudPlayer> players;
        CloudOutcome o = c.cloud->listPlayers(players);
        c.toMain([o, players = std::move(players)](Core& self) mutable {
            if (!o.ok()) {
                Log::error(cat("game services: sign-in failed: ", o.error));
                return self.finishSignIn(false);
            }
            self.showSignInDialog(std::move(players));
        });
    });
}

bool DeviceGameServices::isSignedIn() const {
    return core_->player.has_value();
}

std::string DeviceGameServices::playerName() const {
    return core_->player ? core_->player->name : std::string();
}

void DeviceGameServices::signOut() {
    Core& c = *core_;
    if (c.player) Log::info(cat("game services: \"", c.player->name, "\" signed out"));
    c.player.reset();
    ++c.session;
    c.opens.clear();
    // Queued behind requests already made. Those carry the player's id by value, so reports and
    // commits from before the sign-out still reach the cloud for that player.
    c.work([&c] { c.device->forgetPlayer(); });
}

void DeviceGameServices::reportAchievement(const std::string& id, double progress, Done done) {
    Core& c = *core_;
    if (!c.requireSignIn("achievement report lost")) return later(std::move(done), false);
    // NaN is refused here, as it compares false with every number and would pass through range
    // checks written as comparisons.
    if (std::isnan(progress)) return later(std::move(done), false);
    int64_t playerId = c.player->id;
    c.debugLine(cat("report achievement ", id, " ", progress, "%"));
    // A report that fails is not queued for later, unlike a saved-game commit: the callback gets
    // false and the caller must report again.
    c.work([&c, playerId, id, progress, done = std::move(done)]() mutable {
        CloudOutcome o = c.cloud->reportAchievement(playerId, id, progress);
        c.toMain([o, id, done = std::move(done)](Core& self) {
            if (!o.ok())
                Log::error(cat("game services: achievement ", id, ": ", o.error));
            else
                self.debugLine(cat("achievement ", id, " recorded"));
            if (done) done(o.ok());
        });
    });
}

void DeviceGameServices::reportScore(const std::string& leaderboardId, int64_t score, Done done) {
    Core& c = *core_;
    if (!c.requireSignIn("score report lost")) return later(std::move(done), false);
    int64_t playerId = c.player->id;
    c.debugLine(cat("report score ", score, " to ", leaderboardId));
    c.work([&c, playerId, leaderboardId, score, done = std::move(done)]() mutable {
        CloudOutcome o = c.cloud->reportScore(playerId, leaderboardId, score);
        c.toMain([o, leaderboardId, done = std::move(done)](Core& self) {
            if (!o.ok())
                Log::error(cat("game services: leaderboard ", leaderboardId, ": ", o.error));
            else
                self.debugLine(cat("score for ", leaderboardId, " recorded"));
            if (done) done(o.ok());
        });
    });
}

void DeviceGameServices::showLeaderboards(Done done) {
    Core& c = *core_;
    if (!c.player) {
        Log::info("game services: sign in to see the leaderboards");
        return later(std::move(done), false);
    }
    if (!ServicesScreens::available() || c.screenBusy) {
        Log::info("game services: the leaderboard screen cannot be shown now");
        return later(std::move(done), false);
    }
    // Set before the worker starts, not when the screen appears, so a second call during loading
    // is refused.
    c.screenBusy = true;
    CloudPlayer p = *c.player;
    std::vector<std::string> ids;
    for (const ServicesCatalogue::Entry& e : c.catalogue.leaderboards)
        ids.push_back(e.id);
    c.work([&c, p, ids, done = std::move(done)]() mutable {
        std::vector<BoardStanding> standings;
        CloudOutcome o = c.cloud->standings(p.id, ids, standings);
        c.toMain([o, p, standings = std::move(standings), done = std::move(done)](Core& self) mutable {
            if (!o.ok() || !ServicesScreens::available()) {
                self.screenBusy = false;
                Log::error(cat("game services: the leaderboards cannot be shown: ",
                               o.ok() ? "no interface" : o.error));
                if (done) done(false);
                return;
            }
            std::vector<ServicesScreens::BoardRow> rows;
            // Standings are matched to boards by position, as the ids were sent in catalogue
            // order. The loop stops at the shorter list: with 3 boards and 2 standings, 2 rows are
            // shown.
            for (size_t i = 0; i < standings.size() && i < self.catalogue.leaderboards.size(); ++i)
                rows.push_back({self.catalogue.leaderboards[i].title, standings[i]});
            ServicesScreens::showLeaderboards(p.name, rows, [weak = self.weak_from_this(), done]() {
                if (auto s = weak.lock()) s->screenBusy = false;
                // Outside the check above, so the caller is answered when the screen closes even
                // if the back end no longer exists.
                if (done) done(true);
            });
        });
    });
}

void DeviceGameServices::showAchievements(Done done) {
    Core& c = *core_;
    if (!c.player) {
        Log::info("game services: sign in to see the achievements");
        return later(std::move(done), false);
    }
    if (!ServicesScreens::available() || c.screenBusy) {
        Log::info("game services: the achievement screen cannot be shown now");
        return later(std::move(done), false);
    }
    c.screenBusy = true;
    CloudPlayer p = *c.player;
    c.work([&c, p, done = std::move(done)]() mutable {
        std::vector<AchievementState> states;
        CloudOutcome o = c.cloud->achievements(p.id, states);
        c.toMain([o, p, states = std::move(states), done = std::move(done)](Core& self) mutable {
            if (!o.ok() || !ServicesScreens::available()) {
                self.screenBusy = false;
                Log::error(cat("game services: the achievements cannot be shown: ",
                               o.ok() ? "no interface" : o.error));
                if (done) done(false);
                return;
            }
            std::map<std::string, double> progress;
            for (const AchievementState& s : states)
                progress[s.id] = s.progress;
            std::vector<ServicesScreens::AchievementRow> rows;
            // The catalogue decides the rows and their order. An achievement with no recorded
            // state shows 0, and a state whose id is not in the catalogue is not shown.
            for (const ServicesCatalogue::Entry& e : self.catalogue.achievements) {
                auto it = progress.find(e.id);
                rows.push_back({e.title, e.description, it == progress.end() ? 0.0 : it->second});
            }
            ServicesScreens::showAchievements(p.name, rows, [weak = self.weak_from_this(), done]() {
                if (auto s = weak.lock()) s->screenBusy = false;
                if (done) done(true);
            });
        });
    });
}

void DeviceGameServices::enableSavedGames() {
    core_->savedGames = true;
}

void DeviceGameServices::setDebugLogging(bool on) {
    core_->debug = on;
}

void DeviceGameServices::openSavedGame(const std::string& name, DataSource source, ConflictPolicy policy,
                                       OpenDone done) {
    Core& c = *core_;
    // Moves the callback out of the parameter, so it can be used once; each use below returns at
    // once.
    auto refuse = [&done](ServicesStatus s) {
        MainThreadQueue::post([done = std::move(done), s] {
            if (done) done(s, {});
        });
    };
    if (!c.savedGames) {
        Log::error(cat("game services: open saved game \"", name, "\": saved games are not enabled"));
        return refuse(ServicesStatus::NotEnabled);
    }
    if (!c.requireSignIn("open saved game")) return refuse(ServicesStatus::NotSignedIn);
    if (!CloudLimits::isSaveName(name)) {
        Log::error(cat("game services: \"", name,
                       "\" is not a saved game's name (1 to 100 of A-Z a-z 0-9 - . _ ~)"));
        return refuse(ServicesStatus::BadInput);
    }
    int64_t playerId = c.player->id;
    // Compared when the answer arrives. An open that succeeded for an earlier session is reported
    // as NotSignedIn, so its data never reaches the next player.
    uint64_t session = c.session;
    c.debugLine(cat("open saved game \"", name, "\""));
    c.work([&c, playerId, session, name, source, policy, done = std::move(done)]() mutable {
        SavedGameMetadata meta;
        std::vector<uint8_t> data;
        CloudOutcome o = c.cloud->openSave(playerId, name, policy, meta, data);
        // A server's versions are copied to this device, so that an open still works offline.
        bool remote = c.cloud.get() != c.device.get();
        bool fromCopy = false;
        if (remote && o.ok() && meta.revision > 0) c.device->keepCopy(playerId, meta, data);
        // The cloud is asked first even when the cache is allowed. Only a network failure falls
        // back to the copy; any other refusal stands.
        if (remote && o.status == ServicesStatus::NetworkError && source == DataSource::ReadCacheOrNetwork) {
            SavedGameMetadata copyMeta;
            std::vector<uint8_t> copy;
            if (c.device->openSave(playerId, name, policy, copyMeta, copy).ok() && copyMeta.revision > 0) {
                // The failed outcome is replaced so that the main-thread step treats the copy as a
                // normal open.
                o = {};
                meta = std::move(copyMeta);
                data = std::move(copy);
                fromCopy = true;
            }
        }
        c.toMain([o, name, session, meta, fromCopy, data = std::move(data),
                  done = std::move(done)](Core& self) mutable {
            if (!o.ok()) Log::error(cat("game services: open saved game \"", name, "\": ", o.error));
            if (!o.ok() || self.session != session) {
                if (done) done(o.ok() ? ServicesStatus::NotSignedIn : o.status, {});
                return;
            }
            if (fromCopy)
                Log::info(cat("game services: ", self.cloud->describe(), " cannot be reached; saved game \"",
                              name, "\" opened from this device's copy (revision ", meta.revision, ")"));
            SavedGame game;
            game.metadata = meta;
            game.token = self.nextToken++;
            // The bytes stay in memory until the game is committed, signOut() is called or another
            // sign-in completes.
            self.opens[game.token] = {meta.name, meta, std::move(data)};
            self.debugLine(cat("saved game \"", meta.name, "\" open at revision ", meta.revision, ", played ",
                               meta.playedTimeMs / 1000, " s"));
            if (done) done(ServicesStatus::Success, game);
        });
    });
}

void DeviceGameServices::readSavedGame(const SavedGame& game, ReadDone done) {
    Core& c = *core_;
    auto it = c.opens.find(game.token);
    ServicesStatus status = it == c.opens.end() ? ServicesStatus::BadInput : ServicesStatus::Success;
    if (status != ServicesStatus::Success)
        Log::error(cat("game services: read saved game \"", game.metadata.name, "\": it is not open"));
    // Copied, not moved, so the same open can be read again and still be committed.
    std::vector<uint8_t> data = status == ServicesStatus::Success ? it->second.data : std::vector<uint8_t>{};
    MainThreadQueue::post([done = std::move(done), status, data = std::move(data)]() mutable {
        if (done) done(status, std::move(data));
    });
}

void DeviceGameServices::commitSavedGame(const SavedGame& game, std::vector<uint8_t> data,
                                         const SavedGameUpdate& update, CommitDone done) {
    Core& c = *core_;
    auto it = c.opens.find(game.token);
    if (it == c.opens.end() || !c.player) {
        Log::error(cat("game services: commit saved game \"", game.metadata.name, "\": it is not open"));
        MainThreadQueue::post([done = std::move(done)] {
            if (done) done(ServicesStatus::BadInput, {});
        });
        return;
    }
    Core::OpenGame open = std::move(it->second);
    c.opens.erase(it); // one commit per open
    // A field the update leaves out keeps its value from the open.
    int64_t played = update.playedTimeMs.value_or(open.metadata.playedTimeMs);
    std::string description = update.description.value_or(open.metadata.description);
    int64_t playerId = c.player->id;
    c.debugLine(
        cat("commit saved game \"", open.name, "\": ", data.size(), " bytes, played ", played / 1000, " s"));
    c.work([&c, playerId, open = std::move(open), data = std::move(data), played, description,
            done = std::move(done)]() mutable {
        SavedGameMetadata meta;
        CloudOutcome o =
            c.cloud->commitSave(playerId, open.name, open.metadata.revision, data, played, description, meta);
        ServicesStatus status = o.status;
        // Only a network failure is kept; a refusal by the cloud goes to the caller. If
        // queueCommit() fails, the status stays NetworkError and the caller knows that nothing was
        // kept.
        if (c.remote() && o.status == ServicesStatus::NetworkError &&
            c.device->queueCommit({playerId, open.name, open.metadata.revision, data, played, description})) {
            // Kept to send later; meanwhile an open that cannot reach the server finds it here.
            c.pending = true;
            status = ServicesStatus::Queued;
            // The metadata is built here, as the cloud gave none. It keeps the base revision: a
            // commit queued from revision 4 still says 4, so a later offline open and commit also
            // build on 4, the last version the cloud gave.
            meta = {open.name, description, played,
                    std::chrono::duration_cast<std::chrono::milliseconds>(Device::utcNow().time_since_epoch())
                        .count(),
                    open.metadata.revision};
            if (meta.revision > 0) c.device->keepCopy(playerId, meta, data);
        }
        // The device's copy follows a commit that became the current version (not one set aside).
        if (o.ok() && c.remote() && meta.revision == open.metadata.revision + 1)
            c.device->keepCopy(playerId, meta, data);
        c.toMain([o, status, name = open.name, meta, done = std::move(done)](Core& self) {
            if (status == ServicesStatus::Queued)
                Log::info(cat("game services: commit saved game \"", name, "\": ", o.error,
                              "; kept on this device and sent when the server answers"));
            else if (!o.ok())
                Log::error(cat("game services: commit saved game \"", name, "\": ", o.error));
            else
                self.debugLine(cat("saved game \"", name, "\" committed"));
            // Queued is a status of its own, so the caller can tell a kept commit from a sent one,
            // yet both come with metadata. The final result of a kept one goes to the listener.
            if (done) done(status, o.ok() || status == ServicesStatus::Queued ? meta : SavedGameMetadata{});
        });
    });
}

void DeviceGameServices::showSavedGameSelection(const std::string& title, int maxShown, bool allowCreate,
                                                bool allowDelete, SelectDone done) {
    Core& c = *core_;
    auto refuse = [&done](ServicesStatus s) {
        MainThreadQueue::post([done = std::move(done), s] {
            if (done) done(s, {});
        });
    };
    if (!c.savedGames) return refuse(ServicesStatus::NotEnabled);
    if (!c.player) {
        Log::info("game services: sign in to see the saved games");
        return refuse(ServicesStatus::NotSignedIn);
    }
    if (!ServicesScreens::available() || c.screenBusy) {
        Log::info("game services: the saved-game screen cannot be shown now");
        return refuse(ServicesStatus::Canceled);
    }
    c.screenBusy = true;
    // At least one game is listed: a maxShown of 0 or -3 becomes 1. Without that floor, a negative
    // number turned into size_t would be a huge limit and cut nothing.
    c.showSelection({title, size_t(std::max(1, maxShown)), allowCreate, allowDelete}, std::move(done));
}

// Called on the main thread for each kept commit that is sent or refused, but not for attempts
// that fail on the network. A new listener replaces the old one.
void DeviceGameServices::setQueuedCommitListener(SentDone listener) {
    core_->sentListener = std::move(listener);
}

void DeviceGameServices::waitIdle() {
    core_->waitIdle();
}

std::string DeviceGameServices::cloudName() const {
    return core_->cloud->describe();
}
