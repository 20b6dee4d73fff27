/*
 * Runs the real shop screen against a local store, so that tests can press its buttons and follow
 * a purchase to the stored balance. A test first writes the preferences it needs, then calls
 * newRun, which builds engine, store and shop and opens the panel; the other helpers need that
 * run. Time moves only through frames and seconds, which step store and engine together.
 * Preferences, static game state and an on-disk ledger outlive a run, so calling newRun again acts
 * as a restart of the game.
 */
#pragma once
// The shipped coin shop (prefab UI/ShopMenu, with ShopScreen and IAPPurchaser) on a bare engine
// over the in-memory settings store, with a quick local store (no waiting) and in-memory game
// services to see the achievements reported.

#include "../hero/HeroFixture.h"
#include "economy/IAP.h"
#include "economy/IAPPurchaser.h"
#include "economy/ShopScreen.h"
#include "platform/core/Scene.h"
#include "platform/net/MainThreadQueue.h"
#include "platform/services/GameServices.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/local/StoreDialog.h"
#include "platform/services/local/StoreLedger.h"
#include "platform/services/local/StoreLocal.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/AdsControl.h"

#include <filesystem>
#include <string>

inline const char* shopStoreConfig = R"({"store": {"initSeconds": 0, "purchaseSeconds": 0.5, "products": [
  {"id": "com.treetopworks.canopyquest.coins1000", "title": "Small sack", "price": 0.99, "priceText": "$0.99"},
  {"id": "com.treetopworks.canopyquest.coins5000", "title": "Sack", "price": 3.99, "priceText": "$3.99"},
  {"id": "com.treetopworks.canopyquest.coins10000", "title": "Chest", "price": 6.99, "priceText": "$6.99"},
  {"id": "nonconsumable", "title": "No adverts", "price": 2.99, "priceText": "$2.99"}]}})";

class ShopFixture : public HeroFixture {
protected:
    // The queue, the services, the NoADS flag and the two purchaser handles are static and could
    // carry over from an earlier test. The process id keeps test processes running side by side
    // out of each other's ledger, and the directory is emptied so that no old purchase is found
    // pending.
    ShopFixture() {
        MainThreadQueue::clear();
        EXPECT_TRUE(ServicesConfig::loadText(shopStoreConfig, "shop-test.json"));
        GameServices::use(&services);
        AdsControl::NoADS = false;
        IAPPurchaser::m_StoreController = IAPPurchaser::m_StoreExtensionProvider = 0;
        ledgerDir = std::filesystem::temp_directory_path() / ("canopy-shop-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(ledgerDir);
    }
    ~ShopFixture() override {
        // The engine goes first, while the store and services its components use still exist. The
        // global store pointer is cleared before the store it points to is destroyed.
        engine.reset();
        Store::use(nullptr);
        store.reset();
        MainThreadQueue::clear();
        GameServices::use(nullptr);
        ServicesConfig::clear();
        AdsControl::NoADS = false;
        Resources::clearCache();
        std::filesystem::remove_all(ledgerDir);
    }

    /// A run of the game: a fresh engine and store (ledger on disk or in memory), the shop built
    /// from its prefab and started.
    void newRun(bool ledgerOnDisk = false) {
        // Takes the old run down in the same order as the destructor. Preferences and
        // PlayerManeger's statics are left alone; a test that wants a new process calls
        // resetPlayerManeger before this.
        engine.reset();
        Store::use(nullptr);
        store.reset();
        engine = std::make_unique<Engine>();
        auto ledger = std::make_unique<PurchaseLedger>();
        if (ledgerOnDisk)
            EXPECT_TRUE(ledger->open(ledgerDir.string()));
        else
            ledger->openInMemory();
        store = std::make_unique<LocalStore>(LocalStoreSettings::fromConfig(), std::move(ledger));
        Store::use(store.get());
        GameObject* prefab = Resources::load("UI/ShopMenu");
        ASSERT_NE(prefab, nullptr);
        menu = engine->instantiate(prefab);
        menu->name = "ShopMenu";
        shop = menu->getComponent<ShopScreen>();
        purchaser = menu->getComponent<IAPPurchaser>();
        ASSERT_TRUE(shop && purchaser);
        frames(3); // start, the store's answer, its notice
        ShopScreen::TrigerShop(shop->panel()); // the shop button
        frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The store moves first, so that a notice it queues can be delivered by the engine
            // frame right after it.
            store->advance(1.0 / 60);
            engine->runFrame(1.0f / 60);
        }
    }
    // Rounds to the nearest frame, so 0.6 s gives 36 frames even if the product comes out slightly
    // below 36.
    void seconds(double s) { frames(int(s * 60 + 0.5)); }

    /// An object of the shop by its path below "ShopMenu": "Shop/Tabs/CoinsTab".
    GameObject* at(const std::string& path) const {
        Transform* t = menu->transform().find(path);
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject() : nullptr;
    }
    // Inactive children are searched too, so labels on a tab that is not shown can be read. A
    // missing label gives a text that fails the comparison readably.
    std::string textAt(const std::string& path) const {
        GameObject* g = at(path);
        Text* t = g ? g->getComponentInChildren<Text>(true) : nullptr;
        return t ? t->text : "<no label>";
    }
    // Goes through the button as a player would and fails if it can't be pressed, unlike a direct
    // call on the shop. The frame at the end lets the press take effect.
    void press(GameObject* g) {
        ASSERT_NE(g, nullptr);
        Button* b = g->getComponent<Button>();
        ASSERT_TRUE(b && b->isInteractable()) << g->name;
        b->press(3);
        b->release(3, true);
        frames(1);
    }
    // Null while no dialog is open. It is looked up afresh each time because the dialog goes away
    // after an answer.
    GameObject* dialog() const { return engine->find(StoreDialog::rootName); }

    LocalGameServices services;
    std::unique_ptr<LocalStore> store;
    std::filesystem::path ledgerDir;
    // These three point into the current engine and are replaced by newRun, so a copy kept from an
    // earlier run is no longer valid.
    GameObject* menu = nullptr;
    ShopScreen* shop = nullptr;
    IAPPurchaser* purchaser = nullptr;
};
