/*
 * Serves a GameCloud over HTTP with JSON bodies and also runs it as a console program. A request
 * first passes the marker and host checks set up in start, then reaches a route in Impl, which
 * checks the body, calls the cloud and turns the CloudOutcome into a reply. Handlers run on
 * httplib's worker threads and share the one cloud pointer, so the cloud has to cope with
 * overlapping calls. start must set the port, cloud and routes before its thread begins to listen,
 * and stop joins that thread before the Impl is replaced. runServicesServer wraps this around a
 * ServicesDatabase and waits for a signal.
 */
#include "platform/services/server/ServicesServer.h"

#include "platform/core/Log.h"
#include "platform/net/Json.h"
#include "platform/services/GameCloud.h"
#include "platform/services/local/ServicesDatabase.h"
#include "platform/services/ServicesWire.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <httplib.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

using nlohmann::json;

namespace {

// One path segment of 1 to 100 characters. The class has no slash, so a name can't run on into
// "/open" or "/commit", and the parentheses make it a capture group for the handlers.
constexpr const char* saveNamePattern = "([A-Za-z0-9._~-]{1,100})";
// At most 18 digits, so the largest id is 999999999999999999, which fits in int64_t. A longer or
// negative id matches no route and never reaches playerOf.
constexpr const char* playerPattern = "/v1/players/([0-9]{1,18})";

// A signal handler may portably do little more than store to a volatile sig_atomic_t, so
// onServerSignal only sets this flag and the loop in runServicesServer does the actual stopping.
volatile std::sig_atomic_t serverStop = 0;
extern "C" void onServerSignal(int) {
    serverStop = 1;
}

// Listing, opening and committing saves all answer with this object, so a field added or renamed
// here changes all three replies.
json metadataJson(const SavedGameMetadata& m) {
    return {{"name", m.name},
            {"description", m.description},
            {"playedTimeMs", m.playedTimeMs},
            {"modifiedUnixMs", m.modifiedUnixMs},
            {"revision", m.revision}};
}

// Several statuses share one HTTP code: NotSignedIn and NotFound both give 404. The exact status
// travels in the body's "status" field, written by refuse.
int httpStatus(ServicesStatus s) {
    switch (s) {
    case ServicesStatus::Success:
        return 200;
    case ServicesStatus::BadInput:
        return 400;
    case ServicesStatus::NotSignedIn:
    case ServicesStatus::NotFound:
        return 404;
    case ServicesStatus::Conflict:
        return 409;
    default:
        return 500;
    }
}

void reply(httplib::Response& res, const json& body) {
    res.status = 200;
    // The copy lets "status" be added to a const body. The body must be a JSON object, and a
    // "status" member of its own would be overwritten.
    json b = body;
    b["status"] = ServicesWire::statusCode(ServicesStatus::Success);
    res.set_content(b.dump(), "application/json");
}

void refuse(httplib::Response& res, ServicesStatus status, const std::string& why) {
    res.status = httpStatus(status);
    res.set_content(json{{"status", ServicesWire::statusCode(status)}, {"error", why}}.dump(),
                    "application/json");
}

// Callers build the body before the outcome is looked at, so on failure it is made from whatever
// the output variables hold and then dropped; only the status and error are sent.
void answer(httplib::Response& res, const CloudOutcome& o, const json& body = json::object()) {
    if (o.ok())
        reply(res, body);
    else
        refuse(res, o.status, o.error);
}

// The request body as a JSON object, or a refusal already written.
bool body(const httplib::Request& req, httplib::Response& res, json& out) {
    // The raw text is scanned before parsing, so a body nested too deeply is never built into a
    // json tree. npos means that no such place was found.
    if (jsonTooDeepAt(req.body) != std::string_view::npos) {
        refuse(res, ServicesStatus::BadInput, cat("the body's arrays and objects nest deeper than ", maxJsonDepth, " levels"));
        return false;
    }
    // With exceptions turned off, malformed text yields a discarded value instead of a throw, so
    // bad input gets a 400 here and not the exception handler's 500.
    out = json::parse(req.body, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        refuse(res, ServicesStatus::BadInput, "the body must be a JSON object");
        return false;
    }
    return true;
}

// Copies one required member into out, or writes the refusal and leaves out untouched. A double
// accepts 1 as well as 0.5, while an integer type refuses 1.0 because JSON stores it as a float.
// For a T outside the three branches fits stays false, so a new type needs its own branch. Callers
// chain calls with ||, so the first failure ends the chain and only one refusal is written.
template <class T> bool member(const json& o, const char* key, T& out, httplib::Response& res) {
    auto it = o.find(key);
    bool fits = false;
    if (it != o.end()) {
        if constexpr (std::is_same_v<T, std::string>)
            fits = it->is_string();
        else if constexpr (std::is_same_v<T, double>)
            fits = it->is_number();
        else if constexpr (std::is_integral_v<T>)
            fits = it->is_number_integer();
    }
    if (!fits) {
        refuse(res, ServicesStatus::BadInput, cat("\"", key, "\" is missing or of the wrong type"));
        return false;
    }
    out = it->get<T>();
    return true;
}

// Only for routes built on playerPattern: group 1 is then 1 to 18 digits, so stoll can neither
// fail nor overflow.
int64_t playerOf(const httplib::Request& req) {
    return std::stoll(req.matches[1].str());
}

bool allowedHost(const std::string& host, int port) {
    return host == cat("127.0.0.1:", port) || host == cat("localhost:", port);
}

} // namespace

