// The services server on 127.0.0.1: two game instances with their own data folders sharing one
// cloud, a conflict between their saves, requests the server must refuse, answers the client
// must not trust, and the canopy --services-server command, going down and coming back while
// two phones save.

#include "platform/services/server/ServicesServer.h"

#include "DeviceServicesFixture.h"
#include "platform/services/local/HttpGameCloud.h"
#include "platform/services/ServicesWire.h"
#include "platform/store/SettingsStore.h"
#include "services/CloudSaver.h"

#include <arpa/inet.h>
#include <csignal>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <chrono>
#include <thread>

extern char** environ;

namespace {

constexpr int64_t minute = 60 * 1000; // ms

size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// One request as any program could send it; returns the HTTP status.
long rawRequest(const std::string& method, const std::string& url, const std::vector<std::string>& headers,
                const std::string& body, std::string& answer) {
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    for (const std::string& h : headers)
        list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (!body.empty()) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return status;
}

class SharedCloud : public DeviceServicesFixture {
protected:
    SharedCloud() {
        cloud.open(folder("cloud"));
        std::string error;
        EXPECT_TRUE(server.start(cloud, 0, error)) << error;
    }
    ~SharedCloud() override {
        devices.clear();
        server.stop();
    }
    std::shared_ptr<GameCloud> client() { return std::make_shared<HttpGameCloud>(server.url()); }

    void signIn(DeviceGameServices& d, const std::string& button) {
        GameServices::use(&d);
        bool ok = false;
        d.authenticate([&](bool r) { ok = r; });
        settle();
        click(button);
        settle();
        EXPECT_TRUE(ok) << button;
    }
    SavedGame open(DeviceGameServices& d) {
        SavedGame game;
        d.openSavedGame("MySaveGame", DataSource::ReadCacheOrNetwork, ConflictPolicy::LongestPlaytime,
                        [&](ServicesStatus s, SavedGame g) {
                            EXPECT_EQ(s, ServicesStatus::Success);
                            game = g;
                        });
        settle();
        return game;
    }
    void commit(DeviceGameServices& d, const SavedGame& game, const std::string& bytes, int64_t playedMs) {
        SavedGameUpdate update;
        update.playedTimeMs = playedMs;
        update.description = "from " + bytes;
        ServicesStatus status = ServicesStatus::Internal;
        d.commitSavedGame(game, {bytes.begin(), bytes.end()}, update,
                          [&](ServicesStatus s, SavedGameMetadata) { status = s; });
        settle();
        EXPECT_EQ(status, ServicesStatus::Success);
    }
    std::string read(DeviceGameServices& d, const SavedGame& game) {
        std::string out = "(not read)";
        d.readSavedGame(game, [&](ServicesStatus s, std::vector<uint8_t> b) {
            if (s == ServicesStatus::Success) out.assign(b.begin(), b.end());
        });
        settle();
        return out;
    }

