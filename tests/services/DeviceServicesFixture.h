#pragma once
// An engine with the interface toolkit, a headless 1280 x 720 frame and pushed input, the shipped
// services configuration, and per-test data folders for device back ends over their own
// database or a shared cloud.

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/net/MainThreadQueue.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/local/DeviceGameServices.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/local/ServicesDatabase.h"
#include "platform/services/local/ServicesScreens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/GPGSIds.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class DeviceServicesFixture : public ::testing::Test {
protected:
    DeviceServicesFixture() {
        Log::setEcho(false);
        MainThreadQueue::clear();
        engine.addSystem(std::make_unique<InputSystem>(false));
        BackendOptions o;
        o.width = 1280, o.height = 720;
        std::string error;
        renderer = engine.addSystem(std::make_unique<RenderSystem>(makeBackend(o, error), false));
        ui = engine.addSystem(std::make_unique<UiSystem>());
        renderer->addSource(ui);
        ServicesConfig::load(ServicesConfig::defaultPath(CANOPY_ASSET_DIR));
        GPGSIds::load();
        root = std::filesystem::path(::testing::TempDir()) /
               ("canopy-gameservices-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~DeviceServicesFixture() override {
        GameServices::use(nullptr);
        devices.clear();
        MainThreadQueue::clear();
        std::filesystem::remove_all(root);
        ServicesConfig::clear();
        Log::setEcho(true);
    }

    std::string folder(const std::string& name) const { return (root / name).string(); }

    /// A device back end with its own database in data folder `name`, over `cloud` (its own
    /// database when null), made current.
    DeviceGameServices& device(const std::string& name, std::shared_ptr<GameCloud> cloud = nullptr,
                               DeviceGameServices::Options options = {}) {
        auto db = std::make_shared<ServicesDatabase>();
        db->open(folder(name));
        databases.push_back(db);
        devices.push_back(std::make_unique<DeviceGameServices>(db, cloud ? cloud : db,
                                                               ServicesCatalogue::fromConfig(), options));
        GameServices::use(devices.back().get());
        return *devices.back();
    }

    /// Frames until every back end is idle and every notice has run.
    void settle() {
        for (int i = 0; i < 200; ++i) {
            for (auto& d : devices)
                d->waitIdle();
            if (MainThreadQueue::pending() == 0) return;
            frame();
        }
        ADD_FAILURE() << "the services never settled";
    }
    void frame() { engine.runFrame(1.0f / 60.0f); }

    GameObject* screen() const { return engine.find(ServicesScreens::rootName); }
    /// The first object of that name under the screen, depth first.
    GameObject* onScreen(const std::string& name) const {
        GameObject* s = screen();
        return s ? find(s, name) : nullptr;
    }
    static GameObject* find(GameObject* g, const std::string& name) {
        if (g->name == name) return g;
        for (int i = 0; i < g->transform().childCount(); ++i)
            if (GameObject* hit = find(&g->transform().getChild(i)->gameObject_ref(), name)) return hit;
        return nullptr;
    }
    static std::string textOf(GameObject* g) {
        Text* t = g ? g->getComponentInChildren<Text>() : nullptr;
        return t ? t->text : std::string("(no label)");
    }
    /// Presses and releases the button of that name on the screen, then runs a frame.
    void click(const std::string& name) {
        GameObject* g = onScreen(name);
        ASSERT_TRUE(g) << "no " << name << " on the screen";
        click(g);
    }
    void click(GameObject* g) {
        ASSERT_TRUE(g);
        Button* b = g->getComponent<Button>();
        ASSERT_TRUE(b) << g->name << " is not a button";
        b->press(90);
        b->release(90, true);
        frame();
    }

    Engine engine{CANOPY_ASSET_DIR};
    RenderSystem* renderer = nullptr;
    UiSystem* ui = nullptr;
    std::filesystem::path root;
    std::vector<std::shared_ptr<ServicesDatabase>> databases;
    std::vector<std::unique_ptr<DeviceGameServices>> devices;
};
