/*
 * Builds the backends that hand out cloud clients to the contract tests, and finds the hosted
 * server's address. A test picks a backend by kind, asks unavailable() first, then calls device()
 * once per simulated device. Embedded devices share one in-memory database, Server devices are
 * HTTP clients of one in-process server, and Hosted devices are clients of an outside server, each
 * with its own settings store. Only Hosted has accounts, so only its sharePlayer does real work.
 */
#include "cloud/CloudBackends.h"

#include "platform/services/local/HttpGameCloud.h"
#include "platform/services/local/ParseGameCloud.h"
#include "platform/services/local/ServicesDatabase.h"
#include "platform/services/server/ServicesServer.h"
#include "platform/store/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

class Embedded : public CloudBackend {
public:
    Embedded() : db_(std::make_shared<ServicesDatabase>()) { db_->openInMemory(); }
    std::shared_ptr<GameCloud> device() override { return db_; }
    bool sharePlayer(GameCloud&, int64_t, GameCloud&) override { return true; }
    bool hasAccounts() const override { return false; }

private:
    // One object behind every device() call, so what one device writes the next one reads, with no
    // sign-in to pass on.
    std::shared_ptr<ServicesDatabase> db_;
};

class Server : public CloudBackend {
public:
    Server() {
        db_.openInMemory();
        server_.start(db_, 0, error_);
    }
    ~Server() override { server_.stop(); }
    std::shared_ptr<GameCloud> device() override { return std::make_shared<HttpGameCloud>(server_.url()); }
    bool sharePlayer(GameCloud&, int64_t, GameCloud&) override { return true; }
    bool hasAccounts() const override { return false; }
    std::string unavailable() const override { return error_; }

private:
    // Declared before the server, and so destroyed after it: the server is started on this
    // database, which must outlive it.
    ServicesDatabase db_;
    ServicesServer server_;
    std::string error_;
};

class Hosted : public CloudBackend {
public:
    std::shared_ptr<GameCloud> device() override {
        auto store = std::make_shared<SettingsStore>();
        store->openInMemory();
        stores_.push_back(store);
        return std::make_shared<ParseGameCloud>(HostedServer::get().url, HostedServer::get().appId, store);
    }
    bool sharePlayer(GameCloud& from, int64_t player, GameCloud& to) override {
        // The casts hold only because both clouds come from this backend's device(), which makes
        // nothing else.
        std::string key = static_cast<ParseGameCloud&>(from).accountKey(player);
        CloudPlayer p;
        // An empty key ends the check before linkAccount, and a link that lands on another player
        // id counts as a failure too.
        return !key.empty() && static_cast<ParseGameCloud&>(to).linkAccount(key, p).ok() && p.id == player;
    }
    bool hasAccounts() const override { return true; }
    std::string unavailable() const override { return HostedServer::get().unavailable; }

private:
    std::vector<std::shared_ptr<SettingsStore>> stores_;
};

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

std::unique_ptr<CloudBackend> CloudBackend::make(const std::string& kind) {
    if (kind == "Embedded") return std::make_unique<Embedded>();
    if (kind == "ServicesServer") return std::make_unique<Server>();
    return std::make_unique<Hosted>();
}

const HostedServer& HostedServer::get() {
    // Worked out on the first call and kept for the whole process, so a state folder that changes
    // later is not noticed.
    static const HostedServer server = [] {
        HostedServer s;
        // The test run's server (ctest starts it), or another one named in the environment.
        const char* state = std::getenv("CANOPY_CLOUD_STATE");
        if (!state || !*state) state = CANOPY_CLOUD_STATE_DIR;
        std::filesystem::path dir(state);
        if (std::filesystem::exists(dir / "unavailable")) {
            s.unavailable = "PostgreSQL cannot run on this machine: " + readFile(dir / "unavailable");
            return s;
        }
        // With exceptions turned off, a missing or half-written file parses to a discarded value,
        // which is_object() turns down.
        auto j = nlohmann::json::parse(readFile(dir / "server.json"), nullptr, false);
        if (!j.is_object() || !j.contains("url") || !j.contains("appId")) {
            s.unavailable = "no server.json in " + dir.string() + ": tools/cloud-server.sh start did not finish";
            return s;
        }
        s.url = j["url"].get<std::string>();
        s.appId = j["appId"].get<std::string>();
        return s;
    }();
    return server;
}
