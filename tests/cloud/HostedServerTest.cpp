// The hosted server itself: requests made without the game's client (its access lists and
// class rules, malformed and oversized calls), its own JavaScript library reading what the game
// wrote, and a save made while it cannot be reached arriving once it can.

#include "cloud/CloudBackends.h"
#include "services/DeviceServicesFixture.h"

#include "platform/services/local/ParseGameCloud.h"
#include "platform/services/ServicesWire.h"
#include "platform/store/SettingsStore.h"

#include <atomic>
#include <cstdio>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// libcurl may hand over one response in several pieces, so each piece is appended to the string
// passed as user. The return value must equal the number of bytes received, as curl takes any
// other count as a failed write and ends the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// http stays 0 when no response arrived at all, and body is a discarded JSON value when the answer
// was not JSON.
struct Answer {
    long http = 0;
    json body;
    // Gives the numeric error code from the answer's body, or 0 when the body is not an object or
    // has no code. The object test comes first so that a discarded body is never indexed.
    int64_t code() const { return body.is_object() && body.contains("code") ? body["code"].get<int64_t>() : 0; }
};

// One request as any program could make it.
Answer raw(const char* method, const std::string& path, const std::string& body, const std::string& token) {
    const HostedServer& s = HostedServer::get();
    CURL* curl = curl_easy_init();
    std::string url = s.url + path, received;
    curl_slist* headers = curl_slist_append(nullptr, ("X-Parse-Application-Id: " + s.appId).c_str());
    // An empty token leaves the header out altogether, which is how the tests make a call with no
    // sign-in.
    if (!token.empty()) headers = curl_slist_append(headers, ("X-Parse-Session-Token: " + token).c_str());
    headers = curl_slist_append(headers, "Content-Type: application/json");
    // A header name with nothing after the colon takes that header out of the request. Without
    // this curl may add Expect: 100-continue to a large body and hold the body back for the
    // server's reply.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The star turns proxies off for every host, including one named by the environment, so the
    // request goes straight to the test server.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    // Setting POSTFIELDS would attach a body to a GET too. curl keeps only the pointer, so body
    // has to outlive the perform call, which it does as the caller's string.
    if (std::string(method) != "GET") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        // The size is given so that curl does not measure the body with strlen. The cast matters
        // because curl_easy_setopt is variadic and reads exactly a curl_off_t for this option.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    Answer a;
    // The status is read only after a completed transfer. A refused connection or the 30 second
    // timeout leaves it at 0, so a check for a particular status then fails.
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.http);
    // curl uses the header list without copying it, so it can be freed only once the transfer is
    // over.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // The last argument turns off exceptions: an empty or non-JSON answer becomes a discarded
    // value, and the test goes on to judge the status.
    a.body = json::parse(received, nullptr, false);
    return a;
}

// A device of the hosted cloud with its own settings store, whose kept sign-in the test can read.
struct Phone {
    // Shared with the cloud object, so kept() looks at the very entries the cloud writes.
    std::shared_ptr<SettingsStore> store = std::make_shared<SettingsStore>();
    std::unique_ptr<ParseGameCloud> cloud;
    CloudPlayer player;
    Phone() {
        // Opened before the cloud receives it. Being in memory, it starts every Phone with no
        // accounts and leaves no file behind.
        store->openInMemory();
        cloud = std::make_unique<ParseGameCloud>(HostedServer::get().url, HostedServer::get().appId, store);
    }
    // Fills player, whose id the tests pass to the later cloud calls.
    void signUp(const std::string& name) { EXPECT_TRUE(cloud->addPlayer(name, player).ok()); }
    // Reads the first entry of the JSON array stored under a key that ends in the server's URL.
    // One entry is enough because each Phone signs up a single player, and signUp must have run
    // before this is called.
    json kept() const {
        return json::parse(store->getString("cloud-accounts " + HostedServer::get().url), nullptr, false)[0];
    }
    // Parsed from the store again on each call, so it shows a renewed token as soon as the cloud
    // has stored one.
    std::string token() const { return kept()["token"].get<std::string>(); }
    std::string user() const { return kept()["user"].get<std::string>(); }
};

class HostedServerTest : public ::testing::Test {
protected:
    // An empty reason means the server is up. A reason that starts with the PostgreSQL text skips
    // the test, since this machine cannot host the server, while any other reason fails it.
    void SetUp() override {
        Log::setEcho(false);
        const std::string& why = HostedServer::get().unavailable;
        if (why.rfind("PostgreSQL cannot run", 0) == 0) GTEST_SKIP() << why;
        ASSERT_EQ(why, "");
    }
    // googletest runs this after a skipped or failed SetUp as well, so the echo is always turned
    // back on.
    void TearDown() override { Log::setEcho(true); }
};

