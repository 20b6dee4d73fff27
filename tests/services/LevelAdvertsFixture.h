#pragma once
// Local advert networks on top of a level fixture (`Level` is LevelFixture or one derived from it):
// configured from `networks`, the advert components on the scene's "SdkManeger", and play() that
// moves the networks' clocks with each frame as the engine's module does.

#include "../level/LevelFixture.h"
#include "ServicesFixture.h"

#include <string>

template <class Level>
class LevelAdverts : public Level {
protected:
    explicit LevelAdverts(const std::string& networks = allFill) {
        EXPECT_TRUE(ServicesConfig::loadText(servicesConfig(networks), "services-test.json"));
        AdNetworks::resetLocal();
        AppDetails::resetToDefaults();
        useTestAdvertIds();
        GameObject* sdk = this->engine->find("SdkManeger");
        ads = sdk->addComponent<AdsControl>();
        sdk->addComponent<IronSourceManager>();
        sdk->addComponent<ChartboostManager>();
        play(3);
    }
    ~LevelAdverts() override {
        this->engine.reset();
        MainThreadQueue::clear();
        AdNetworks::resetLocal();
        ServicesConfig::clear();
    }

    void play(int n) {
        for (int i = 0; i < n; ++i) {
            AdNetworks::advance(Level::frame);
            this->engine->runFrame(Level::frame);
        }
    }
    void playSeconds(double s) { play(int(s / Level::frame + 0.5)); }
    /// The test advert on screen, or null.
    TestAdvertScreen* screen() const {
        GameObject* g = this->engine->find("TestAdvert");
        return g ? g->getComponent<TestAdvertScreen>() : nullptr;
    }

    AdsControl* ads = nullptr;
};
