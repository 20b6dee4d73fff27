#pragma once
// The three clouds the game can play on, made the same way for the contract tests: the data
// folder's own database, the services server (canopy --services-server, here in-process), and the
// hosted server that tools/cloud-server.sh starts (the test run's fixture starts it once; its
// address is in the state folder's server.json: the build's cloud-state, or $CANOPY_CLOUD_STATE).

#include "platform/services/GameCloud.h"

#include <memory>
#include <string>

class CloudBackend {
public:
    virtual ~CloudBackend() = default;
    /// A new device's view of the cloud.
    virtual std::shared_ptr<GameCloud> device() = 0;
    /// Makes `to` (another device) signed in as `player` of `from`, as a player does on a second phone.
    virtual bool sharePlayer(GameCloud& from, int64_t player, GameCloud& to) = 0;
    /// Whether the cloud has accounts: a device signed in as one player cannot reach another's data.
    virtual bool hasAccounts() const = 0;
    /// Why the cloud cannot be had here ("" when it can): the test is then skipped with that line.
    virtual std::string unavailable() const { return ""; }

    static std::unique_ptr<CloudBackend> make(const std::string& kind);
};

/// The hosted server of this test run: its mount point and application id, or why there is none.
struct HostedServer {
    std::string url, appId, unavailable;
    static const HostedServer& get();
};
