/*
 * Turns game-cloud calls into HTTP requests with JSON bodies and checks the answers before handing
 * them back. A call first finds the player's kept sign-in in the settings store; request then
 * sends it and maps a refusal to a status. The call helper wraps this for server functions and,
 * like findPlayer, signs in again with the account key when the session has ended. The constructor
 * settles the address once, and a refused address makes request fail before anything is sent.
 * Output arguments may be partly filled when a call fails, so they count only after an ok outcome.
 */
#include "platform/services/local/ParseGameCloud.h"

#include "platform/core/Log.h"
#include "platform/net/Json.h"
#include "platform/services/local/CloudAnswers.h"
#include "platform/services/local/CloudHttp.h"
#include "platform/services/ServicesWire.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <cstring>
#include <random>

using nlohmann::json;

namespace {

// Connecting gives up well before the whole exchange does, so a host that does not accept the
// connection costs 2 seconds and not 15. A function call can take three requests (try, sign in,
// try again), so its worst case is about 45 seconds.
constexpr long connectTimeoutMs = 2000;
constexpr long requestTimeoutMs = 15000;
// A character's position here is its digit value in playerIdOf, so reordering the string would
// change the id of every player.
constexpr const char* base62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr size_t objectIdLength = 10;
// Error codes of the server: its own, and the ones our functions give.
constexpr int64_t objectNotFound = 101;
// The one code that callers look at themselves: call and findPlayer answer it by renewing the
// session and trying once more.
constexpr int64_t invalidSession = 209;
constexpr int64_t validationError = 142;
constexpr int64_t duplicateValue = 137;
constexpr int64_t conflictCode = 409;

using CloudAnswers::badName;
using CloudAnswers::getInt;
using CloudAnswers::getString;
using CloudAnswers::readMetadata;

// Eight 32-bit words, each written as eight hex digits from the lowest four bits up, give 64
// characters. That fits the 16 to 128 that isAccountKey accepts, which matters because accounts()
// drops a kept sign-in whose key fails that test.
std::string newAccountKey() {
    std::random_device random;
    static constexpr char hex[] = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 8; ++i) {
        uint32_t word = random();
        for (int k = 0; k < 8; ++k, word >>= 4)
            key += hex[word & 15];
    }
    return key;
}

bool isAccountKey(const std::string& key) {
    if (key.size() < 16 || key.size() > 128) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'))
            return false;
    return true;
}

// Checks characters only and accepts an empty string, so checkUrl tests separately for an empty
// host and for a slash inside the host.
bool urlPathChars(const std::string& s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' ||
              c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

// The id is worked out from user by playerIdOf and is not written to the store; accounts()
// computes it again on each read, so the two cannot drift apart.
struct Account {
    int64_t id = 0;
    std::string user; // the server's object id
    std::string name;
    std::string key;   // signs the account in again when its session ends
    std::string token; // the current session
};

} // namespace

struct ParseGameCloud::Impl {
    std::string base; // the mount point, without a trailing slash
    std::string appId;
    std::string addressError;
    std::shared_ptr<SettingsStore> store;
    CloudHttp transfer;


    // Each server address has its own list of sign-ins. The constructor has already cut trailing
    // slashes from base, so an address given with and without one finds the same list.
    std::string storeKey() const { return "cloud-accounts " + base; }

    // Reads the list from the store afresh on each call, so there is no cached copy to keep in
    // step. A missing store or an empty entry means nobody is signed in, which is not an error.
    std::vector<Account> accounts() {
        std::vector<Account> out;
        if (!store) return out;
        std::string text = store->getString(storeKey(), "");
        if (text.empty()) return out;
        // Text nested too deeply is not parsed at all: it becomes a null value, which the array
        // test below reports as damaged, just like text that is not JSON. The false argument makes
        // parse return a discarded value instead of throwing.
        json list = jsonDepthError(text).empty() ? json::parse(text, nullptr, false) : json();
        if (!list.is_array()) {
            Log::error(cat("game services: the sign-ins kept for ", base, " are damaged; signed out"));
            return out;
        }
        for (const json& e : list) {
            Account a;
            // The id is assigned in the middle of this condition, after user has been read, and 0
            // means that user is not an object id. One bad entry is skipped and the others stay
            // signed in.
            if (!e.is_object() || !getString(e, "user", a.user) || !getString(e, "name", a.name) ||
                !getString(e, "key", a.key) || !getString(e, "token", a.token) ||
                (a.id = playerIdOf(a.user)) == 0 || !CloudLimits::isPlayerName(a.name) || !isAccountKey(a.key)) {
                Log::error(cat("game services: a sign-in kept for ", base, " is damaged; left out"));
                continue;
            }
            out.push_back(std::move(a));
        }
        return out;
    }

