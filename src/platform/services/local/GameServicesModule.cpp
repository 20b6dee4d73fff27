/*
 * Chooses where an engine's game data lives and installs the matching back end as a start-up
 * module. The function given to registerModule opens the data folder's database, which serves as
 * the device's own store whatever the choice, then picks the cloud: a hosted one if hostedCloud
 * returns it, else a services server, else that same database. GameServicesSystem takes ownership
 * of the result and makes it current. The two override strings link the setters at the end to this
 * start-up step, which reads them once per engine, so a later change reaches the next engine and
 * not a running one.
 */
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/services/local/DeviceGameServices.h"
#include "platform/services/local/GameServicesSetup.h"
#include "platform/services/local/HttpGameCloud.h"
#include "platform/services/local/ParseGameCloud.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/local/ServicesDatabase.h"
#include "platform/store/SettingsStore.h"

#include <filesystem>

#include <algorithm>

namespace {

// A function-local static is built on first use, so the order in which files are initialised does
// not matter. Empty means no override.
std::string& overrideUrl() {
    static std::string url;
    return url;
}

std::string& overrideCloudUrl() {
    static std::string url;
    return url;
}

// The hosted cloud named by --cloud or localGameServices/cloud, or null for the other choices.
std::shared_ptr<GameCloud> hostedCloud(const std::string& dataDir) {
    std::string url = overrideCloudUrl();
    // A cloud set by setCloudUrl wins over everything; a configured cloud gives way to a server
    // set by setServerUrl. With that server override and localGameServices/cloud both present, url
    // stays empty and the result is null.
    if (url.empty() && overrideUrl().empty() && ServicesConfig::hasString("localGameServices/cloud"))
        url = ServicesConfig::getString("localGameServices/cloud", "");
    if (url.empty()) return nullptr;
    // Its own store, used by the cloud's worker thread alone, beside the game's.
    std::string folder = (std::filesystem::path(dataDir) / "cloud-accounts").string();
    std::error_code ec;
    // This overload reports a failure through ec instead of throwing, so a folder that cannot be
    // made does not break off the engine's start.
    std::filesystem::create_directories(folder, ec);
    auto accounts = std::make_shared<SettingsStore>();
    if (!accounts->open(folder))
        Log::error(cat("game services: the sign-ins of the hosted cloud are kept in memory only (", folder, ")"));
    std::string appId = ParseGameCloud::defaultAppId;
    if (ServicesConfig::hasString("localGameServices/cloudAppId"))
        appId = ServicesConfig::getString("localGameServices/cloudAppId", appId);
    auto cloud = std::make_shared<ParseGameCloud>(url, appId, accounts);
    if (!cloud->valid()) {
        Log::error(cat("game services: ", cloud->addressError(), "; using the data folder's own database"));
        return nullptr;
    }
    return cloud;
}

constexpr int64_t maxLatencyMs = 10000;

// Owns the device back end for the engine's life and makes it the current one meanwhile.
class GameServicesSystem : public EngineSystem {
public:
    explicit GameServicesSystem(std::unique_ptr<DeviceGameServices> services)
        : services_(std::move(services)) {
        GameServices::use(services_.get());
    }
    ~GameServicesSystem() override {
        // The body runs before services_ is destroyed, so GameServices is not left pointing at a
        // dead object. A back end made current by someone else in the meantime stays in place.
        if (&GameServices::current() == services_.get()) GameServices::use(nullptr);
    }

private:
    std::unique_ptr<DeviceGameServices> services_;
};

// After the services configuration (order 0) has been read.
[[maybe_unused]] const bool installed =
    registerModule("game-services", Phase::Services, [](Engine& engine, const AppConfig& config) {
        if (config.dataDir.empty()) return;
        auto device = std::make_shared<ServicesDatabase>();
        device->open(config.dataDir);
        std::string url = overrideUrl();
        if (url.empty() && ServicesConfig::hasString("localGameServices/server"))
            url = ServicesConfig::getString("localGameServices/server", "");
        std::shared_ptr<GameCloud> cloud = device;
        if (auto hosted = hostedCloud(config.dataDir)) {
            cloud = hosted;
        } else if (!url.empty()) {
            auto http = std::make_shared<HttpGameCloud>(url);
            if (http->valid())
                cloud = http;
            else
                Log::error(
                    cat("game services: ", http->addressError(), "; using the data folder's own database"));
        }
        DeviceGameServices::Options options;
        // Clamped as a 64-bit value before it is narrowed to int, so a huge setting cannot wrap:
        // 60000 becomes 10000 and -5 becomes 0.
        options.latencyMs = int(
            std::clamp<int64_t>(ServicesConfig::getInt("localGameServices/latencyMs", 0), 0, maxLatencyMs));
        auto services =
            std::make_unique<DeviceGameServices>(device, cloud, ServicesCatalogue::fromConfig(), options);
        // Has to come before the next step, which moves services away and leaves this pointer
        // null.
        Log::info(cat("game services: data on ", services->cloudName()));
        engine.addSystem(std::make_unique<GameServicesSystem>(std::move(services)));
    });

} // namespace

void GameServicesSetup::setServerUrl(const std::string& url) {
    overrideUrl() = url;
}

const std::string& GameServicesSetup::serverUrl() {
    return overrideUrl();
}

void GameServicesSetup::setCloudUrl(const std::string& url) {
    overrideCloudUrl() = url;
}

const std::string& GameServicesSetup::cloudUrl() {
    return overrideCloudUrl();
}
