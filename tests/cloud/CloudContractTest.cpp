// One contract for every cloud the game plays on: what a player signs in as, saves, scores and
// unlocks comes back the same from the data folder's database, the services server and the
// hosted server, and so do the saved-game rules when two devices race.

#include "cloud/CloudBackends.h"

#include "platform/core/Log.h"
#include "platform/services/SavedGameRules.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

// Played times are in milliseconds, so 5 * minute is 300000.
constexpr int64_t minute = 60 * 1000;

std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// "from level 9", or "from 256 bytes" for what is not short text.
std::string describe(const std::string& data) {
    // Control characters must not get through, since a description holding one is refused by
    // commitSave. Bytes of 127 and up fail the test as well, whether char is signed (negative, so
    // below the space) or not.
    bool text = data.size() <= 40 && std::all_of(data.begin(), data.end(), [](char c) { return c >= ' ' && c < 127; });
    return text ? "from " + data : "from " + std::to_string(data.size()) + " bytes";
}

// Names no other test or earlier run has used: the hosted server keeps its data between runs.
std::string unique(const std::string& what) {
    // Seeded once per process; the process id and the random number together keep names apart
    // between runs and between test processes running side by side.
    static std::mt19937_64 random{std::random_device{}()};
    return what + "-" + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000000);
}

// Each test gets a fresh backend of the kind named by its parameter. The helpers use EXPECT rather
// than ASSERT because they return values, and a fatal assertion can only be used in a function
// returning void; after a failure they go on and return whatever was filled in.
class CloudContract : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        Log::setEcho(false);
        backend = CloudBackend::make(GetParam());
        std::string why = backend->unavailable();
        // Matches only the prefix HostedServer writes when the machine has no database. That skips
        // the test, while any other reason, such as a missing server.json or a server that did not
        // start, fails it at the next line.
        if (why.rfind("PostgreSQL cannot run", 0) == 0) GTEST_SKIP() << why;
        ASSERT_EQ(why, "");
    }
    // Also runs when SetUp skips or fails, so the echo comes back on for the tests that follow.
    void TearDown() override { Log::setEcho(true); }

    CloudPlayer signUp(GameCloud& cloud, const std::string& name) {
        CloudPlayer p;
        CloudOutcome o = cloud.addPlayer(name, p);
        EXPECT_TRUE(o.ok()) << o.error;
        return p;
    }
    // The base is the revision the device last saw, 0 for a save that does not exist yet. A commit
    // from an older base can still be ok, so callers check the returned revision to learn what
    // happened.
    SavedGameMetadata commit(GameCloud& cloud, int64_t player, const std::string& name, int64_t base,
                             const std::string& data, int64_t playedMs) {
        SavedGameMetadata m;
        CloudOutcome o = cloud.commitSave(player, name, base, bytes(data), playedMs, describe(data), m);
        EXPECT_TRUE(o.ok()) << o.error;
        return m;
    }
    // A name with no save is not an error here: it opens as empty data with revision 0, and
    // several tests rely on that to show that a save is absent.
    std::string open(GameCloud& cloud, int64_t player, const std::string& name, SavedGameMetadata* meta = nullptr) {
        SavedGameMetadata m;
        std::vector<uint8_t> data;
        CloudOutcome o = cloud.openSave(player, name, ConflictPolicy::LongestPlaytime, m, data);
        EXPECT_TRUE(o.ok()) << o.error;
        if (meta) *meta = m;
        return {data.begin(), data.end()};
    }

    std::unique_ptr<CloudBackend> backend;
};

