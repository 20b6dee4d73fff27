/*
 * Sets up the process-wide state the advert tests depend on, then moves it forward in fixed steps.
 * The constructor turns the text from network() and servicesConfig() into the loaded
 * configuration, rebuilds the local networks and only then makes the engine. A test calls
 * services() before it uses ads, iron or chartboost, and passes time with frame(), frames() or
 * seconds(). Taps go to the advert object found in the engine at that moment. The destructor takes
 * the engine down before the state its components use.
 */
#pragma once
// The advert and remote-configuration services in a small engine: interface toolkit, pushed input
// and a null renderer of 1920 x 1080, fresh local networks configured from `networks` (quick ones
// by default: loads take no time and always fill), and the service components on "SdkManeger"
// on request. frame() moves the networks' clocks as the engine's module does.

#include "../hero/HeroFixture.h"
#include "level/CONSTANTS.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/net/Http.h"
#include "platform/net/MainThreadQueue.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/local/LocalAdNetwork.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/local/TestAdvertScreen.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "services/AdsControl.h"
#include "services/AppDetails.h"
#include "services/ChartboostManager.h"
#include "services/IronSourceManager.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

/// One network's settings for the fixture's configuration.
inline std::string network(const std::string& name, double interstitialFill, double rewardedFill,
                           const std::string& extra = "") {
    // Gives one member of a JSON object, name and value without outer braces, so callers join
    // several with ", ". The extra text must itself be bare members; its leading comma is added
    // only when there is some.
    return cat("\"", name, "\": {\"interstitial\": {\"fillRate\": ", interstitialFill,
               ", \"loadSeconds\": 0}, \"rewarded\": {\"fillRate\": ", rewardedFill,
               ", \"loadSeconds\": 0}, \"closeAfterSeconds\": 1, \"videoSeconds\": 2, "
               "\"reward\": {\"name\": \"Revive\", \"amount\": 1}",
               extra.empty() ? "" : ", ", extra, "}");
}

// The first text lands inside "networks"; the second becomes top-level members beside "adverts"
// and "crossPromotion". Both must be bare members without a trailing comma.
inline std::string servicesConfig(const std::string& networks, const std::string& more = "") {
    return cat(R"({"adverts": {"ShowFBLink": "https://social.example/canopy", "networks": {)", networks,
               R"(}}, "crossPromotion": {"entry": {"enable": false, "numberofapps": 0, "images": []},)",
               R"( "exit": {"enable": false, "numberofapps": 0, "images": []}})", more.empty() ? "" : ", ",
               more, "}");
}

inline const std::string allFill =
    network("AdMob", 1, 1) + ", " +
    network(
        "ironSource", 1, 1,
        R"("requiresInit": true, "appKey": "1a2b3c4d", "userId": "00000000-0000-4000-8000-000000000001", "offerwall": {"available": true, "offers": [)"
        R"({"title": "Offer A", "credits": 50}, {"title": "Offer B", "credits": 20}]})") +
    ", " + network("Chartboost", 1, 1, R"("autoReload": true)");

/// The advert slot ids the tests' configurations answer to.
inline void useTestAdvertIds() {
    // These are statics, set again for each test by the fixture's constructor.
    CONSTANTS::AdmobInterstitialId_Android1 = "ca-app-pub-0000000000000000/0000000001";
    CONSTANTS::AdmobInterstitialId_Android2 = "ca-app-pub-0000000000000000/0000000002";
    CONSTANTS::AdmobInterstitialId_Android3 = "ca-app-pub-0000000000000000/0000000003";
    CONSTANTS::AdmobRewardVideoId_Android = "ca-app-pub-0000000000000000/0000000004";
}

class ServicesFixture : public ::testing::Test {
protected:
    static constexpr float frameSeconds = 1.0f / 60;