// The route lambdas keep this object's address, so it must stay in place while the thread runs and
// may be destroyed only after the join in stop.
struct ServicesServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    GameCloud* cloud = nullptr;

    void routes() {
        using Req = const httplib::Request&;
        using Res = httplib::Response&;
        const std::string player = playerPattern;
        // Joining the two patterns fixes the group numbers: matches[1] is the player id and
        // matches[2] the save name. Another group in either pattern would shift them.
        const std::string save = player + "/saves/" + saveNamePattern;

        server.Get("/v1/players", [this](Req, Res res) {
            std::vector<CloudPlayer> players;
            CloudOutcome o = cloud->listPlayers(players);
            // Starting from an explicit array makes an empty list go out as [] and not as null;
            // the other list routes do the same.
            json list = json::array();
            for (const CloudPlayer& p : players)
                list.push_back({{"id", p.id}, {"name", p.name}});
            answer(res, o, {{"players", list}});
        });
        server.Post("/v1/players", [this](Req req, Res res) {
            json b;
            std::string name;
            if (!body(req, res, b) || !member(b, "name", name, res)) return;
            CloudPlayer p;
            CloudOutcome o = cloud->addPlayer(name, p);
            answer(res, o, {{"id", p.id}, {"name", p.name}});
        });
        server.Get(player, [this](Req req, Res res) {
            CloudPlayer p;
            CloudOutcome o = cloud->findPlayer(playerOf(req), p);
            answer(res, o, {{"id", p.id}, {"name", p.name}});
        });
        server.Post(player + "/achievements", [this](Req req, Res res) {
            json b;
            std::string id;
            double progress = 0;
            if (!body(req, res, b) || !member(b, "id", id, res) || !member(b, "progress", progress, res))
                return;
            answer(res, cloud->reportAchievement(playerOf(req), id, progress));
        });
        server.Get(player + "/achievements", [this](Req req, Res res) {
            std::vector<AchievementState> list;
            CloudOutcome o = cloud->achievements(playerOf(req), list);
            json items = json::array();
            for (const AchievementState& a : list)
                items.push_back(
                    {{"id", a.id}, {"progress", a.progress}, {"unlockedUnixMs", a.unlockedUnixMs}});
            answer(res, o, {{"achievements", items}});
        });
        server.Post(player + "/scores", [this](Req req, Res res) {
            json b;
            std::string board;
            int64_t score = 0;
            if (!body(req, res, b) || !member(b, "board", board, res) || !member(b, "score", score, res))
                return;
            answer(res, cloud->reportScore(playerOf(req), board, score));
        });
        server.Post(player + "/standings", [this](Req req, Res res) {
            json b;
            if (!body(req, res, b)) return;
            auto boards = b.find("boards");
            // The end() test must come first, since the later ones dereference the iterator. An
            // empty list is accepted and goes to the cloud as no ids.
            if (boards == b.end() || !boards->is_array() || boards->size() > 100)
                return refuse(res, ServicesStatus::BadInput, "\"boards\" must be a list of at most 100 ids");
            std::vector<std::string> ids;
            for (const json& id : *boards) {
                if (!id.is_string())
                    return refuse(res, ServicesStatus::BadInput, "\"boards\" holds ids, as strings");
                ids.push_back(id.get<std::string>());
            }
            std::vector<BoardStanding> list;
            CloudOutcome o = cloud->standings(playerOf(req), ids, list);
            json items = json::array();
            for (const BoardStanding& s : list)
                items.push_back({{"board", s.board},
                                 {"hasScore", s.hasScore},
                                 {"best", s.best},
                                 {"rank", s.rank},
                                 {"players", s.players}});
            answer(res, o, {{"standings", items}});
        });
        server.Get(player + "/saves", [this](Req req, Res res) {
            std::vector<SavedGameMetadata> list;
            CloudOutcome o = cloud->listSaves(playerOf(req), list);
            json items = json::array();
            for (const SavedGameMetadata& m : list)
                items.push_back(metadataJson(m));
            answer(res, o, {{"saves", items}});
        });
        server.Post(save + "/open", [this](Req req, Res res) {
            json b;
            std::string policy;
            if (!body(req, res, b) || !member(b, "policy", policy, res)) return;
            if (policy != "longestPlaytime" && policy != "mostRecentlySaved")
                return refuse(res, ServicesStatus::BadInput,
                              "\"policy\" is longestPlaytime or mostRecentlySaved");
            SavedGameMetadata meta;
            std::vector<uint8_t> data;
            // The policy was checked above to be one of two names, so whatever is not
            // longestPlaytime here must be mostRecentlySaved.
            CloudOutcome o = cloud->openSave(playerOf(req), req.matches[2].str(),
                                             policy == "longestPlaytime" ? ConflictPolicy::LongestPlaytime
                                                                         : ConflictPolicy::MostRecentlySaved,
                                             meta, data);
            answer(res, o, {{"metadata", metadataJson(meta)}, {"data", ServicesWire::base64Encode(data)}});
        });
        server.Post(save + "/commit", [this](Req req, Res res) {
            json b;
            int64_t base = 0, played = 0;
            std::string description, encoded;
            if (!body(req, res, b) || !member(b, "baseRevision", base, res) ||
                !member(b, "playedTimeMs", played, res) || !member(b, "description", description, res) ||
                !member(b, "data", encoded, res))
                return;
            std::vector<uint8_t> data;
            // Base64 turns 3 bytes into 4 characters, so a 3 MiB save arrives as 4 MiB of text.
            // The payload limit set in start has to leave room for that and the JSON around it.
            if (!ServicesWire::base64Decode(encoded, data, CloudLimits::maxSaveBytes))
                return refuse(res, ServicesStatus::BadInput, "\"data\" must be base64 of at most 3 MiB");
            SavedGameMetadata meta;
            CloudOutcome o =
                cloud->commitSave(playerOf(req), req.matches[2].str(), base, data, played, description, meta);
            answer(res, o, {{"metadata", metadataJson(meta)}});
        });
        server.Delete(save, [this](Req req, Res res) {
            answer(res, cloud->deleteSave(playerOf(req), req.matches[2].str()));
        });
    }
};