TEST_P(CloudContract, APlayerSignsInOnOneDeviceAndIsFoundOnAnother) {
    auto a = backend->device(), b = backend->device();
    CloudPlayer ann = signUp(*a, "Ann Åberg");
    EXPECT_GT(ann.id, 0);
    CloudPlayer again;
    ASSERT_TRUE(a->addPlayer("Ann Åberg", again).ok());
    EXPECT_EQ(again.id, ann.id); // a name taken on this cloud gives that player
    ASSERT_TRUE(backend->sharePlayer(*a, ann.id, *b));
    CloudPlayer found;
    CloudOutcome o = b->findPlayer(ann.id, found);
    ASSERT_TRUE(o.ok()) << o.error;
    EXPECT_EQ(found.name, "Ann Åberg");
    std::vector<CloudPlayer> players;
    ASSERT_TRUE(b->listPlayers(players).ok());
    EXPECT_TRUE(std::any_of(players.begin(), players.end(), [&](const CloudPlayer& p) { return p.id == ann.id; }));

    // One name for each rule: empty, only spaces, 41 characters long, and holding a control
    // character.
    for (std::string bad : {std::string(), std::string("   "), std::string(41, 'x'), std::string("tab\there")}) {
        CloudPlayer p;
        EXPECT_EQ(a->addPlayer(bad, p).status, ServicesStatus::BadInput) << "\"" << bad << "\"";
    }
}

TEST_P(CloudContract, ASavedGameComesBackByteForByteAndRevisionByRevision) {
    auto cloud = backend->device();
    CloudPlayer p = signUp(*cloud, "Saver");
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    // Exactly at the limit, so it must be accepted; one byte more is refused in
    // BadAndHugeSavesAreRefusedAndChangeNothing. The fill varies from byte to byte so that shifted
    // or cut data shows up: byte 1 is 7919 >> 3 = 989, stored as 989 - 3 * 256 = 221.
    std::string big(CloudLimits::maxSaveBytes, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) >> 3);

    SavedGameMetadata never;
    EXPECT_EQ(open(*cloud, p.id, "MySaveGame", &never), "");
    EXPECT_EQ(never.revision, 0);
    SavedGameMetadata first = commit(*cloud, p.id, "MySaveGame", 0, all, 5 * minute);
    EXPECT_EQ(first.revision, 1);
    SavedGameMetadata m;
    EXPECT_EQ(open(*cloud, p.id, "MySaveGame", &m), all);
    EXPECT_EQ(m.revision, 1);
    EXPECT_EQ(m.playedTimeMs, 5 * minute);
    EXPECT_EQ(m.description, "from 256 bytes");
    EXPECT_GT(m.modifiedUnixMs, 0);

    EXPECT_EQ(commit(*cloud, p.id, "MySaveGame", 1, big, 6 * minute).revision, 2);
    EXPECT_EQ(open(*cloud, p.id, "MySaveGame", &m), big);
    EXPECT_EQ(m.revision, 2);
    // Written last, so it must lead the list even though its played time is the shortest.
    commit(*cloud, p.id, "Second", 0, "other", 1);
    std::vector<SavedGameMetadata> list;
    ASSERT_TRUE(cloud->listSaves(p.id, list).ok());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Second"); // most recently modified first
    EXPECT_EQ(list[1].name, "MySaveGame");
    EXPECT_EQ(list[1].revision, 2);

    ASSERT_TRUE(cloud->deleteSave(p.id, "MySaveGame").ok());
    // After the delete the name behaves as if it had never been saved, back at revision 0.
    EXPECT_EQ(open(*cloud, p.id, "MySaveGame", &m), "");
    EXPECT_EQ(m.revision, 0);
    EXPECT_EQ(cloud->deleteSave(p.id, "MySaveGame").status, ServicesStatus::NotFound);
}