    // Replaces the whole stored list. The field names must match those accounts() reads, or the
    // next read would treat the entries as damaged.
    void keep(const std::vector<Account>& list) {
        if (!store) return;
        json out = json::array();
        for (const Account& a : list)
            out.push_back({{"user", a.user}, {"name", a.name}, {"key", a.key}, {"token", a.token}});
        store->setString(storeKey(), out.dump());
    }

    // Updates the entry with the same id in place or adds one at the end, so a player has one
    // entry however often the sign-in is kept. The list is read back first, because the store is
    // written as a whole.
    void keep(const Account& account) {
        std::vector<Account> list = accounts();
        bool replaced = false;
        for (Account& a : list)
            if (a.id == account.id) a = account, replaced = true;
        if (!replaced) list.push_back(account);
        keep(list);
    }

    void forget(int64_t id) {
        std::vector<Account> list = accounts();
        std::erase_if(list, [id](const Account& a) { return a.id == id; });
        keep(list);
    }

    // One request; `answer` is the parsed body of a success. Server refusals map to a status.
    CloudOutcome request(const char* method, const std::string& path, const json* body, const std::string& token,
                         json& answer, int64_t* code = nullptr) {
        // Cleared first, so a caller that tests the code after a failure sees 0 unless the server
        // itself refused with a code.
        if (code) *code = 0;
        if (!addressError.empty()) return CloudOutcome::fail(ServicesStatus::NetworkError, addressError);
        std::string sent;
        try {
            // dump throws on text that is not valid UTF-8. Catching it here turns a bad name or
            // description into BadInput before anything is sent.
            if (body) sent = body->dump();
        } catch (const nlohmann::json::exception&) {
            return CloudOutcome::fail(ServicesStatus::BadInput, cat(method, " ", path, ": the request holds text that is not UTF-8"));
        }
        CloudHttp::Request r;
        r.method = method;
        r.url = base + path;
        r.headers = {cat("X-Parse-Application-Id: ", appId)};
        // A sign-in has no session yet and passes an empty token, which leaves the header out.
        if (!token.empty()) r.headers.push_back(cat("X-Parse-Session-Token: ", token));
        // This points at the local string, which has to stay alive and unchanged until exchange
        // returns.
        r.body = body ? &sent : nullptr;
        r.protocols = "http,https";
        r.noProxy = base.rfind("http://", 0) == 0;
        r.connectTimeoutMs = connectTimeoutMs, r.timeoutMs = requestTimeoutMs;
        CloudHttp::Reply reply = transfer.exchange(r);
        const std::string& received = reply.body;
        const long http = reply.status;
        // The path alone names the request: the token travels in a header and never in a message.
        std::string what = cat(base, ": ", method, " ", path);
        if (!reply.sent) return CloudOutcome::fail(ServicesStatus::NetworkError, cat(what, ": ", reply.error));
        // Tested before the body is parsed, so a size refusal is reported as such even when its
        // body is not JSON.
        if (http == 413) return CloudOutcome::fail(ServicesStatus::BadInput, cat(what, ": the request is too large"));
        if (std::string deep = jsonDepthError(received); !deep.empty())
            return CloudOutcome::fail(ServicesStatus::Internal, cat(what, ": malformed answer: ", deep));
        answer = json::parse(received, nullptr, false);
        // Refusals have to be JSON objects too. An HTML error page with HTTP 502 ends here as
        // Internal with the HTTP status in the message, and the code stays 0.
        if (answer.is_discarded() || !answer.is_object())
            return CloudOutcome::fail(ServicesStatus::Internal,
                                      cat(what, ": malformed answer (HTTP ", http, ", not a JSON object)"));
        if (http >= 200 && http < 300) return {};
        int64_t c = 0;
        std::string why;
        // Neither result is checked, since a refusal may lack these fields: the code then falls to
        // the default case below and the message to the HTTP status.
        getInt(answer, "code", c);
        getString(answer, "error", why);
        if (code) *code = c;
        why = cat(base, ": ", why.empty() ? cat("HTTP ", http) : why.substr(0, 300));
        // The code in the body decides before the HTTP status does. Only an unlisted code looks at
        // the status: with HTTP 500 it becomes Internal, with HTTP 400 BadInput.
        switch (c) {
        case conflictCode:
            return CloudOutcome::fail(ServicesStatus::Conflict, why);
        case validationError:
        case duplicateValue:
            return CloudOutcome::fail(ServicesStatus::BadInput, why);
        case objectNotFound:
            return CloudOutcome::fail(ServicesStatus::NotFound, why);
        case invalidSession:
            return CloudOutcome::fail(ServicesStatus::NotSignedIn, why);
        default:
            return CloudOutcome::fail(http >= 500 ? ServicesStatus::Internal : ServicesStatus::BadInput, why);
        }
    }