TEST_F(HostedServerTest, AnotherPlayersSaveCannotBeReadOrWrittenByAnyRequest) {
    Phone me, them;
    me.signUp("Me");
    them.signUp("Them");
    SavedGameMetadata m;
    ASSERT_TRUE(them.cloud->commitSave(them.player.id, "MySaveGame", 0, {1, 2, 3}, 60000, "theirs", m).ok());
    // The braces and quotes of the JSON filter cannot stand in a URL as they are, so they are
    // percent-encoded. A length of 0 lets curl measure the string; the result belongs to curl and
    // is released with curl_free once it has been copied into where.
    char* query = curl_escape(json{{"ownerId", them.user()}}.dump().c_str(), 0);
    std::string where = "/classes/SaveVersion?where=" + std::string(query);
    curl_free(query);
    // The owner runs the query first. Finding exactly one object shows that the filter works, so
    // the empty result for the other player below means hidden and not mistyped.
    Answer theirs = raw("GET", where, "", them.token());
    ASSERT_EQ(theirs.http, 200);
    ASSERT_EQ(theirs.body["results"].size(), 1u);
    std::string object = theirs.body["results"][0]["objectId"];

    EXPECT_TRUE(raw("GET", where, "", me.token()).body["results"].empty()); // not even seen
    // 101 is Parse's code for an object that was not found, so a stranger with the right id is not
    // even told that the object exists.
    EXPECT_EQ(raw("GET", "/classes/SaveVersion/" + object, "", me.token()).code(), 101);
    EXPECT_NE(raw("GET", "/classes/SaveVersion/" + object, "", "").http, 200);
    // Writes go through the game's functions only, as the signed-in player: not even the owner
    // changes the stored object behind the saved-game rules.
    for (const std::string& token : {me.token(), them.token(), std::string()}) {
        // Tried in turn as the other player, as the owner and with no session.
        EXPECT_NE(raw("PUT", "/classes/SaveVersion/" + object, R"({"data":"AAAA"})", token).http, 200);
        EXPECT_NE(raw("DELETE", "/classes/SaveVersion/" + object, "", token).http, 200);
        EXPECT_NE(raw("POST", "/classes/SaveVersion",
                      json{{"ownerId", them.user()}, {"name", "MySaveGame"}, {"revision", 2}}.dump(), token).http,
                  200);
    }
    // 209 is Parse's code for an invalid session token: the function refuses a caller who is not
    // signed in.
    EXPECT_EQ(raw("POST", "/functions/openSave", R"({"name":"MySaveGame","policy":"longestPlaytime"})", "").code(),
              209);
    // Reading the save back as its owner shows that the refused writes changed nothing: the same
    // three bytes, still at revision 1.
    std::vector<uint8_t> data;
    ASSERT_TRUE(them.cloud->openSave(them.player.id, "MySaveGame", ConflictPolicy::LongestPlaytime, m, data).ok());
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(m.revision, 1);
}

TEST_F(HostedServerTest, MalformedAndOversizedCallsAreRefusedAndTheServerGoesOn) {
    Phone p;
    p.signUp("Prober");
    // A valid commit that the cases spoil one field at a time, so a refusal can be put down to
    // that field. AAEC is base64 for the bytes 0, 1, 2.
    json good = {{"name", "Probe"}, {"baseRevision", 0}, {"playedTimeMs", 1}, {"description", ""}, {"data", "AAEC"}};
    // Returns a copy of good with one field replaced, or removed when the value is null:
    // with("name", nullptr) gives a commit without a name.
    auto with = [&](const char* key, json value) {
        json b = good;
        if (value.is_null())
            b.erase(key);
        else
            b[key] = value;
        return b.dump();
    };
    // The text in what only labels a failure. The size case just passes its limit: 4 * 1024 * 1024
    // + 4 base64 letters decode to 3 MiB and 3 bytes.
    struct Case {
        const char* what;
        std::string function, body;
    } cases[] = {
        {"data that is not base64", "commitSave", with("data", "not base64!")},
        {"data over 3 MiB", "commitSave", with("data", std::string(4 * 1024 * 1024 + 4, 'A'))},
        {"a revision given as text", "commitSave", with("baseRevision", "0")},
        {"a fractional played time", "commitSave", with("playedTimeMs", 1.5)},
        {"no name", "commitSave", with("name", nullptr)},
        {"a path as a name", "commitSave", with("name", "../Probe")},
        {"a description of 1001 bytes", "commitSave", with("description", std::string(1001, 'd'))},
        {"a control character", "commitSave", with("description", "\x07")},
        {"an unknown policy", "openSave", R"({"name":"Probe","policy":"newest"})"},
        {"a score that is not an integer", "reportScore", R"({"board":"b","score":1e300})"},
        {"a board id with a space", "reportScore", R"({"board":"a b","score":1})"},
        {"too many boards", "standings", json{{"boards", std::vector<std::string>(101, "b")}}.dump()},
        {"a body that is not JSON", "commitSave", "{\"name\":"},
        {"a body nested 100000 deep", "commitSave", std::string(100000, '[') + std::string(100000, ']')},
        {"a body over the upload limit", "commitSave", with("data", std::string(7 * 1024 * 1024, 'A'))},
    };
    for (const Case& c : cases) {
        Answer a = raw("POST", "/functions/" + c.function, c.body, p.token());
        // Only a 4xx answer counts as a refusal. A 5xx would mean the server broke on the input,
        // and 0 that it did not answer.
        EXPECT_TRUE(a.http >= 400 && a.http < 500) << c.what << ": HTTP " << a.http << " " << a.body.dump().substr(0, 200);
    }
    // None of them wrote anything, and the server still answers.
    std::vector<SavedGameMetadata> saves;
    CloudOutcome o = p.cloud->listSaves(p.player.id, saves);
    ASSERT_TRUE(o.ok()) << o.error;
    EXPECT_TRUE(saves.empty());
    EXPECT_EQ(raw("GET", "/health", "", "").http, 200);
}