TEST_P(CloudContract, TwoDevicesSettleByTheLongestPlayedAndKeepTheOtherVersion) {
    auto a = backend->device(), b = backend->device();
    CloudPlayer p = signUp(*a, "Two Phones");
    ASSERT_TRUE(backend->sharePlayer(*a, p.id, *b));
    commit(*a, p.id, "MySaveGame", 0, "level 7", 58 * minute);

    // Both open revision 1; B plays on and saves first, A saves later from the same revision.
    EXPECT_EQ(commit(*b, p.id, "MySaveGame", 1, "level 9", 63 * minute).revision, 2);
    // The base is 1 but the cloud is at 2, so this is a conflict. It still reports ok, and A
    // learns of it only from the revision. With 59 minutes against 63 it loses when the save is
    // next opened.
    SavedGameMetadata late = commit(*a, p.id, "MySaveGame", 1, "level 7 again", 59 * minute);
    EXPECT_EQ(late.revision, 2); // kept beside revision 2 for the next open

    SavedGameMetadata m;
    // This open settles the conflict: the 63 minute version stays under its own name and the 59
    // minute one moves to the first other-version name, where B finds it below.
    EXPECT_EQ(open(*a, p.id, "MySaveGame", &m), "level 9");
    EXPECT_EQ(m.playedTimeMs, 63 * minute);
    EXPECT_EQ(open(*b, p.id, "MySaveGame"), "level 9");
    std::string other = SavedGameRules::otherVersionName("MySaveGame", 1);
    EXPECT_EQ(open(*b, p.id, other, &m), "level 7 again");
    EXPECT_EQ(m.description, "Other version: from level 7 again");

    // A device that knew a cloud since reset is refused, not accepted and dropped.
    SavedGameMetadata refused;
    // 40 is far beyond any revision written here. The 90 minutes would win on playtime, so the
    // refusal can only come from the base.
    CloudOutcome o = a->commitSave(p.id, "MySaveGame", 40, bytes("stale"), 90 * minute, "", refused);
    EXPECT_EQ(o.status, ServicesStatus::Conflict) << o.error;
    EXPECT_EQ(open(*a, p.id, "MySaveGame"), "level 9");
}

// Commits from the same revision at the same moment: one becomes the next revision, the other
// waits beside it, and the open that follows loses neither.
TEST_P(CloudContract, RacingCommitsNeverBothWin) {
    auto first = backend->device();
    CloudPlayer p = signUp(*first, "Racer");
    std::vector<std::shared_ptr<GameCloud>> phones{first};
    for (int i = 1; i < 4; ++i) {
        phones.push_back(backend->device());
        ASSERT_TRUE(backend->sharePlayer(*first, p.id, *phones.back()));
    }
    commit(*first, p.id, "Race", 0, "start", 1);
    // Sized before the threads start, so each thread writes only its own element and needs no
    // lock.
    std::vector<SavedGameMetadata> results(phones.size());
    std::vector<CloudOutcome> outcomes(phones.size());
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < phones.size(); ++i)
        threads.emplace_back([&, i] {
            // Each thread counts itself in and spins until all four have, so that the commits
            // start as close together as possible.
            ++ready;
            while (ready < int(phones.size()))
                std::this_thread::yield();
            // All four commit from revision 1, with 10, 11, 12 and 13 minutes played. Phone 3
            // therefore wins on playtime whichever commit arrives first.
            outcomes[i] = phones[i]->commitSave(p.id, "Race", 1, bytes("phone " + std::to_string(i)),
                                                int64_t(10 + i) * minute, "phone", results[i]);
        });
    for (auto& t : threads)
        t.join();
    for (size_t i = 0; i < phones.size(); ++i) {
        ASSERT_TRUE(outcomes[i].ok()) << outcomes[i].error;
        EXPECT_EQ(results[i].revision, 2); // one wrote revision 2, the others wait beside it
    }
    // The longest played is kept and every other version is there to pick: had two commits both
    // written revision 2, one of them would be gone.
    SavedGameMetadata m;
    EXPECT_EQ(open(*first, p.id, "Race", &m), "phone 3");
    // A multiset, so a version kept twice fails the comparison just as a lost one does. Slots with
    // no save open as empty and are passed over.
    std::multiset<std::string> found{"phone 3"};
    for (int n = 1; n <= SavedGameRules::maxOtherVersions; ++n)
        if (std::string d = open(*first, p.id, SavedGameRules::otherVersionName("Race", n)); !d.empty())
            found.insert(d);
    EXPECT_EQ(found, (std::multiset<std::string>{"phone 0", "phone 1", "phone 2", "phone 3"}));
}