    // Signs an account key in (signing it up the first time): the account with a fresh session.
    CloudOutcome logIn(const std::string& key, Account& out) {
        // The nested braces build {"authData": {"anonymous": {"id": key}}}, and the trailing a is
        // a second, empty json that receives the answer.
        json body = {{"authData", {{"anonymous", {{"id", key}}}}}}, a;
        CloudOutcome o = request("POST", "/users", &body, "", a);
        if (!o.ok()) return o;
        out.key = key;
        // The account is usable only with an object id that reads as a player id and a session
        // token that is not empty; anything less would be kept and then fail later.
        if (!getString(a, "objectId", out.user) || (out.id = playerIdOf(out.user)) == 0 ||
            !getString(a, "sessionToken", out.token) || out.token.empty())
            return CloudOutcome::fail(ServicesStatus::Internal, cat(base, ": malformed answer to a sign-in"));
        std::string name;
        // A missing or unacceptable name is not an error. out.name then stays as it was, and
        // linkAccount and addPlayer supply one before keeping the account.
        if (getString(a, "displayName", name) && CloudLimits::isPlayerName(name)) out.name = name;
        return {};
    }

    // The kept account of `player`, its session renewed when the server has ended it.
    CloudOutcome account(int64_t player, Account& out) {
        // Looks in the kept list only and contacts no server, so the token copied out may already
        // have ended. Callers find that out from invalidSession and then use renew.
        for (const Account& a : accounts())
            if (a.id == player) {
                out = a;
                return {};
            }
        return CloudOutcome::fail(ServicesStatus::NotSignedIn,
                                  cat("this device is not signed in as player ", player, " on ", base));
    }

    // Signs in again with the kept key and changes the token in both the caller's copy and the
    // store, so the caller can repeat its request with a.token at once.
    CloudOutcome renew(Account& a) {
        Account fresh;
        CloudOutcome o = logIn(a.key, fresh);
        if (!o.ok()) return o;
        if (fresh.id != a.id) {
            // The server no longer has that account: the key made a new one, which is not this player.
            forget(a.id);
            return CloudOutcome::fail(ServicesStatus::NotSignedIn, cat("player ", a.id, " is not on ", base));
        }
        a.token = fresh.token;
        keep(a);
        return {};
    }

