/*
 * Turns the GameCloud operations into JSON requests to a services server and checks the answers
 * before their values are used. Each operation builds a path and perhaps a body, and all traffic
 * goes through Impl::request, which reduces transport failures, broken JSON and server refusals to
 * one CloudOutcome. Operations that expect data then read their own fields from the parsed answer
 * and report a malformed one if something does not fit. The address is parsed once, in the
 * constructor; if it was refused, request fails with the stored reason before anything is sent.
 */
#include "platform/services/local/HttpGameCloud.h"

#include "platform/core/Log.h"
#include "platform/net/Json.h"
#include "platform/services/local/CloudAnswers.h"
#include "platform/services/local/CloudHttp.h"
#include "platform/services/ServicesWire.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The calls block the thread they run on, so these limits also decide how long a dead server holds
// up the requests waiting behind.
constexpr long connectTimeoutMs = 2000;
constexpr long requestTimeoutMs = 10000;

// Internal stands for a server that answered with something unusable, NetworkError for one that
// could not be reached. The text begins with the server's base address, so a message shows which
// server it was.
CloudOutcome malformed(const std::string& server, const std::string& what) {
    return CloudOutcome::fail(ServicesStatus::Internal, cat(server, ": malformed answer: ", what));
}

using CloudAnswers::badName;
using CloudAnswers::getInt;
using CloudAnswers::getString;
using CloudAnswers::readMetadata;

} // namespace

// The constructor fills base only when the address is accepted, and nothing changes base or
// addressError after that.
struct HttpGameCloud::Impl {
    std::string base; // http://host:port
    std::string addressError;
    CloudHttp transfer;

    // Gives Success only when the transport, the JSON, the status code in the body and the HTTP
    // number all agree. Use answer only after ok(): a failure may leave it untouched, discarded or
    // holding the server's error object. A null body sends a request without one.
    CloudOutcome request(const char* method, const std::string& path, const json* body, json& answer) {
        if (!addressError.empty()) return CloudOutcome::fail(ServicesStatus::NetworkError, addressError);
        std::string sent;
        try {
            if (body) sent = body->dump();
        } catch (const nlohmann::json::exception&) {
            // Text that is not UTF-8 cannot travel in JSON; the caller's input, not the server's fault.
            return CloudOutcome::fail(ServicesStatus::BadInput, cat(method, " ", path, ": the request holds text that is not UTF-8"));
        }
        CloudHttp::Request r;
        r.method = method;
        r.url = base + path;
        r.headers = {cat(ServicesWire::markerHeader, ": ", ServicesWire::markerValue)};
        // This is a pointer to the local string, so sent has to live until exchange returns.
        r.body = body ? &sent : nullptr;
        r.connectTimeoutMs = connectTimeoutMs, r.timeoutMs = requestTimeoutMs;
        CloudHttp::Reply reply = transfer.exchange(r);
        if (!reply.sent) return CloudOutcome::fail(ServicesStatus::NetworkError, cat(base, ": ", method, " ", path, ": ", reply.error));
        const std::string& received = reply.body;
        const long http = reply.status;
        // Runs on the raw text ahead of the parser, so an answer refused here is not turned into a
        // tree at all.
        if (std::string deep = jsonDepthError(received); !deep.empty())
            return malformed(base, cat(method, " ", path, " gave an answer that ", deep.substr(deep.find(": ") + 2)));
        // The false switches exceptions off: broken JSON gives a discarded value, which the check
        // below refuses along with a non-object and a missing or unknown status.
        answer = json::parse(received, nullptr, false);
        std::string code;
        ServicesStatus status;
        if (answer.is_discarded() || !answer.is_object() || !getString(answer, "status", code) ||
            !ServicesWire::statusFromCode(code, status))
            return malformed(base, cat(method, " ", path, " gave HTTP ", http, " without a known status"));
        // The code in the body decides, not the HTTP number: a 404 whose body carries a known
        // failing code comes back as that code's status. Without an error text the status name
        // takes its place.
        if (status != ServicesStatus::Success) {
            std::string why;
            getString(answer, "error", why);
            return CloudOutcome::fail(status, cat(base, ": ", why.empty() ? toString(status) : why));
        }
        // Success needs exactly 200; a 201 with a success body counts as malformed.
        if (http != 200) return malformed(base, cat(method, " ", path, " said success with HTTP ", http));
        return {};
    }
};