    ServicesDatabase cloud;
    ServicesServer server;
};

TEST_F(SharedCloud, TwoInstancesWithTheirOwnDataFoldersShareOneCloud) {
    DeviceGameServices& a = device("phoneA", client());
    DeviceGameServices& b = device("phoneB", client());
    signIn(a, "NewPlayer");
    EXPECT_EQ(a.playerName(), "Player 1");
    a.reportScore(GPGSIds::leaderboard_top_score, 700);
    a.reportAchievement(GPGSIds::achievement_play_first_time, 100);
    a.enableSavedGames();
    commit(a, open(a), "progress of phone A", 10 * minute);

    // The second phone finds the player made on the first and signs in as it.
    signIn(b, "Player Player 1");
    EXPECT_EQ(b.playerName(), "Player 1");
    b.enableSavedGames();
    SavedGame game = open(b);
    EXPECT_EQ(game.metadata.playedTimeMs, 10 * minute);
    EXPECT_EQ(game.metadata.description, "from progress of phone A");
    EXPECT_EQ(read(b, game), "progress of phone A");
    b.showLeaderboards();
    settle();
    EXPECT_EQ(textOf(find(onScreen("Top score"), "Best")), "700");
    click("Close");

    // Each phone keeps only its own sign-in; the players live on the server's side.
    for (int phone : {0, 1}) {
        std::vector<CloudPlayer> players;
        ASSERT_TRUE(databases[size_t(phone)]->listPlayers(players).ok());
        EXPECT_TRUE(players.empty());
        ASSERT_TRUE(databases[size_t(phone)]->rememberedPlayer());
    }
    std::vector<CloudPlayer> players;
    ASSERT_TRUE(cloud.listPlayers(players).ok());
    ASSERT_EQ(players.size(), 1u);
}

TEST_F(SharedCloud, AConflictBetweenTwoPhonesKeepsTheNewerProgress) {
    DeviceGameServices& a = device("phoneA", client());
    DeviceGameServices& b = device("phoneB", client());
    signIn(a, "NewPlayer");
    signIn(b, "Player Player 1");
    a.enableSavedGames();
    b.enableSavedGames();
    commit(a, open(a), "level 7", 58 * minute);

    // Both phones open the 58-minute save. B plays on for 5 minutes and saves; A, which played
    // one more minute on the old save, commits last. Grown played times make B's the longest;
    // wrapped at 60 minutes, B's 63 would have become 4 and lost to A's 59.
    SavedGame onA = open(a), onB = open(b);
    commit(b, onB, "level 9", CloudSaver::NextPlayedTime(onB.metadata.playedTimeMs, 5 * 60.0));
    commit(a, onA, "level 7 again", CloudSaver::NextPlayedTime(onA.metadata.playedTimeMs, 60.0));
    SavedGame settled = open(a);
    EXPECT_EQ(read(a, settled), "level 9");
    EXPECT_EQ(settled.metadata.playedTimeMs, 63 * minute);
    EXPECT_EQ(read(b, open(b)), "level 9");
}

TEST_F(SharedCloud, WithTheServerDownTheLastVersionOpensFromTheDevicesCopy) {
    DeviceGameServices& a = device("phoneA", client());
    signIn(a, "NewPlayer");
    a.enableSavedGames();
    commit(a, open(a), "level 4", 20 * minute);
    const int port = server.port();
    server.stop();

    ServicesStatus status = ServicesStatus::Success;
    a.openSavedGame("MySaveGame", DataSource::ReadNetworkOnly, ConflictPolicy::LongestPlaytime,
                    [&](ServicesStatus s, SavedGame) { status = s; });
    settle();
    EXPECT_EQ(status, ServicesStatus::NetworkError);
    Log::mark();
    SavedGame offline = open(a); // from the cache, else the network
    EXPECT_EQ(read(a, offline), "level 4");
    EXPECT_EQ(offline.metadata.playedTimeMs, 20 * minute);
    EXPECT_TRUE(Log::containsSinceMark("opened from this device's copy (revision 1)"));
    // A save waits on this device for the server; signing in a new device needs the server.
    a.commitSavedGame(offline, {1}, {}, [&](ServicesStatus s, SavedGameMetadata) { status = s; });
    settle();
    EXPECT_EQ(status, ServicesStatus::Queued);
    EXPECT_EQ(databases[0]->pendingCommits().size(), 1u);
    DeviceGameServices& b = device("phoneB", client());
    bool ok = true;
    b.authenticate([&](bool r) { ok = r; });
    settle();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(screen());
    EXPECT_TRUE(a.isSignedIn()); // a device that cannot check its player stays signed in

    // The server comes back without the version that save was made from (its data was reset):
    // the kept save is refused, not taken and dropped later, and it leaves the queue.
    std::optional<CloudPlayer> me = databases[0]->rememberedPlayer();
    ASSERT_TRUE(me);
    ASSERT_TRUE(cloud.deleteSave(me->id, "MySaveGame").ok());
    std::string error;
    ASSERT_TRUE(server.start(cloud, port, error)) << error;
    ServicesStatus sent = ServicesStatus::Internal;
    a.setQueuedCommitListener([&](const std::string&, ServicesStatus s, SavedGameMetadata) { sent = s; });
    a.reportScore(GPGSIds::leaderboard_top_score, 5); // the next request sends the kept save first
    settle();
    EXPECT_EQ(sent, ServicesStatus::Conflict);
    EXPECT_TRUE(databases[0]->pendingCommits().empty());
    std::vector<SavedGameMetadata> saves;
    ASSERT_TRUE(cloud.listSaves(me->id, saves).ok());
    EXPECT_TRUE(saves.empty());
}

TEST_F(SharedCloud, TheServerRefusesWhatIsNotAGameRequest) {
    const std::string base = server.url();
    const std::string marker = std::string(ServicesWire::markerHeader) + ": 1";
    CloudPlayer p;
    ASSERT_TRUE(cloud.addPlayer("P", p).ok());
    struct Case {
        const char* what;
        std::string method, path;
        std::vector<std::string> headers;
        std::string body;
        long status;
        const char* said; // in the answer
    };
    const std::string json = "Content-Type: application/json";
    const std::vector<Case> cases = {
        {"no marker header (a web page)", "GET", "/v1/players", {}, "", 403, "not a game-services request"},
        {"another host name (rebinding)",
         "GET",
         "/v1/players",
         {marker, "Host: games.example.com"},
         "",
         403,
         "127.0.0.1 only"},
        {"not JSON", "POST", "/v1/players", {marker, json}, "name=x", 400, "must be a JSON object"},
        {"JSON nested 100,000 deep",
         "POST",
         "/v1/players",
         {marker, json},
         "{\"name\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         400,
         "nest deeper than 256 levels"},
        {"a name of the wrong type",
         "POST",
         "/v1/players",
         {marker, json},
         "{\"name\": 5}",
         400,
         "is missing or of the wrong type"},
        {"bytes that are not base64",
         "POST",
         "/v1/players/1/saves/MySaveGame/commit",
         {marker, json},
         "{\"baseRevision\": 0, \"playedTimeMs\": 0, \"description\": \"\", \"data\": \"!!!!\"}",
         400,
         "base64"},
        {"a path out of the saved games",
         "DELETE",
         "/v1/players/1/saves/../../etc",
         {marker},
         "",
         404,
         "no such request"},
        {"a player that is no number", "GET", "/v1/players/one", {marker}, "", 404, "no such request"},
        {"an unknown player", "GET", "/v1/players/77", {marker}, "", 404, "no player 77"},
        {"a commit from a revision the server never had",
         "POST",
         "/v1/players/1/saves/MySaveGame/commit",
         {marker, json},
         "{\"baseRevision\": 7, \"playedTimeMs\": 0, \"description\": \"\", \"data\": \"\"}",
         409,
         "never had"},
        {"a policy it does not know",
         "POST",
         "/v1/players/1/saves/MySaveGame/open",
         {marker, json},
         "{\"policy\": \"mine\"}",
         400,
         "longestPlaytime or mostRecentlySaved"},
    };
    for (const Case& c : cases) {
        std::string answer;
        EXPECT_EQ(rawRequest(c.method, base + c.path, c.headers, c.body, answer), c.status)
            << c.what << ": " << answer;
        EXPECT_NE(answer.find(c.said), std::string::npos) << c.what << ": " << answer;
    }
    std::vector<SavedGameMetadata> saves;
    ASSERT_TRUE(cloud.listSaves(p.id, saves).ok());
    EXPECT_TRUE(saves.empty());
}

// Answers every connection with the same bytes, as a broken or foreign server would.
class FakeServer {
public:
    explicit FakeServer(std::string reply) : reply_(std::move(reply)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(fd_, 4);
        thread_ = std::thread([this] {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            char buf[4096];
            (void)recv(c, buf, sizeof buf, 0);
            (void)send(c, reply_.data(), reply_.size(), 0);
            close(c);
        });
    }
    ~FakeServer() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(ServicesClient, OnlyThisMachineAndOnlyWellFormedAnswers) {
    for (const char* url : {"http://games.example.com:47615", "https://127.0.0.1:47615", "http://127.0.0.1",
                            "http://127.0.0.1:99999", "http://10.0.0.2:80"}) {
        HttpGameCloud c(url);
        EXPECT_FALSE(c.valid()) << url;
        std::vector<CloudPlayer> players;
        EXPECT_EQ(c.listPlayers(players).status, ServicesStatus::NetworkError) << url;
    }
    EXPECT_TRUE(HttpGameCloud("http://localhost:47615/").valid());

    struct Case {
        const char* what;
        std::string reply;
        ServicesStatus status;
        const char* said;
    };
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: ";
    auto answer = [&](const std::string& body) {
        return head + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const Case cases[] = {
        {"success without the list", answer("{\"status\": \"success\"}"), ServicesStatus::Internal,
         "no player list"},
        {"a player without a name", answer("{\"status\": \"success\", \"players\": [{\"id\": 3}]}"),
         ServicesStatus::Internal, "not {id, name}"},
        {"not JSON", answer("<html>hello</html>"), ServicesStatus::Internal, "without a known status"},
        {"an unknown status", answer("{\"status\": \"maybe\"}"), ServicesStatus::Internal,
         "without a known status"},
        {"a refusal passed on", answer("{\"status\": \"badInput\", \"error\": \"too big\"}"),
         ServicesStatus::BadInput, "too big"},
    };
    for (const Case& c : cases) {
        FakeServer fake(c.reply);
        HttpGameCloud client(fake.url());
        std::vector<CloudPlayer> players;
        CloudOutcome o = client.listPlayers(players);
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_NE(o.error.find(c.said), std::string::npos) << c.what << ": " << o.error;
        EXPECT_TRUE(players.empty()) << c.what;
    }
}

// Starts canopy --services-server --port 0 and returns its address from what it prints.
pid_t startServerProgram(const std::string& dataDir, std::string& url, int port = 0) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {CANOPY_BINARY,          "--services-server", "--port",
                                     std::to_string(port), "--data-dir",        dataDir};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, CANOPY_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char c;
    while (pid > 0 && text.find('\n') == std::string::npos && read(out[0], &c, 1) == 1)
        text += c;
    close(out[0]);
    size_t at = text.find("http://127.0.0.1:");
    if (at != std::string::npos) url = text.substr(at, text.find(' ', at) - at);
    return pid;
}

TEST(ServicesServerProgram, ServesUntilStoppedAndKeepsItsData) {
    if (!std::filesystem::exists(CANOPY_BINARY)) GTEST_SKIP() << "canopy is not built";
    Log::setEcho(false);
    std::string dir =
        (std::filesystem::path(::testing::TempDir()) / ("canopy-server-" + std::to_string(getpid())))
            .string();
    std::filesystem::remove_all(dir);
    for (int run = 0; run < 2; ++run) {
        std::string url;
        pid_t pid = startServerProgram(dir, url);
        ASSERT_GT(pid, 0);
        ASSERT_FALSE(url.empty());
        HttpGameCloud c(url);
        std::vector<CloudPlayer> players;
        ASSERT_TRUE(c.listPlayers(players).ok());
        if (run == 0) {
            EXPECT_TRUE(players.empty());
            CloudPlayer p;
            EXPECT_TRUE(c.addPlayer("Kept", p).ok());
        } else {
            ASSERT_EQ(players.size(), 1u); // the second run serves what the first stored
            EXPECT_EQ(players[0].name, "Kept");
        }
        kill(pid, SIGTERM);
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::filesystem::remove_all(dir);
    Log::setEcho(true);
}

// A services server run as its own program (canopy --services-server), stopped and started
// again on the same port like a real server going down and coming back.
class ProgramCloud : public DeviceServicesFixture {
protected:
    ProgramCloud() {
        if (!std::filesystem::exists(CANOPY_BINARY)) return;
        startServer(0);
        if (size_t colon = url.rfind(':'); colon != std::string::npos) port = std::atoi(url.c_str() + colon + 1);
    }
    ~ProgramCloud() override {
        devices.clear();
        stopServer();
    }
    void startServer(int onPort) {
        std::string printed;
        pid = startServerProgram(folder("cloud"), printed, onPort);
        if (url.empty()) url = printed;
    }
    void stopServer() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    void signIn(DeviceGameServices& d, const std::string& button) {
        GameServices::use(&d);
        bool ok = false;
        d.authenticate([&](bool r) { ok = r; });
        settle();
        click(button);
        settle();
        EXPECT_TRUE(ok) << button;
    }
    pid_t pid = -1;
    std::string url;
    int port = 0;
};

// The game's own save and load on two phones: phone B saves level 9 after 63 minutes of play;
// phone A, offline, saves level 4 after 59 from the older version. A keeps its save through a
// restart and sends it when the server is back; the longest played version stays, and A's
// can still be picked from the saved-game screen.
TEST_F(ProgramCloud, TwoPhonesTheOfflineSaveArrivesLaterAndNeitherVersionIsLost) {
    if (!std::filesystem::exists(CANOPY_BINARY)) GTEST_SKIP() << "canopy is not built";
    DeviceGameServices::Options quick;
    quick.retryMs = 20;
    ASSERT_FALSE(url.empty()) << "the services server did not start";
    DeviceGameServices* a = &device("phoneA", std::make_shared<HttpGameCloud>(url), quick);
    DeviceGameServices& b = device("phoneB", std::make_shared<HttpGameCloud>(url));
    signIn(*a, "NewPlayer");
    signIn(b, "Player Player 1");
    b.enableSavedGames();
    Prefs::use(nullptr);
    Prefs::DeleteAll();
    GameServices::use(a);
    GameObject* label = engine.createObject("Status");
    Text* status = label->addComponent<Text>();
    CloudSaver* saver = engine.createObject("CloudSaver")->addComponent<CloudSaver>();
    saver->Status = status;
    frame(); // start: saved games enabled on A, A's queued saves reported to this saver
    CloudSaver::resetPlayedClock();
    auto play = [&](int minutes) { engine.runFrame(float(minutes) * 60.0f); };
    auto progress = [](int level, int coins) {
        Prefs::SetInt("Level", level);
        Prefs::SetInt("Total_Coins", coins);
        Prefs::SetInt("Unlocked_Level", level - 1);
    };

    progress(4, 100);
    play(58);
    saver->SaveGame();
    settle();
    ASSERT_EQ(status->text, "Saved");

    // B takes the save over, plays five minutes more and saves level 9.
    GameServices::use(&b);
    Prefs::DeleteAll();
    saver->LoadGame();
    settle();
    ASSERT_EQ(status->text, "Loaded");
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 100);
    progress(9, 9999);
    play(5);
    saver->SaveGame();
    settle();
    ASSERT_EQ(status->text, "Saved");

    // The server stops. A, which last saw the 58-minute version, plays a minute and saves.
    stopServer();
    GameServices::use(a);
    progress(4, 150);
    play(1);
    saver->SaveGame();
    settle();
    EXPECT_EQ(status->text, "Saved here, sends later");
    std::vector<ServicesDatabase::PendingCommit> kept = databases[0]->pendingCommits();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].baseRevision, 1);
    EXPECT_NEAR(double(kept[0].playedMs), double(59 * minute), 1000); // 58 + 1, not 58 % 60 + 1