    // Runs a Cloud Code function as `player`; a session the server ended is renewed once.
    CloudOutcome call(int64_t player, const char* function, const json& params, json& result) {
        Account a;
        CloudOutcome o = account(player, a);
        if (!o.ok()) return o;
        json answer;
        int64_t code = 0;
        std::string path = cat("/functions/", function);
        o = request("POST", path, &params, a.token, answer, &code);
        // Only an ended session is tried again, and only once: a second invalidSession goes back
        // to the caller as NotSignedIn. The function did not run for the refused session, so the
        // repeat does not report a score twice.
        if (!o.ok() && code == invalidSession) {
            CloudOutcome r = renew(a);
            if (!r.ok()) return r;
            o = request("POST", path, &params, a.token, answer, &code);
        }
        if (!o.ok()) return o;
        // The server wraps what a function returns in "result". A bare value or a missing field is
        // refused, so callers can use find on the result without checking its type.
        auto it = answer.find("result");
        if (it == answer.end() || !it->is_object())
            return CloudOutcome::fail(ServicesStatus::Internal, cat(base, ": ", function, " gave no result"));
        result = std::move(*it);
        return {};
    }

    CloudOutcome malformed(const char* what) {
        return CloudOutcome::fail(ServicesStatus::Internal, cat(base, ": malformed answer: ", what));
    }
};

// Reads the id as base-62 digits, the first one highest: "0000000010" gives 62 and "000000000A"
// gives 10. The fixed length keeps "A" and "0A" from meaning the same player.
int64_t ParseGameCloud::playerIdOf(const std::string& objectId) {
    if (objectId.size() != objectIdLength) return 0;
    int64_t id = 0;
    for (char c : objectId) {
        const char* at = std::strchr(base62, c);
        // strchr finds the terminating zero as well, so a zero byte inside the string needs its
        // own test; it would otherwise count as digit 62.
        if (!c || !at) return 0;
        id = id * 62 + (at - base62); // 62^10 < 2^63
    }
    return id;
}

std::string ParseGameCloud::checkUrl(const std::string& url) {
    std::string rest;
    if (url.rfind("https://", 0) == 0) {
        rest = url.substr(8);
    } else if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
        // The host ends at the first colon or slash: localhost:1337/parse gives localhost.
        std::string host = rest.substr(0, rest.find_first_of(":/"));
        // Session tokens cross a network only under TLS.
        if (host != "127.0.0.1" && host != "localhost")
            return cat("the cloud at ", url, " needs https:// (plain http is for this machine only)");
    } else {
        return cat("the cloud address must start with https:// or http://, found \"", url.substr(0, 60), "\"");
    }
    // An @ would turn the text before it into user information, and the real host would not be the
    // one checked above. A ? or # would swallow the path that request appends.
    if (rest.empty() || rest.front() == '/' || rest.find_first_of("@?#") != std::string::npos ||
        url.size() > 300)
        return cat("the cloud address \"", url.substr(0, 60), "\" is not HOST[:PORT]/PATH");
    size_t slash = rest.find('/');
    std::string host = rest.substr(0, slash), path = slash == std::string::npos ? "" : rest.substr(slash);
    size_t colon = host.find(':');
    if (colon != std::string::npos) {
        std::string port = host.substr(colon + 1);
        // The length and digit tests come before stoi, which would throw on text without digits or
        // on a number too large for an int. 65536 passes both and is refused by the range.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(port) < 1 || std::stoi(port) > 65535)
            return cat("the cloud address's port must be 1 to 65535: \"", url.substr(0, 60), "\"");
        host = host.substr(0, colon);
    }
    if (host.empty() || !urlPathChars(host) || host.find('/') != std::string::npos || !urlPathChars(path))
        return cat("the cloud address \"", url.substr(0, 60), "\" holds characters a host or path cannot");
    return "";
}

ParseGameCloud::ParseGameCloud(const std::string& url, const std::string& appId,
                               std::shared_ptr<SettingsStore> accounts)
    : impl_(std::make_unique<Impl>()) {
    impl_->store = std::move(accounts);
    impl_->appId = appId;
    // The first fault found is kept. base is filled only when both address and application id
    // pass, so it stays empty for a refused cloud.
    impl_->addressError = checkUrl(url);
    if (impl_->addressError.empty() && !CloudLimits::isId(appId))
        impl_->addressError = "the cloud's application id is 1 to 128 of A-Z a-z 0-9 - . _";
    if (impl_->addressError.empty()) {
        impl_->base = url;
        // Paths passed to request start with a slash, so HOST/parse/ has to become HOST/parse, or
        // the request would go to parse//users.
        while (!impl_->base.empty() && impl_->base.back() == '/')
            impl_->base.pop_back();
    }
}

