// The four SQLite files of the player's (settings, purchases, game services, remote
// configuration) on a real full disk: a small tmpfs filled to the brim. Nothing healthy is moved
// aside, the run goes on from memory with what the files hold, and once space returns every coin
// and every paid purchase is in the files again.

#include "platform/core/Log.h"
#include "platform/net/MainThreadQueue.h"
#include "platform/services/local/LocalRemoteConfig.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/local/ServicesDatabase.h"
#include "platform/services/Store.h"
#include "platform/services/local/StoreLedger.h"
#include "platform/services/local/StoreLocal.h"
#include "platform/store/SettingsStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* storeConfig = R"({"store": {"initSeconds": 0, "purchaseSeconds": 0, "products": [
  {"id": "coins_small", "title": "Small sack", "price": 0.99, "priceText": "$0.99"}]}})";

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class DiskFull : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        MainThreadQueue::clear();
        ASSERT_TRUE(ServicesConfig::loadText(storeConfig, "disk-full-test.json"));
        root = fs::temp_directory_path() /
               ("canopy-disk-full-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        disk = root / "disk";
        fs::create_directories(disk);
        if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m") != 0)
            GTEST_SKIP() << "cannot mount a 16 MiB tmpfs at " << disk << " (" << std::strerror(errno)
                         << "): the full-disk tests need root and permission to mount";
        mounted = true;
        data = disk / "data";
    }
    void TearDown() override {
        if (mounted) ::umount2(disk.c_str(), MNT_DETACH);
        fs::remove_all(root);
        MainThreadQueue::clear();
        ServicesConfig::clear();
        Log::setEcho(true);
    }

    // Writes a filler file until the disk has not one page left.
    void fill() {
        int fd = ::open((disk / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ASSERT_GE(fd, 0);
        std::string page(4096, 'f');
        while (::write(fd, page.data(), page.size()) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }
    void freeSpace() { fs::remove(disk / "filler"); }

    // Every file of the data folder with its bytes.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(data))
            if (e.is_regular_file()) out[e.path().filename().string()] = readAll(e.path());
        return out;
    }

    LocalRemoteConfigSettings remoteSettings() const {
        LocalRemoteConfigSettings s;
        s.storeFile = (data / "remote-config.sqlite").string();
        s.source = (root / "values.json").string();
        return s;
    }

    fs::path root, disk, data;
    bool mounted = false;
};

// What the game had before the disk filled: coins, a paid purchase it had not granted yet, a
// signed-in player and remote values in force.
void storeProgress(const fs::path& data, const std::string& valuesFile) {
    SettingsStore settings;
    ASSERT_TRUE(settings.open(data.string()));
    settings.setInt("Total_Coins", 1234);
    settings.setInt("Unlocked_Level", 7);
    PurchaseLedger ledger;
    ASSERT_TRUE(ledger.open(data.string()));
    ASSERT_FALSE(ledger.record("coins_small", "coins_small").empty());
    ServicesDatabase services;
    ASSERT_TRUE(services.open(data.string()));
    CloudPlayer ann;
    ASSERT_TRUE(services.addPlayer("Ann", ann).ok());
    {
        std::ofstream(valuesFile) << R"({"coins_per_advert": 40})";
        LocalRemoteConfigSettings s;
        s.storeFile = (data / "remote-config.sqlite").string();
        s.source = valuesFile;
        LocalRemoteConfig remote(s);
        remote.fetch(0, nullptr);
        MainThreadQueue::drain();
        ASSERT_TRUE(remote.activateFetched());
    }
}

TEST_F(DiskFull, AStartOnAFullDiskKeepsEveryCoinAndDeliversThePaidPurchaseOnceSpaceReturns) {
    storeProgress(data, (root / "values.json").string());
    const auto before = files();
    ASSERT_EQ(before.size(), 4u) << "each store closed cleanly into its one file";
    fill();
    Log::mark();

    // A whole run on the full disk.
    {
        SettingsStore settings;
        EXPECT_FALSE(settings.open(data.string()));
        EXPECT_EQ(settings.getInt("Total_Coins"), 1234);
        EXPECT_EQ(settings.getInt("Unlocked_Level"), 7);

        // The paid purchase is delivered and granted as on any start.
        auto ledger = std::make_unique<PurchaseLedger>();
        EXPECT_FALSE(ledger->open(data.string()));
        LocalStore store(LocalStoreSettings::fromConfig(), std::move(ledger));
        std::vector<std::string> delivered;
        StoreListener listener;
        listener.processPurchase = [&](const StorePurchase& p) {
            delivered.push_back(p.productId);
            settings.apply(SettingsBatch()
                               .setInt("Total_Coins", settings.getInt("Total_Coins") + 1000)
                               .setString("Granted", p.transactionId));
            return PurchaseProcessing::Complete;
        };
        store.initialize({{"coins_small", ProductType::Consumable, {}}}, listener);
        store.advance(0);
        MainThreadQueue::drain();
        EXPECT_EQ(delivered, std::vector<std::string>{"coins_small"});
        settings.setInt("Total_Coins", settings.getInt("Total_Coins") + 5); // a coin picked up in play

        ServicesDatabase services;
        EXPECT_FALSE(services.open(data.string()));
        std::vector<CloudPlayer> players;
        ASSERT_TRUE(services.listPlayers(players).ok());
        ASSERT_EQ(players.size(), 1u);
        EXPECT_EQ(players[0].name, "Ann");
        CloudPlayer bo;
        EXPECT_TRUE(services.addPlayer("Bo", bo).ok());

        std::ofstream(root / "values.json") << R"({"coins_per_advert": 55})";
        LocalRemoteConfig remote(remoteSettings());
        EXPECT_EQ(remote.getValue("coins_per_advert").text, "40");
        remote.fetch(0, nullptr);
        MainThreadQueue::drain();
        EXPECT_TRUE(remote.activateFetched());

        for (const char* file : {"canopy-store.sqlite", "canopy-purchases.sqlite", "canopy-services.sqlite",
                                 "remote-config.sqlite"})
            EXPECT_TRUE(Log::containsSinceMark((data / file).string() + ": cannot")) << file;
        // Every file as it was: nothing moved aside, nothing half written.
        for (const auto& [name, bytes] : files()) {
            EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
            if (before.count(name)) {
                EXPECT_TRUE(bytes == before.at(name)) << name << " was changed";
            }
        }

        freeSpace();
        EXPECT_TRUE(settings.retryFile());
        // The others write back as they close.
    }

    // The next start finds it all.
    SettingsStore settings;
    ASSERT_TRUE(settings.open(data.string()));
    EXPECT_EQ(settings.getInt("Total_Coins"), 2239);
    EXPECT_EQ(settings.getInt("Unlocked_Level"), 7);
    PurchaseLedger ledger;
    ASSERT_TRUE(ledger.open(data.string()));
    EXPECT_TRUE(ledger.entries(false).empty()) << "the purchase would be granted twice";
    ASSERT_EQ(ledger.entries(true).size(), 1u);
    EXPECT_EQ(settings.getString("Granted"), ledger.entries(true)[0].transactionId);
    ServicesDatabase services;
    ASSERT_TRUE(services.open(data.string()));
    std::vector<CloudPlayer> players;
    ASSERT_TRUE(services.listPlayers(players).ok());
    EXPECT_EQ(players.size(), 2u);
    LocalRemoteConfig remote(remoteSettings());
    EXPECT_EQ(remote.getValue("coins_per_advert").text, "55");
}

TEST_F(DiskFull, ADiskThatFillsInPlayLosesNoWriteAndNoPurchase) {
    SettingsStore settings;
    ASSERT_TRUE(settings.open(data.string()));
    settings.setInt("Total_Coins", 10);
    PurchaseLedger ledger;
    ASSERT_TRUE(ledger.open(data.string()));
    fill();
    Log::mark();

    // Large values, so that the writes outgrow the room the store keeps for its journal.
    const std::string big(64 * 1024, 'x');
    for (int i = 0; i < 40; ++i)
        settings.setString("Blob" + std::to_string(i), big + std::to_string(i));
    EXPECT_TRUE(settings.isInMemory()) << "the disk never refused a write; the test proves nothing";
    EXPECT_TRUE(settings.apply(SettingsBatch().setInt("Total_Coins", 1010).setString("Granted", "T1")));
    std::string paid = ledger.record("coins_small", "coins_small");
    EXPECT_FALSE(paid.empty()) << "a paid purchase was not recorded";
    EXPECT_TRUE(Log::containsSinceMark("canopy-store.sqlite: cannot write it"));
    EXPECT_FALSE(Log::containsSinceMark("value is lost"));

    // Still full: the retry keeps working from memory and leaves the file alone.
    EXPECT_FALSE(settings.retryFile());
    freeSpace();
    settings.close();
    ledger.retryFile();

    SettingsStore again;
    ASSERT_TRUE(again.open(data.string()));
    EXPECT_EQ(again.getInt("Total_Coins"), 1010);
    EXPECT_EQ(again.getString("Granted"), "T1");
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(again.getString("Blob" + std::to_string(i)) == big + std::to_string(i)) << "value " << i << " lost";
    PurchaseLedger ledgerAgain;
    ASSERT_TRUE(ledgerAgain.open((data).string()));
    auto unfinished = ledgerAgain.entries(false);
    ASSERT_EQ(unfinished.size(), 1u);
    EXPECT_EQ(unfinished[0].transactionId, paid);
}

// A data folder the game may read but not write (a read-only mount, where even root cannot
// write): each store shows what it holds, nothing is called damaged and nothing is moved.
TEST_F(DiskFull, AReadOnlyFolderIsReadAndNothingIsMovedAside) {
    storeProgress(data, (root / "values.json").string());
    const auto before = files();
    ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    Log::mark();
    {
        SettingsStore settings;
        EXPECT_FALSE(settings.open(data.string()));
        EXPECT_EQ(settings.getInt("Total_Coins"), 1234);
        settings.setInt("Total_Coins", 1300);
        EXPECT_EQ(settings.getInt("Total_Coins"), 1300);
        PurchaseLedger ledger;
        EXPECT_FALSE(ledger.open(data.string()));
        EXPECT_EQ(ledger.entries(false).size(), 1u);
        ServicesDatabase services;
        EXPECT_FALSE(services.open(data.string()));
        std::vector<CloudPlayer> players;
        EXPECT_TRUE(services.listPlayers(players).ok());
        EXPECT_EQ(players.size(), 1u);
        LocalRemoteConfig remote(remoteSettings());
        EXPECT_EQ(remote.getValue("coins_per_advert").text, "40");
    }
    for (const std::string& line : Log::linesSinceMark()) {
        EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
        EXPECT_EQ(line.find("kept as"), std::string::npos) << line;
    }
    EXPECT_TRUE(Log::containsSinceMark("canopy-purchases.sqlite: cannot use it (the file or its folder is read-only)"));
    EXPECT_TRUE(files() == before) << "a file of the read-only folder changed";
}

// The game itself started on the full disk: it plays with the progress it had, and nothing of it
// is gone once space returns.
TEST_F(DiskFull, TheGameStartedOnAFullDiskShowsAndKeepsTheProgress) {
    auto play = [&](const std::string& script, std::string& out) {
        fs::path file = root / "case.scenario", log = root / "out.txt";
        std::ofstream(file) << script;
        std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + CANOPY_BINARY +
                              "' --headless --data-dir '" + data.string() + "' --scenario '" + file.string() +
                              "' > '" + log.string() + "' 2>&1";
        int status = std::system(command.c_str());
        out = readAll(log);
        return status;
    };
    std::string out;
    ASSERT_EQ(play("store set Total_Coins 1234\nstore set Unlocked_Level 6\nframes 2\n", out), 0) << out;
    fill();
    EXPECT_EQ(play("frames 2\nexpect-store Total_Coins == 1234\nexpect-store Unlocked_Level == 6\n"
                   "store set Total_Coins 1240\nexpect-store Total_Coins == 1240\nframes 2\n",
                   out),
              0)
        << out;
    freeSpace();
    ASSERT_EQ(play("frames 2\nexpect-store Unlocked_Level == 6\n", out), 0) << out;
    SettingsStore settings;
    ASSERT_TRUE(settings.open(data.string()));
    // The run on the full disk could not write back before it quit; what the file held is whole.
    EXPECT_EQ(settings.getInt("Total_Coins"), 1234);
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

} // namespace
