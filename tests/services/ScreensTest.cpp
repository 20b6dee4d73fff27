// The advert and cross-promotion screens drawn by the software renderer at 1920 x 1080: the test
// interstitial, a rewarded video half watched, the offerwall, and both cross-promotion panels with
// their downloaded pictures. Each is written as samples-ads-NAME.png in the working folder, for a
// person to look at; the checks make sure the screen covers the game and the pictures are drawn.

#include "ServicesFixture.h"
#include "platform/net/TestServer.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderBackend.h"
#include "services/CrossPromotion.h"

#include <chrono>

namespace {

uint32_t rgbOf(uint32_t p) {
    return p & 0xffffff;
}

class Screens : public ServicesFixture {
protected:
    Screens() {
        // The null renderer of the fixture gives way to the software one.
        engine.reset();
        engine = std::make_unique<Engine>(CANOPY_ASSET_DIR);
        engine->addSystem(std::make_unique<InputSystem>(false));
        BackendOptions o;
        o.kind = BackendOptions::Kind::Headless;
        o.width = 1920, o.height = 1080;
        std::string error;
        auto backend = makeBackend(o, error);
        EXPECT_TRUE(backend) << error;
        renderer = engine->addSystem(std::make_unique<RenderSystem>(std::move(backend), false));
        ui = engine->addSystem(std::make_unique<UiSystem>());
        renderer->addSource(ui);
        GameObject* camera = engine->createObject("Main Camera");
        camera->addComponent<Camera>()->backgroundColor = Color::fromHex(0x81d4fa); // the "game" behind
    }
    ~Screens() override { Http::shutdown(); }

    PixelImage shot(const std::string& name) {
        frame();
        PixelImage frameImage = renderer->capture();
        EXPECT_TRUE(savePng(frameImage, "samples-ads-" + name + ".png"));
        return frameImage;
    }
};

TEST_F(Screens, TestAdverts) {
    services();
    ads->ShowInterstitialAd2([] {});
    seconds(0.3);
    PixelImage interstitial = shot("interstitial");
    EXPECT_EQ(rgbOf(interstitial.at(20, 20)), 0x0f1d16u) << "the backdrop covers the game";
    seconds(1);
    shot("interstitial-closable");
    tapClose();

    ads->ShowRewardVideoAd([] {}, [] {});
    seconds(1);
    PixelImage video = shot("rewarded-video");
    EXPECT_EQ(rgbOf(video.at(20, 1060)), 0x0f1d16u);
    tapClose();

    iron->ShowIronSourceOfferwall();
    frame();
    tapAdvert("Offer1");
    shot("offerwall");
    tapClose();
}

TEST_F(Screens, CrossPromotionPanels) {
    TestServer server;
    ASSERT_GT(server.port(), 0);
    Screen::setSize(1920, 1080);
    GameObject* prefab = Resources::load("Services/CrossPromotion");
    ASSERT_NE(prefab, nullptr);
    engine->instantiate(prefab);
    frame();
    CrossPromotion* promotion = CrossPromotion::Instance();
    ASSERT_NE(promotion, nullptr);
    auto tiles = [&](std::initializer_list<int> pictures) {
        std::string list;
        for (int p : pictures)
            list += cat(list.empty() ? "" : ", ", R"({"image": ")",
                        server.url(cat("/crosspromo/promo-", p, ".png")),
                        R"(", "link": "market://details?id=com.treetopworks.harbourhop"})");
        return cat(R"({"enable": "true", "numberofapps": )", pictures.size(), R"(, "images": [)", list, "]}");
    };
    AppDetails::EntryCrossPromotionData = tiles({3, 4});
    AppDetails::ExitCrossPromotionData = tiles({1, 2, 3, 4});
    promotion->ShowCrossPromotionData();
    // Downloads and decoding run on other threads: a loaded machine is given time, not frames.
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < deadline &&
         !(promotion->isEntryCrossPromotionLoaded && promotion->isExitCrossPromotionLoaded);) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(promotion->isEntryCrossPromotionLoaded && promotion->isExitCrossPromotionLoaded);

    promotion->ShowCrossPromotion(
        true, [] {}, 1);
    PixelImage entry = shot("entry-panel");
    EXPECT_EQ(rgbOf(entry.at(3, 3)), 0x14301cu) << "the panel's backdrop at the margin";
    EXPECT_NE(rgbOf(entry.at(480, 540)), 0x14301cu) << "a picture in the first tile";
    promotion->HideCrossPromotion([] {});
    promotion->ShowCrossPromotion(
        false, [] {}, 1);
    PixelImage exit = shot("exit-panel");
    EXPECT_NE(rgbOf(exit.at(1440, 810)), 0x14301cu) << "a picture in the fourth tile";
}

} // namespace