ParseGameCloud::~ParseGameCloud() = default;

bool ParseGameCloud::valid() const {
    return impl_->addressError.empty();
}

const std::string& ParseGameCloud::addressError() const {
    return impl_->addressError;
}

std::string ParseGameCloud::describe() const {
    return impl_->base.empty() ? std::string("hosted cloud") : impl_->base;
}

std::string ParseGameCloud::accountKey(int64_t player) const {
    for (const Account& a : impl_->accounts())
        if (a.id == player) return a.key;
    return "";
}

CloudOutcome ParseGameCloud::linkAccount(const std::string& key, CloudPlayer& out) {
    // A badly typed key is refused here, because logIn would have the server sign up any key it
    // does not know.
    if (!isAccountKey(key))
        return CloudOutcome::fail(ServicesStatus::BadInput, "an account key is 16 to 128 letters, digits and -");
    Account a;
    CloudOutcome o = impl_->logIn(key, a);
    if (!o.ok()) return o;
    // The made-up name has 17 characters, within the limit of 40. An empty one would make
    // accounts() drop this sign-in as damaged.
    if (a.name.empty()) a.name = cat("Player ", a.user);
    impl_->keep(a);
    out = {a.id, a.name};
    return {};
}

// Lists the sign-ins kept on this device and sends nothing, so it works offline and names may be
// older than the server's.
CloudOutcome ParseGameCloud::listPlayers(std::vector<CloudPlayer>& out) {
    out.clear();
    if (!valid()) return CloudOutcome::fail(ServicesStatus::NetworkError, impl_->addressError);
    for (const Account& a : impl_->accounts())
        out.push_back({a.id, a.name});
    return {};
}

CloudOutcome ParseGameCloud::findPlayer(int64_t id, CloudPlayer& out) {
    Account a;
    CloudOutcome o = impl_->account(id, a);
    if (!o.ok()) return o;
    json me;
    int64_t code = 0;
    // Asks for the account behind the token instead of running a function, so the one retry after
    // an ended session is written out here again.
    o = impl_->request("GET", "/users/me", nullptr, a.token, me, &code);
    if (!o.ok() && code == invalidSession) {
        o = impl_->renew(a);
        if (!o.ok()) return o;
        o = impl_->request("GET", "/users/me", nullptr, a.token, me, &code);
    }
    if (!o.ok()) return o;
    std::string user, name;
    // The token has to belong to the player asked for; otherwise the name of another account would
    // be kept under this id.
    if (!getString(me, "objectId", user) || user != a.user) return impl_->malformed("another account answered");
    if (getString(me, "displayName", name) && CloudLimits::isPlayerName(name) && name != a.name) {
        a.name = name;
        impl_->keep(a);
    }
    out = {a.id, a.name};
    return {};
}

CloudOutcome ParseGameCloud::addPlayer(const std::string& name, CloudPlayer& out) {
    if (!CloudLimits::isPlayerName(name))
        return CloudOutcome::fail(ServicesStatus::BadInput, "a player name is 1 to 40 characters of printable text");
    if (!valid()) return CloudOutcome::fail(ServicesStatus::NetworkError, impl_->addressError);
    // A name already signed in on this device returns that player without a request, so asking
    // twice does not make two accounts. Accounts made on other devices are not looked at.
    for (const Account& a : impl_->accounts())
        if (a.name == name) {
            out = {a.id, a.name};
            return {};
        }
    Account a;
    CloudOutcome o = impl_->logIn(newAccountKey(), a);
    if (!o.ok()) return o;
    json body = {{"displayName", name}}, answer;
    o = impl_->request("PUT", cat("/users/", a.user), &body, a.token, answer);
    if (!o.ok()) return o;
    a.name = name;
    // Kept only after the server has accepted the name, so a failed step before this leaves no
    // half-made player in the list.
    impl_->keep(a);
    out = {a.id, a.name};
    Log::info(cat("game services: new player \"", name, "\" (id ", a.id, ") on ", impl_->base));
    return {};
}