    // A's game restarts meanwhile: the save waits in its data folder.
    devices.front().reset();
    databases.front()->close();
    databases.front() = std::make_shared<ServicesDatabase>();
    databases.front()->open(folder("phoneA"));
    devices.front() = std::make_unique<DeviceGameServices>(
        databases.front(), std::make_shared<HttpGameCloud>(url), ServicesCatalogue::fromConfig(), quick);
    a = devices.front().get();
    GameServices::use(a);
    saver->start();
    ASSERT_TRUE(a->isSignedIn());
    ASSERT_EQ(databases.front()->pendingCommits().size(), 1u);

    // The server answers again: A sends its save by itself, and the label says so.
    startServer(port);
    ASSERT_GT(pid, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (status->text != "Saved" && std::chrono::steady_clock::now() < deadline) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(status->text, "Saved");
    EXPECT_TRUE(databases.front()->pendingCommits().empty());

    // Settled by the true played time: B's 63 minutes of level 9 beat A's 59 of level 4.
    Prefs::DeleteAll();
    saver->LoadGame();
    settle();
    EXPECT_EQ(status->text, "Loaded");
    EXPECT_EQ(Prefs::GetInt("Level"), 9);
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 9999);
    EXPECT_NEAR(double(saver->currentGame.metadata.playedTimeMs), double(63 * minute), 1000);

    // A's version is another saved game the player can pick, and picking it brings it back.
    saver->ShowSelectUI();
    settle();
    GameObject* other = onScreen("MySaveGame~other-1");
    ASSERT_TRUE(other && onScreen("MySaveGame"));
    EXPECT_EQ(textOf(find(other, "Played")), "Played 59 min");
    click(other);
    settle();
    EXPECT_EQ(status->text, "Loaded");
    EXPECT_EQ(Prefs::GetInt("Level"), 4);
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 150);
    Prefs::DeleteAll();
}

} // namespace