ServicesServer::ServicesServer() : impl_(std::make_unique<Impl>()) {}

ServicesServer::~ServicesServer() {
    stop();
}

bool ServicesServer::start(GameCloud& cloud, int port, std::string& error) {
    stop();
    // Taken after stop(), which may replace impl_; a reference taken earlier could dangle.
    Impl& s = *impl_;
    s.cloud = &cloud;
    s.server.set_tcp_nodelay(true); // keep-alive answers otherwise wait ~27 ms each for Nagle
    s.server.set_payload_max_length(ServicesWire::maxBodyBytes);
    s.server.set_read_timeout(5, 0);
    // An idle game keeps its connection open; a short keep-alive lets the server stop within a second.
    s.server.set_keep_alive_timeout(1);
    // Runs before any route. A browser page on another origin must send a preflight OPTIONS before
    // it may add a custom header, and that preflight lacks the marker, so it is refused here too.
    s.server.set_pre_routing_handler([&s](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value(ServicesWire::markerHeader) != ServicesWire::markerValue) {
            refuse(res, ServicesStatus::BadInput, "not a game-services request");
            // refuse has just set 400 for BadInput. Only the HTTP code is changed to 403; the body
            // keeps the BadInput status.
            res.status = 403;
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!allowedHost(req.get_header_value("Host"), s.port)) {
            refuse(res, ServicesStatus::BadInput, "this server answers requests for 127.0.0.1 only");
            res.status = 403;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // httplib calls this handler for refusals written by the routes as well. Their body is
        // already filled, so returning here keeps its status and message.
        if (!res.body.empty()) return;
        // Only the body: httplib has already chosen the status of an unknown request.
        res.set_content(json{{"status", ServicesWire::statusCode(ServicesStatus::BadInput)},
                             {"error", cat("no such request (HTTP ", res.status, ")")}}
                            .dump(),
                        "application/json");
    });
    s.server.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown";
            try {
                // Rethrowing is the way to get at the exception behind the pointer. Its text goes
                // to the log only; the client receives a fixed message.
                if (ep) std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            Log::error(cat("services server: ", req.method, " ", req.path, " failed: ", what));
            refuse(res, ServicesStatus::Internal, "the request failed inside the server");
        });
    // Registered before the thread starts, because the running server reads its route list without
    // a lock.
    s.routes();
    if (port == 0) {
        s.port = s.server.bind_to_any_port("127.0.0.1");
        if (s.port <= 0) {
            // A failed bind returns a negative number; resetting it keeps port() at 0 for a server
            // that isn't listening.
            s.port = 0;
            error = "cannot listen on 127.0.0.1: no free port";
            return false;
        }
    } else if (!s.server.bind_to_port("127.0.0.1", port)) {
        error = cat("cannot listen on 127.0.0.1:", port, " (is another server using it?)");
        return false;
    } else {
        s.port = port;
    }
    // Bound before the accept loop runs, so a client may connect at once.
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    // httplib ignores a stop() that comes before its accept loop runs, and the loop would then
    // never end: start returns once it runs, so a stop right after a start is not lost.
    while (!s.server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

int ServicesServer::port() const {
    return impl_->port;
}

std::string ServicesServer::url() const {
    return cat("http://127.0.0.1:", impl_->port);
}

void ServicesServer::stop() {
    // The thread exists only after a successful start, so a second stop, or one after a failed
    // start, does nothing.
    if (!impl_->thread.joinable()) return;
    impl_->server.stop();
    // The accept loop returns only once its workers have finished, so after the join no handler
    // still uses the cloud or this Impl.
    impl_->thread.join();
    impl_->port = 0;
    impl_ = std::make_unique<Impl>(); // httplib servers do not start twice
}

int runServicesServer(const std::string& dataDir, int port, std::ostream& out, std::ostream& err) {
    ServicesDatabase db;
    if (!db.open(dataDir)) {
        err << "canopy: the services database in " << dataDir << " cannot be opened (see canopy.log)"
            << std::endl;
        return 1;
    }
    // Declared after db and so destroyed before it, which keeps the database alive for as long as
    // the server can use it.
    ServicesServer server;
    std::string error;
    if (!server.start(db, port, error)) {
        err << "canopy: " << error << std::endl;
        return 1;
    }
    // The handlers come before the address is printed: whoever reads it may stop us at once.
    serverStop = 0;
    auto previousInt = std::signal(SIGINT, onServerSignal);
    auto previousTerm = std::signal(SIGTERM, onServerSignal);
    out << "canopy: game services at " << server.url() << " (database " << db.path() << "); stop with Ctrl+C"
        << std::endl;
    Log::info(cat("services server: listening at ", server.url(), ", database ", db.path()));
    // Polls the flag, so a signal is noticed within about 50 ms.
    while (!serverStop)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Restored before the server stops, so a second Ctrl+C during a slow shutdown gets the earlier
    // handling, by default ending the process.
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    // The server must stop before the database closes, since requests in progress still call into
    // db.
    server.stop();
    db.close();
    Log::info("services server: stopped");
    return 0;
}