CloudOutcome ParseGameCloud::reportAchievement(int64_t player, const std::string& id, double progress) {
    if (!CloudLimits::isId(id))
        return CloudOutcome::fail(ServicesStatus::BadInput, "an achievement id is 1 to 128 of A-Z a-z 0-9 - . _");
    // clamp passes NaN through, since comparisons with NaN are false, so it needs its own test.
    // After that 140 becomes 100 and -5 becomes 0.
    if (std::isnan(progress)) return CloudOutcome::fail(ServicesStatus::BadInput, "progress is not a number");
    progress = std::clamp(progress, 0.0, 100.0);
    json r;
    return impl_->call(player, "reportAchievement", {{"id", id}, {"progress", progress}}, r);
}

CloudOutcome ParseGameCloud::reportScore(int64_t player, const std::string& board, int64_t score) {
    if (!CloudLimits::isId(board))
        return CloudOutcome::fail(ServicesStatus::BadInput, "a leaderboard id is 1 to 128 of A-Z a-z 0-9 - . _");
    json r;
    return impl_->call(player, "reportScore", {{"board", board}, {"score", score}}, r);
}

CloudOutcome ParseGameCloud::achievements(int64_t player, std::vector<AchievementState>& out) {
    out.clear();
    json r;
    CloudOutcome o = impl_->call(player, "achievements", json::object(), r);
    if (!o.ok()) return o;
    auto list = r.find("achievements");
    if (list == r.end() || !list->is_array()) return impl_->malformed("no achievement list");
    // One bad entry refuses the whole answer, so a caller does not mistake a partly read list for
    // the full one.
    for (const json& e : *list) {
        AchievementState s;
        auto progress = e.is_object() ? e.find("progress") : e.end();
        if (!e.is_object() || !getString(e, "id", s.id) || !CloudLimits::isId(s.id) || progress == e.end() ||
            !progress->is_number() || !getInt(e, "unlockedUnixMs", s.unlockedUnixMs, 0))
            return impl_->malformed("an achievement entry is not {id, progress, unlockedUnixMs}");
        s.progress = progress->get<double>();
        if (!(s.progress >= 0 && s.progress <= 100)) return impl_->malformed("progress outside 0..100");
        out.push_back(std::move(s));
    }
    return {};
}

CloudOutcome ParseGameCloud::standings(int64_t player, const std::vector<std::string>& boards,
                                       std::vector<BoardStanding>& out) {
    out.clear();
    for (const std::string& b : boards)
        if (!CloudLimits::isId(b))
            return CloudOutcome::fail(ServicesStatus::BadInput, "a leaderboard id is 1 to 128 of A-Z a-z 0-9 - . _");
    json r;
    CloudOutcome o = impl_->call(player, "standings", {{"boards", boards}}, r);
    if (!o.ok()) return o;
    auto list = r.find("standings");
    if (list == r.end() || !list->is_array() || list->size() != boards.size())
        return impl_->malformed("not one standing per board");
    for (size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        BoardStanding s;
        auto has = e.is_object() ? e.find("hasScore") : e.end();
        // The answer must follow the order of the request: for boards a, b an answer of b, a is
        // refused, as callers may match standings to boards by position.
        if (!e.is_object() || !getString(e, "board", s.board) || s.board != boards[i] || has == e.end() ||
            !has->is_boolean() || !getInt(e, "best", s.best) || !getInt(e, "rank", s.rank, 0) ||
            !getInt(e, "players", s.players, 0))
            return impl_->malformed("a standing is not {board, hasScore, best, rank, players}");
        s.hasScore = has->get<bool>();
        out.push_back(std::move(s));
    }
    return {};
}