    // A derived fixture passes other networks here to have them in place before the engine exists;
    // later changes go through configure().
    explicit ServicesFixture(const std::string& networks = allFill, const std::string& more = "") {
        Log::setEcho(false);
        MainThreadQueue::clear();
        Prefs::use(nullptr);
        Prefs::DeleteAll();
        resetPlayerManeger();
        // The ASSERT inside configure() returns from that function only, so after bad JSON the
        // constructor still runs on, with the failure recorded.
        configure(networks, more);
        useTestAdvertIds();
        CONSTANTS::RateUsLink = "market://details?id=com.example.game";
        Screen::setSize(1920, 1080);
        engine = std::make_unique<Engine>(CANOPY_ASSET_DIR);
        engine->addSystem(std::make_unique<InputSystem>(false));
        auto backend = std::make_unique<NullBackend>(1920, 1080);
        // The engine takes ownership of its systems and hands back plain pointers, which are valid
        // until the engine is reset.
        renderer = engine->addSystem(std::make_unique<RenderSystem>(std::move(backend), false));
        ui = engine->addSystem(std::make_unique<UiSystem>());
        renderer->addSource(ui);
    }
    ~ServicesFixture() override {
        // The engine goes first, while the networks and configuration still exist. The queue is
        // cleared after it, so that nothing left there reaches the next test.
        engine.reset();
        MainThreadQueue::clear();
        AdNetworks::resetLocal();
        RemoteConfig::use(nullptr);
        AppDetails::resetToDefaults();
        ServicesConfig::clear();
        Prefs::DeleteAll();
        Log::setEcho(true);
    }

    /// A new run's configuration: local networks rebuilt from it, AppDetails back to its defaults.
    void configure(const std::string& networks, const std::string& more = "") {
        ASSERT_TRUE(ServicesConfig::loadText(servicesConfig(networks, more), "services-test.json"));
        AdNetworks::resetLocal();
        AppDetails::resetToDefaults();
    }

    void frame() {
        // The networks' clocks move before the engine runs, both by the same step.
        AdNetworks::advance(frameSeconds);
        engine->runFrame(frameSeconds);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Rounds to the nearest frame. 0.3 / frameSeconds comes out just under 18, because the float
    // step is slightly more than 1/60; adding 0.5 gives 18 frames where plain truncation would
    // give 17.
    void seconds(double s) { frames(int(s / frameSeconds + 0.5)); }

    /// "SdkManeger" with the advert components; two frames let them start and their first loads finish.
    GameObject* services(bool withIronSource = true, bool withChartboost = true) {
        GameObject* sdk = engine->createObject("SdkManeger");
        ads = sdk->addComponent<AdsControl>();
        // Without its flag a component is not added and its pointer stays null.
        if (withIronSource) iron = sdk->addComponent<IronSourceManager>();
        if (withChartboost) chartboost = sdk->addComponent<ChartboostManager>();
        frames(3);
        return sdk;
    }

    /// The test advert on screen, or null.
    TestAdvertScreen* screen() const {
        // Looked up afresh on each call, since an advert comes and goes during a test.
        GameObject* g = engine->find("TestAdvert");
        return g ? g->getComponent<TestAdvertScreen>() : nullptr;
    }
    /// Taps a button of the test advert as a player would: "Close", "Offer0", ...
    void tapAdvert(const std::string& name) {
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        TestAdvertScreen* s = screen();
        ASSERT_NE(s, nullptr) << "no test advert on screen";
        GameObject* target = nullptr;
        // Inactive children are searched too, so a hidden button is reported as hidden and not as
        // missing. With two of the same name the last one wins.
        for (Transform* t : s->gameObject()->getComponentsInChildren<Transform>(true))
            if (t->gameObject()->name == name) target = t->gameObject();
        ASSERT_NE(target, nullptr) << name;
        ASSERT_TRUE(target->activeInHierarchy()) << name << " is hidden";
        Button* b = target->getComponent<Button>();
        ASSERT_TRUE(b && b->isInteractable()) << name << " cannot be pressed";
        // Calls the button directly, past the input system, hence the checks above that a player
        // could press it. The two frames afterwards let the result of the tap take effect.
        b->press(7);
        b->release(7, true);
        frames(2);
    }
    void tapClose() { tapAdvert("Close"); }

    // Owns the objects behind the pointers below. A derived fixture that replaces the engine must
    // set renderer and ui again.
    std::unique_ptr<Engine> engine;
    RenderSystem* renderer = nullptr;
    UiSystem* ui = nullptr;
    AdsControl* ads = nullptr;
    IronSourceManager* iron = nullptr;
    ChartboostManager* chartboost = nullptr;
};
