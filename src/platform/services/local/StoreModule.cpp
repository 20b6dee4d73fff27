#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/services/Store.h"
#include "platform/services/local/StoreLedger.h"
#include "platform/services/local/StoreLocal.h"

#include <memory>

namespace {

// Owns the local store for the engine's life, makes it the one in use meanwhile and moves its
// clock with the unscaled frame time: a payment goes on while the game is paused, as on a phone.
class StoreSystem : public EngineSystem {
public:
    StoreSystem(Engine& engine, std::unique_ptr<LocalStore> store) : engine_(engine), store_(std::move(store)) {
        Store::use(store_.get());
    }
    ~StoreSystem() override {
        if (&Store::current() == store_.get()) Store::use(nullptr);
    }
    void beginFrame() override { store_->advance(engine_.unscaledDeltaTime()); }

private:
    Engine& engine_;
    std::unique_ptr<LocalStore> store_;
};

// After the services configuration (order 0) has been read.
[[maybe_unused]] const bool installed = registerModule("store", Phase::Services, [](Engine& engine, const AppConfig& config) {
    auto ledger = std::make_unique<PurchaseLedger>();
    if (config.dataDir.empty())
        ledger->openInMemory();
    else
        ledger->open(config.dataDir);
    Log::info(cat("store: purchases kept in ", ledger->path().empty() ? std::string("memory") : ledger->path()));
    engine.addSystem(std::make_unique<StoreSystem>(
        engine, std::make_unique<LocalStore>(LocalStoreSettings::fromConfig(), std::move(ledger))));
});

} // namespace