TEST_P(CloudContract, ScoresKeepTheBestAndRankEveryPlayer) {
    auto cloud = backend->device();
    // The player count and ranks below are exact, so the board must hold no scores from earlier
    // runs on the hosted server.
    std::string board = unique("board"), empty = unique("empty");
    std::vector<CloudPlayer> players;
    for (const char* name : {"Low", "High", "Middle"})
        players.push_back(signUp(*cloud, name));
    int64_t scores[] = {100, 900, 500};
    for (size_t i = 0; i < players.size(); ++i) {
        ASSERT_TRUE(cloud->reportScore(players[i].id, board, scores[i]).ok());
        ASSERT_TRUE(cloud->reportScore(players[i].id, board, scores[i] - 50).ok()); // a worse run later
    }
    // In the order the players signed up: 100 is third, 900 first and 500 second. The later, lower
    // reports of 50, 850 and 450 must not change a best.
    int64_t expectedRank[] = {3, 1, 2};
    for (size_t i = 0; i < players.size(); ++i) {
        std::vector<BoardStanding> s;
        CloudOutcome o = cloud->standings(players[i].id, {board, empty}, s);
        ASSERT_TRUE(o.ok()) << o.error;
        ASSERT_EQ(s.size(), 2u);
        EXPECT_TRUE(s[0].hasScore);
        EXPECT_EQ(s[0].best, scores[i]);
        EXPECT_EQ(s[0].rank, expectedRank[i]);
        EXPECT_EQ(s[0].players, 3);
        // A board nobody has scored on still gets its entry, in the order asked for, with rank 0
        // standing for no rank.
        EXPECT_FALSE(s[1].hasScore);
        EXPECT_EQ(s[1].rank, 0);
    }
    EXPECT_EQ(cloud->reportScore(players[0].id, "no spaces", 1).status, ServicesStatus::BadInput);
}

TEST_P(CloudContract, AchievementsKeepTheirHighestProgressAndUnlockOnce) {
    auto cloud = backend->device();
    CloudPlayer p = signUp(*cloud, "Climber");
    ASSERT_TRUE(cloud->reportAchievement(p.id, "first_steps", 50).ok());
    // Lower than the 50 already reported, so it is accepted but has no effect.
    ASSERT_TRUE(cloud->reportAchievement(p.id, "first_steps", 30).ok());
    ASSERT_TRUE(cloud->reportAchievement(p.id, "all_stars", 100).ok());
    std::vector<AchievementState> list;
    ASSERT_TRUE(cloud->achievements(p.id, list).ok());
    ASSERT_EQ(list.size(), 2u);
    // The list comes back ordered by id, not by time of report: all_stars was reported last and is
    // first.
    EXPECT_EQ(list[0].id, "all_stars");
    EXPECT_EQ(list[0].progress, 100);
    EXPECT_GT(list[0].unlockedUnixMs, 0);
    EXPECT_EQ(list[1].id, "first_steps");
    EXPECT_EQ(list[1].progress, 50);
    EXPECT_EQ(list[1].unlockedUnixMs, 0);
    // Kept to show that reporting a finished achievement again does not move its unlock time.
    int64_t unlocked = list[0].unlockedUnixMs;
    ASSERT_TRUE(cloud->reportAchievement(p.id, "all_stars", 100).ok());
    ASSERT_TRUE(cloud->achievements(p.id, list).ok());
    EXPECT_EQ(list[0].unlockedUnixMs, unlocked);
    // Past the ends is the end; what is not a number is refused.
    ASSERT_TRUE(cloud->reportAchievement(p.id, "first_steps", -1).ok());
    // 150 is stored as 100 and unlocks, and the -1 before it counts as 0, which leaves the earlier
    // 50 standing.
    ASSERT_TRUE(cloud->reportAchievement(p.id, "overdone", 150).ok());
    EXPECT_EQ(cloud->reportAchievement(p.id, "first_steps", std::nan("")).status, ServicesStatus::BadInput);
    EXPECT_EQ(cloud->reportAchievement(p.id, "no spaces", 1).status, ServicesStatus::BadInput);
    ASSERT_TRUE(cloud->achievements(p.id, list).ok());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].progress, 50);
    EXPECT_EQ(list[2].id, "overdone");
    EXPECT_EQ(list[2].progress, 100);
    EXPECT_GT(list[2].unlockedUnixMs, 0);
}