TEST_F(HostedServerTest, TheServersOwnLibraryReadsWhatTheGameWroteAndTheGameReadsWhatItWrote) {
    if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
    Phone p;
    p.signUp("Two Clients");
    // The process id and the last five digits of the player id keep this board apart from those of
    // other runs on the same server.
    std::string board = "interop-" + std::to_string(::getpid()) + "-" + std::to_string(p.player.id % 100000);
    // Zero and values above 127 are included because handling the data as text anywhere on the way
    // would damage them.
    std::vector<uint8_t> bytes{0, 1, 2, 250, 255, 'x'};
    SavedGameMetadata m;
    ASSERT_TRUE(p.cloud->commitSave(p.player.id, "MySaveGame", 0, bytes, 30 * 60000, "by the game", m).ok());
    ASSERT_TRUE(p.cloud->reportScore(p.player.id, board, 4200).ok());

    // The account key goes to the script in its environment only.
    std::string env = "CLOUD_SERVER_DIR='" CANOPY_SOURCE_DIR "/tools/cloud-server' CLOUD_URL='" + HostedServer::get().url +
                      "' CLOUD_APP_ID='" + HostedServer::get().appId + "' CLOUD_ACCOUNT_KEY='" +
                      p.cloud->accountKey(p.player.id) + "' CLOUD_SAVE=MySaveGame CLOUD_BOARD='" + board +
                      "' EXPECT_DATA='" + ServicesWire::base64Encode(bytes) + "' EXPECT_SCORE=4200";
    // Error output is merged into standard output so that a failing script explains itself in the
    // test's message. It also means the script may print nothing besides its JSON result, or the
    // parse below fails.
    std::string command = "env " + env + " node '" CANOPY_SOURCE_DIR "/tests/cloud/sdk-interop.js' 2>&1";
    FILE* f = ::popen(command.c_str(), "r");
    ASSERT_TRUE(f);
    std::string out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, f))
        out.append(buf, n);
    // pclose waits for the script to end and returns its exit status.
    int status = ::pclose(f);
    ASSERT_EQ(status, 0) << out;
    json result = json::parse(out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << out;
    // The same user id shows that the account key led the library to the game's own account, not
    // to a new one.
    EXPECT_EQ(result["user"], p.user());

    std::vector<uint8_t> data;
    // Now the other direction: the script is expected to have saved over the game's version with
    // 31 minutes against 30, and to have reported 4201, one more than the game's 4200.
    ASSERT_TRUE(p.cloud->openSave(p.player.id, "MySaveGame", ConflictPolicy::LongestPlaytime, m, data).ok());
    EXPECT_EQ(std::string(data.begin(), data.end()), "from the library");
    EXPECT_EQ(m.description, "written by the library");
    EXPECT_EQ(m.playedTimeMs, 31 * 60000);
    EXPECT_EQ(m.revision, result["revision"].get<int64_t>());
    std::vector<BoardStanding> s;
    ASSERT_TRUE(p.cloud->standings(p.player.id, {board}, s).ok());
    EXPECT_EQ(s[0].best, 4201);
}