// base ends without a slash, so the paths given to request start with one.
HttpGameCloud::HttpGameCloud(const std::string& url) : impl_(std::make_unique<Impl>()) {
    std::string host;
    int port = 0;
    if (ServicesWire::parseServerUrl(url, host, port, impl_->addressError))
        impl_->base = cat("http://", host, ":", port);
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
HttpGameCloud::~HttpGameCloud() = default;

bool HttpGameCloud::valid() const {
    return impl_->addressError.empty();
}

const std::string& HttpGameCloud::addressError() const {
    return impl_->addressError;
}

std::string HttpGameCloud::describe() const {
    return impl_->base.empty() ? std::string("services server") : impl_->base;
}

// One bad entry fails the whole call. The entries read before it stay in out, so out means
// something only when the outcome is ok.
CloudOutcome HttpGameCloud::listPlayers(std::vector<CloudPlayer>& out) {
    out.clear();
    json a;
    CloudOutcome o = impl_->request("GET", "/v1/players", nullptr, a);
    if (!o.ok()) return o;
    auto list = a.find("players");
    if (list == a.end() || !list->is_array()) return malformed(impl_->base, "no player list");
    for (const json& p : *list) {
        CloudPlayer player;
        if (!p.is_object() || !getInt(p, "id", player.id, 1) || !getString(p, "name", player.name) ||
            !CloudLimits::isPlayerName(player.name))
            return malformed(impl_->base, "a player entry is not {id, name}");
        out.push_back(std::move(player));
        // Tested after the push, so a list of exactly maxPlayers passes and one more entry fails
        // it without reading further.
        if (out.size() > CloudLimits::maxPlayers) return malformed(impl_->base, "too many players");
    }
    return {};
}

CloudOutcome HttpGameCloud::findPlayer(int64_t id, CloudPlayer& out) {
    json a;
    CloudOutcome o = impl_->request("GET", cat("/v1/players/", id), nullptr, a);
    if (!o.ok()) return o;
    if (!getInt(a, "id", out.id, 1) || !getString(a, "name", out.name) ||
        !CloudLimits::isPlayerName(out.name))
        return malformed(impl_->base, "the player is not {id, name}");
    return {};
}

// out is filled from the answer and not from name, so it carries the id and the spelling the
// server sent back, checked by the same name rule.
CloudOutcome HttpGameCloud::addPlayer(const std::string& name, CloudPlayer& out) {
    if (!CloudLimits::isPlayerName(name))
        return CloudOutcome::fail(ServicesStatus::BadInput,
                                  "a player name is 1 to 40 characters of printable text");
    // A braced list whose items are all pairs starting with a string becomes a JSON object, here
    // with the single key "name". The other bodies rely on the same rule.
    json body = {{"name", name}}, a;
    CloudOutcome o = impl_->request("POST", "/v1/players", &body, a);
    if (!o.ok()) return o;
    if (!getInt(a, "id", out.id, 1) || !getString(a, "name", out.name) ||
        !CloudLimits::isPlayerName(out.name))
        return malformed(impl_->base, "the player is not {id, name}");
    return {};
}

// No field of the answer is needed beyond its status, which request has already judged, so a is
// dropped.
CloudOutcome HttpGameCloud::reportAchievement(int64_t player, const std::string& id, double progress) {
    json body = {{"id", id}, {"progress", progress}}, a;
    return impl_->request("POST", cat("/v1/players/", player, "/achievements"), &body, a);
}

CloudOutcome HttpGameCloud::reportScore(int64_t player, const std::string& board, int64_t score) {
    json body = {{"board", board}, {"score", score}}, a;
    return impl_->request("POST", cat("/v1/players/", player, "/scores"), &body, a);
}

CloudOutcome HttpGameCloud::achievements(int64_t player, std::vector<AchievementState>& out) {
    out.clear();
    json a;
    CloudOutcome o = impl_->request("GET", cat("/v1/players/", player, "/achievements"), nullptr, a);
    if (!o.ok()) return o;
    auto list = a.find("achievements");
    if (list == a.end() || !list->is_array()) return malformed(impl_->base, "no achievement list");
    for (const json& e : *list) {
        AchievementState s;
        // For an entry that is not an object this is just a placeholder; the test below stops at
        // is_object() before comparing it.
        auto progress = e.is_object() ? e.find("progress") : e.end();
        if (!e.is_object() || !getString(e, "id", s.id) || !CloudLimits::isId(s.id) || progress == e.end() ||
            !progress->is_number() || !getInt(e, "unlockedUnixMs", s.unlockedUnixMs, 0))
            return malformed(impl_->base, "an achievement entry is not {id, progress, unlockedUnixMs}");
        s.progress = progress->get<double>();
        // Both ends are allowed. The negated form also refuses a NaN, which would slip through a
        // test for below 0 or above 100.
        if (!(s.progress >= 0 && s.progress <= 100)) return malformed(impl_->base, "progress outside 0..100");
        out.push_back(std::move(s));
    }
    return {};
}

CloudOutcome HttpGameCloud::standings(int64_t player, const std::vector<std::string>& boards,
                                      std::vector<BoardStanding>& out) {
    out.clear();
    json body = {{"boards", boards}}, a;
    CloudOutcome o = impl_->request("POST", cat("/v1/players/", player, "/standings"), &body, a);
    if (!o.ok()) return o;
    auto list = a.find("standings");
    // The server must answer for as many boards as were asked: three boards with two standings is
    // refused, and no boards needs an empty list.
    if (list == a.end() || !list->is_array() || list->size() != boards.size())
        return malformed(impl_->base, "not one standing per board");
    for (const json& e : *list) {
        BoardStanding s;
        auto has = e.is_object() ? e.find("hasScore") : e.end();
        if (!e.is_object() || !getString(e, "board", s.board) || has == e.end() || !has->is_boolean() ||
            !getInt(e, "best", s.best) || !getInt(e, "rank", s.rank, 0) ||
            !getInt(e, "players", s.players, 0))
            return malformed(impl_->base, "a standing is not {board, hasScore, best, rank, players}");
        s.hasScore = has->get<bool>();
        out.push_back(std::move(s));
    }
    return {};
}

CloudOutcome HttpGameCloud::openSave(int64_t player, const std::string& name, ConflictPolicy policy,
                                     SavedGameMetadata& meta, std::vector<uint8_t>& data) {
    // The name goes into the path as it is, without escaping, so it has to pass the name rule
    // before the path is built.
    if (!CloudLimits::isSaveName(name)) return badName();
    // Any policy other than LongestPlaytime travels as mostRecentlySaved, so a new ConflictPolicy
    // value needs its own word here.
    json body = {{"policy",
                  policy == ConflictPolicy::LongestPlaytime ? "longestPlaytime" : "mostRecentlySaved"}},
         a;
    CloudOutcome o = impl_->request("POST", cat("/v1/players/", player, "/saves/", name, "/open"), &body, a);
    if (!o.ok()) return o;
    std::string encoded;
    auto m = a.find("metadata");
    // The tests run left to right: data is decoded last, once the metadata has been read and its
    // name matches the one asked for. meta may therefore be changed already when the call fails.
    if (m == a.end() || !readMetadata(*m, meta) || meta.name != name || !getString(a, "data", encoded) ||
        !ServicesWire::base64Decode(encoded, data, CloudLimits::maxSaveBytes))
        return malformed(impl_->base, "the saved game is not {metadata, data}");
    return {};
}

CloudOutcome HttpGameCloud::commitSave(int64_t player, const std::string& name, int64_t baseRevision,
                                       const std::vector<uint8_t>& data, int64_t playedMs,
                                       const std::string& description, SavedGameMetadata& out) {
    if (!CloudLimits::isSaveName(name)) return badName();
    // The bytes travel as base64 text, which makes them a third larger: 300 bytes become 400
    // characters.
    json body = {{"baseRevision", baseRevision},
                 {"playedTimeMs", playedMs},
                 {"description", description},
                 {"data", ServicesWire::base64Encode(data)}},
         a;
    CloudOutcome o =
        impl_->request("POST", cat("/v1/players/", player, "/saves/", name, "/commit"), &body, a);
    if (!o.ok()) return o;
    auto m = a.find("metadata");
    if (m == a.end() || !readMetadata(*m, out)) return malformed(impl_->base, "no metadata of the commit");
    return {};
}

CloudOutcome HttpGameCloud::listSaves(int64_t player, std::vector<SavedGameMetadata>& out) {
    out.clear();
    json a;
    CloudOutcome o = impl_->request("GET", cat("/v1/players/", player, "/saves"), nullptr, a);
    if (!o.ok()) return o;
    auto list = a.find("saves");
    if (list == a.end() || !list->is_array()) return malformed(impl_->base, "no saved-game list");
    for (const json& e : *list) {
        SavedGameMetadata m;
        if (!readMetadata(e, m)) return malformed(impl_->base, "a saved-game entry is not metadata");
        out.push_back(std::move(m));
    }
    return {};
}

// A refused name returns before anything is sent; here the path alone tells the server what to
// delete.
CloudOutcome HttpGameCloud::deleteSave(int64_t player, const std::string& name) {
    if (!CloudLimits::isSaveName(name)) return badName();
    json a;
    return impl_->request("DELETE", cat("/v1/players/", player, "/saves/", name), nullptr, a);
}