TEST_P(CloudContract, BadAndHugeSavesAreRefusedAndChangeNothing) {
    auto cloud = backend->device();
    CloudPlayer p = signUp(*cloud, "Careful");
    commit(*cloud, p.id, "Kept", 0, "kept", 1);
    // Each case breaks one rule and keeps the other fields acceptable, so a refusal points at the
    // rule named in what.
    struct Case {
        const char* what;
        std::string name;
        size_t size;
        int64_t played;
        std::string description;
    } cases[] = {
        {"an empty name", "", 1, 0, ""},
        {"a path as a name", "../Kept", 1, 0, ""},
        {"a name of 101 characters", std::string(101, 'n'), 1, 0, ""},
        {"a save over 3 MiB", "Kept", CloudLimits::maxSaveBytes + 1, 0, ""},
        {"a negative played time", "Kept", 1, -1, ""},
        {"a control character in the description", "Kept", 1, 0, "bell\a"},
        {"a description over 1000 bytes", "Kept", 1, 0, std::string(1001, 'd')},
        {"a description that is not UTF-8", "Kept", 1, 0, "\xff\xfe"},
    };
    for (const Case& c : cases) {
        SavedGameMetadata m;
        // The base is 1, the current revision of Kept, so the cases under that name cannot be
        // turned down as conflicts instead.
        CloudOutcome o = cloud->commitSave(p.id, c.name, 1, std::vector<uint8_t>(c.size, 1), c.played,
                                           c.description, m);
        EXPECT_EQ(o.status, ServicesStatus::BadInput) << c.what;
    }
    SavedGameMetadata m;
    // Both the data and the revision are checked, since a refused commit must not use up a
    // revision either.
    EXPECT_EQ(open(*cloud, p.id, "Kept", &m), "kept");
    EXPECT_EQ(m.revision, 1);
}

TEST_P(CloudContract, ADeviceReachesOnlyItsOwnPlayersSaves) {
    if (!backend->hasAccounts())
        GTEST_SKIP() << "every player of this cloud is on one device or one trusted machine: it has no accounts";
    auto mine = backend->device(), theirs = backend->device();
    CloudPlayer me = signUp(*mine, "Me");
    CloudPlayer them = signUp(*theirs, "Them");
    commit(*theirs, them.id, "MySaveGame", 0, "their progress", 10 * minute);
    SavedGameMetadata m;
    std::vector<uint8_t> data;
    // The base matches their save's real revision and the 99 minutes beat their 10, so nothing but
    // the missing sign-in can stop this commit.
    EXPECT_EQ(mine->commitSave(them.id, "MySaveGame", 1, bytes("overwritten"), 99 * minute, "", m).status,
              ServicesStatus::NotSignedIn);
    EXPECT_EQ(mine->openSave(them.id, "MySaveGame", ConflictPolicy::LongestPlaytime, m, data).status,
              ServicesStatus::NotSignedIn);
    // My own saved game of that name is mine alone.
    EXPECT_EQ(open(*mine, me.id, "MySaveGame"), "");
    // Read through their own device, to show that the refused commit left the save as it was.
    EXPECT_EQ(open(*theirs, them.id, "MySaveGame"), "their progress");
}

// The parameter both selects the backend in CloudBackend::make and names the test. GoogleTest
// takes only letters, digits and underscores in such names, so a new kind must keep to them; a
// kind that make() does not know would silently run as Hosted.
INSTANTIATE_TEST_SUITE_P(Clouds, CloudContract, ::testing::Values("Embedded", "ServicesServer", "Hosted"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

} // namespace