TEST_F(HostedServerTest, ScoresComeInPagesBestFirst) {
    std::vector<std::unique_ptr<Phone>> phones;
    std::string board = "paged-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand());
    for (int i = 0; i < 7; ++i) {
        phones.push_back(std::make_unique<Phone>());
        phones.back()->signUp("Pager " + std::to_string(i));
        // For i from 0 to 6 this gives 0, 400, 800, 100, 500, 900, 200. All differ, so the
        // expected order has no ties, and they are not reported in sorted order.
        ASSERT_TRUE(phones.back()->cloud->reportScore(phones.back()->player.id, board, (i * 37) % 11 * 100).ok());
    }
    std::vector<int64_t> seen;
    // Offsets 0, 3 and 6 over seven scores give pages of 3, 3 and 1.
    for (int offset = 0; offset < 9; offset += 3) {
        std::vector<ParseGameCloud::Entry> page;
        ASSERT_TRUE(phones[0]->cloud->topScores(phones[0]->player.id, board, offset, 3, page).ok());
        ASSERT_EQ(page.size(), offset < 6 ? 3u : 1u);
        for (size_t i = 0; i < page.size(); ++i) {
            // Ranks count from 1 over the whole board, not within the page: the first entry at
            // offset 3 has rank 4.
            EXPECT_EQ(page[i].rank, offset + int64_t(i) + 1);
            seen.push_back(page[i].score);
        }
    }
    std::vector<int64_t> expected;
    for (int i = 0; i < 7; ++i)
        expected.push_back((i * 37) % 11 * 100);
    // Sorting through reverse iterators puts the largest first: 900, 800, 500, 400, 200, 100, 0.
    std::sort(expected.rbegin(), expected.rend());
    EXPECT_EQ(seen, expected);
    std::vector<ParseGameCloud::Entry> page;
    // A page of 101 entries is refused as bad input, not cut down to a smaller one.
    EXPECT_EQ(phones[0]->cloud->topScores(phones[0]->player.id, board, 0, 101, page).status, ServicesStatus::BadInput);
}

TEST_F(HostedServerTest, AnEndedSessionIsRenewedWithTheAccountKey) {
    Phone p;
    p.signUp("Renewed");
    std::string old = p.token();
    // The session is ended behind the phone's back: its store still holds the old token, so the
    // commit below sets out with a session the server no longer knows.
    ASSERT_EQ(raw("POST", "/logout", "{}", old).http, 200);
    SavedGameMetadata m;
    CloudOutcome o = p.cloud->commitSave(p.player.id, "MySaveGame", 0, {7}, 1, "", m);
    ASSERT_TRUE(o.ok()) << o.error;
    // A different token in the store shows that the renewed sign-in was kept, and the lookup below
    // that it still belongs to the same player.
    EXPECT_NE(p.token(), old);
    CloudPlayer found;
    ASSERT_TRUE(p.cloud->findPlayer(p.player.id, found).ok());
    EXPECT_EQ(found.name, "Renewed");
}

// Plain http is accepted for the loopback names only. Other addresses need https, and a user name,
// a query, a missing host, a space or a port above 65535 is refused. checkUrl returns an empty
// string for an accepted address.
TEST(HostedCloudAddress, OnlyTlsLeavesThisMachine) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"http://127.0.0.1:1337/parse", true},       {"http://localhost:1337/parse/", true},
        {"https://games.example.org/parse", true},    {"http://games.example.org/parse", false},
        {"ftp://127.0.0.1/parse", false},             {"https://user@games.example.org/", false},
        {"https://games.example.org/p?x=1", false},   {"http://127.0.0.1:99999/parse", false},
        {"https:///parse", false},                    {"https://games example/parse", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseGameCloud::checkUrl(c.url).empty(), c.ok) << c.url << ": " << ParseGameCloud::checkUrl(c.url);
    // Object ids are the same number on every device; anything else is no player.
    EXPECT_EQ(ParseGameCloud::playerIdOf("0000000001"), 1);
    // The ten characters are read as a base 62 number in which z is the highest digit, 61. Ten of
    // them give 62^10 - 1, which still fits in an int64_t.
    EXPECT_EQ(ParseGameCloud::playerIdOf("zzzzzzzzzz"), 839299365868340223);
    // 0 stands for no player, here for a wrong length and below for a character that is not a
    // digit.
    EXPECT_EQ(ParseGameCloud::playerIdOf("short"), 0);
    EXPECT_EQ(ParseGameCloud::playerIdOf("bad!bad!ba"), 0);
}

TEST(HostedCloudAddress, ADeadServerIsANetworkErrorAndNoSignInIsKept) {
    Log::setEcho(false);
    auto store = std::make_shared<SettingsStore>();
    store->openInMemory();
    ParseGameCloud cloud("http://127.0.0.1:9/parse", ParseGameCloud::defaultAppId, store); // discard port
    CloudPlayer p;
    EXPECT_EQ(cloud.addPlayer("Nobody", p).status, ServicesStatus::NetworkError);
    std::vector<CloudPlayer> players;
    // The list must succeed with no server to ask, so it has to come from the device's store,
    // where the failed addPlayer must have left nothing.
    ASSERT_TRUE(cloud.listPlayers(players).ok());
    EXPECT_TRUE(players.empty());
    Log::setEcho(true);
}

} // namespace