CloudOutcome ParseGameCloud::topScores(int64_t player, const std::string& board, int offset, int limit,
                                       std::vector<Entry>& out) {
    out.clear();
    json r;
    CloudOutcome o =
        impl_->call(player, "topScores", {{"board", board}, {"offset", offset}, {"limit", limit}}, r);
    if (!o.ok()) return o;
    auto list = r.find("scores");
    // max keeps a negative limit from turning into a huge size_t: with -1 only an empty page is
    // accepted.
    if (list == r.end() || !list->is_array() || list->size() > size_t(std::max(limit, 0)))
        return impl_->malformed("no page of scores");
    for (const json& e : *list) {
        Entry s;
        if (!e.is_object() || !getInt(e, "rank", s.rank, 1) || !getString(e, "player", s.account) ||
            playerIdOf(s.account) == 0 || !getInt(e, "score", s.score))
            return impl_->malformed("a score entry is not {rank, player, score}");
        out.push_back(std::move(s));
    }
    return {};
}

CloudOutcome ParseGameCloud::openSave(int64_t player, const std::string& name, ConflictPolicy policy,
                                      SavedGameMetadata& meta, std::vector<uint8_t>& data) {
    if (!CloudLimits::isSaveName(name)) return badName();
    json r;
    CloudOutcome o = impl_->call(
        player, "openSave",
        {{"name", name},
         {"policy", policy == ConflictPolicy::LongestPlaytime ? "longestPlaytime" : "mostRecentlySaved"}},
        r);
    if (!o.ok()) return o;
    std::string encoded;
    auto m = r.find("metadata");
    // Decoding is capped at the size a save may have, and a save under another name is refused, so
    // data that reaches the caller belongs to the name asked for.
    if (m == r.end() || !readMetadata(*m, meta) || meta.name != name || !getString(r, "data", encoded) ||
        !ServicesWire::base64Decode(encoded, data, CloudLimits::maxSaveBytes))
        return impl_->malformed("the saved game is not {metadata, data}");
    return {};
}

CloudOutcome ParseGameCloud::commitSave(int64_t player, const std::string& name, int64_t baseRevision,
                                        const std::vector<uint8_t>& data, int64_t playedMs,
                                        const std::string& description, SavedGameMetadata& out) {
    // The limits are checked before the data is encoded, so a request that breaks them costs no
    // traffic. Base64 makes 4 characters of 3 bytes, so the body is about a third larger than the
    // save.
    if (!CloudLimits::isSaveName(name)) return badName();
    if (data.size() > CloudLimits::maxSaveBytes)
        return CloudOutcome::fail(ServicesStatus::BadInput,
                                  cat("a saved game holds at most ", CloudLimits::maxSaveBytes, " bytes"));
    if (playedMs < 0 || baseRevision < 0)
        return CloudOutcome::fail(ServicesStatus::BadInput, "played time and revision cannot be negative");
    if (!CloudLimits::isDescription(description))
        return CloudOutcome::fail(ServicesStatus::BadInput, "a description is at most 1000 bytes of text");
    json r;
    CloudOutcome o = impl_->call(player, "commitSave",
                                 {{"name", name},
                                  {"baseRevision", baseRevision},
                                  {"playedTimeMs", playedMs},
                                  {"description", description},
                                  {"data", ServicesWire::base64Encode(data)}},
                                 r);
    if (!o.ok()) return o;
    auto m = r.find("metadata");
    if (m == r.end() || !readMetadata(*m, out)) return impl_->malformed("no metadata of the commit");
    return {};
}

CloudOutcome ParseGameCloud::listSaves(int64_t player, std::vector<SavedGameMetadata>& out) {
    out.clear();
    json r;
    CloudOutcome o = impl_->call(player, "listSaves", json::object(), r);
    if (!o.ok()) return o;
    auto list = r.find("saves");
    if (list == r.end() || !list->is_array()) return impl_->malformed("no saved-game list");
    for (const json& e : *list) {
        SavedGameMetadata m;
        if (!readMetadata(e, m)) return impl_->malformed("a saved-game entry is not metadata");
        out.push_back(std::move(m));
    }
    return {};
}

CloudOutcome ParseGameCloud::deleteSave(int64_t player, const std::string& name) {
    if (!CloudLimits::isSaveName(name)) return badName();
    json r;
    // The function's result is not needed. A refusal with code 101 reaches the caller as NotFound
    // through request.
    return impl_->call(player, "deleteSave", {{"name", name}}, r);
}
