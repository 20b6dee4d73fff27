// Cross promotion: the grid and picture-scale tables, the "enable" reading, the panels built from
// their JSON with pictures downloaded from 127.0.0.1, failed and oversized downloads, the choice
// between panel, interstitial and nothing, tile taps, and the shipped default data and pictures.

#include "services/CrossPromotion.h"

#include "ServicesFixture.h"
#include "platform/net/TestServer.h"
#include "platform/core/Scene.h"
#include "platform/net/Json.h"
#include "platform/render/AssetPath.h"
#include "platform/render/Sprite.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

// Checks how the cross promotion sizes its tiles and pictures, reads panel data, downloads
// pictures and then picks what to show. The table tests and the last test work on static functions
// or asset files without an engine. The fixture tests instantiate the prefab, hand entry and exit
// JSON to AppDetails through read(), and run frames until the loaded counts reach the totals,
// before ShowCrossPromotion is asked for a panel. Pictures come from a local TestServer, so its
// port must be open first. Outcomes are read from the component's fields and from the log since
// the last Log::mark().
TEST(CrossPromotionTables, GridCells) {
    struct Case {
        int n, width, height; // 0 x 0: unchanged
    };
    // The expected sizes agree with (1920 - 2 x 10) / columns by (1080 - 2 x 10) / rows, cut to
    // whole numbers: three columns give 1900 / 3 = 633 and two rows give 1060 / 2 = 530. Three
    // tiles are sized like four, and five like six.
    const Case cases[] = {{1, 1900, 1060}, {2, 950, 1060}, {3, 950, 530}, {4, 950, 530},
                          {5, 633, 530},   {6, 633, 530},  {7, 0, 0},     {0, 0, 0}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        bool set = CrossPromotion::cellSizeFor(c.n, 1920, 1080, 10, w, h);
        // For 0 or 7 tiles the function must return false, so w and h are compared only when it
        // reports that it set them.
        EXPECT_EQ(set, c.width != 0) << c.n;
        if (set) {
            EXPECT_EQ(glm::ivec2(w, h), glm::ivec2(c.width, c.height)) << c.n << " tiles";
        }
    }
}

TEST(CrossPromotionTables, PictureScale) {
    struct Case {
        int n;
        double tw, th, m;
    };
    // In the row notes "div" is whole-number division. 1920 div 1000 is 1, so the row with four
    // tiles expects 1 / 3 and not 1.92 / 3 = 0.64.
    const Case cases[] = {
        {2, 500, 400, 1.92},     // 1.92 x 400 = 768 fits in 1080: 960 x 768
        {2, 500, 1000, 1.0},     // 1.92 x 1000 > 1080: 1080 div 1000 = 1
        {1, 800, 450, 2.4},      // H / th
        {3, 800, 450, 1.2},      // 1.2 x 800 = 960 is not above 1920 div 2
        {4, 1000, 450, 1.0 / 3}, // 1.2 x 1000 > 960: (1920 div 1000) / 3
        {5, 500, 450, 1.2},      // 1.2 x 500 = 600 is not above 640
        {6, 600, 450, 1.0},      // 720 > 640: (1920 div 600) / 3 = 1
        {0, 800, 450, 2.4},      // W / tw
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CrossPromotion::scaleFor(c.n, 1920, 1080, c.tw, c.th), c.m)
            << c.n << ": " << c.tw << " x " << c.th;
    // Ties the first row to its note: half of the 1920 width is 960, which a 500 wide picture
    // reaches at 1.92.
    EXPECT_DOUBLE_EQ(1.92 * 500, 960);
}

TEST(CrossPromotionTables, EnableReadsTrueOrTrueCapitalised) {
    // The raw strings keep their inner quotes, so "true" is tried both as JSON text and as the
    // JSON boolean. Text must match one of two spellings exactly, and a 1 does not count as
    // enabled in either form.
    const std::pair<const char*, bool> cases[] = {
        {R"("True")", true}, {R"("true")", true}, {"true", true}, {R"("TRUE")", false},
        {"false", false},    {R"("1")", false},   {"1", false},   {"null", false}};
    // The value is parsed as member "e" of an object and handed over as a JsonValue, so its JSON
    // type is part of what is tested.
    for (auto [json, expected] : cases)
        EXPECT_EQ(CrossPromotion::readsEnabled(JsonValue::parse(std::string("{\"e\": ") + json + "}")["e"]),
                  expected)
            << json;
}

// Builds the JSON of one panel. Enable and count are pasted in unquoted, so the caller picks their
// JSON type and can pass a count that disagrees with the number of images.
std::string panel(const std::string& enable, const std::string& count,
                  const std::vector<std::string>& images) {
    std::string list;
    // The separator is left out before the first entry, and the index ends each link: the second
    // tile opens com.treetopworks.app1, which lets a test tell which tile was tapped.
    for (size_t i = 0; i < images.size(); ++i)
        list += cat(i ? ", " : "", R"({"image": ")", images[i],
                    R"(", "link": "market://details?id=com.treetopworks.app)", i, "\"}");
    return cat(R"({"enable": )", enable, R"(, "numberofapps": )", count, R"(, "images": [)", list, "]}");
}

// Brings up the prefab with a picture server beside it. The server is a member, so it is already
// constructed when the constructor body runs.
class CrossPromotionTest : public ServicesFixture {
protected:
    CrossPromotionTest()
        : ServicesFixture(network("AdMob", 0, 0) + ", " + network("ironSource", 0, 0) + ", " +
                          network("Chartboost", 0, 0)) {
        GameObject* prefab = Resources::load("Services/CrossPromotion");
        // A constructor cannot use the ASSERT macros, which return from the function. The check is
        // therefore non-fatal, and the condition below keeps a null prefab from being
        // instantiated.
        EXPECT_NE(prefab, nullptr);
        if (prefab) root = engine->instantiate(prefab);
        promotion = CrossPromotion::Instance();
        frame();
    }
    ~CrossPromotionTest() override {
        // The destructor body runs before the members are destroyed, so Http is shut down while
        // the server object still exists.
        Http::shutdown();
        Resources::clearCache();
    }

    /// Reads both panels and waits until every download of both has finished.
    void read(const std::string& entry, const std::string& exit = panel("false", "0", {})) {
        // Both strings are set before the call because ShowCrossPromotionData reads the two panels
        // together. The exit panel is disabled unless a test passes one.
        AppDetails::EntryCrossPromotionData = entry;
        AppDetails::ExitCrossPromotionData = exit;
        promotion->ShowCrossPromotionData();
        // Downloads and decoding run on other threads: a loaded machine is given time, not frames.
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             std::chrono::steady_clock::now() < deadline && (pending(true) || pending(false));) {
            // Each pass runs a frame and then rests 5 ms. Reaching the deadline is not a failure
            // here: the loop just ends, and the expectations of the calling test show what is
            // missing.
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // When neither panel is pending from the start, the loop body never runs and this is the
        // one frame that follows the read.
        frame();
    }
    // A panel holds up read() only while both of its flags are set, it has tiles, and fewer have
    // finished than were made: 3 of 4 is pending, 4 of 4 is not. Failed downloads must be counted
    // as finished too, or the wait would last until the deadline.
    bool pending(bool entry) const {
        int total = entry ? promotion->EntryTotoalApps : promotion->ExitTotoalApps;
        int done = entry ? promotion->TotalLoadedEntryApps : promotion->TotalLoadedExitApps;
        bool on = entry ? promotion->IsEntryCrossPromotion && promotion->IsEntryGlobal
                        : promotion->IsExitCrossPromotion && promotion->IsExitGlobal;
        return on && total > 0 && done < total;
    }
    glm::vec2 pictureSize(const CrossPromotion::App& app) const {
        return app.nestedObj->getComponent<RectTransform>()->sizeDelta;
    }
    // An Image without a sprite is how a tile looks when its download failed or could not be
    // decoded.
    bool hasPicture(const CrossPromotion::App& app) const {
        return app.nestedObj->getComponent<Image>()->sprite.get() != nullptr;
    }
    // Counts active children only, so a tile that is switched off but still parented to the layout
    // does not add to the number.
    int tilesUnder(const Ref<GridLayout>& layout) const {
        int n = 0;
        Transform& t = layout->gameObject()->transform();
        for (int i = 0; i < t.childCount(); ++i)
            n += t.getChild(i)->gameObject()->activeSelf();
        return n;
    }

    TestServer server;
    GameObject* root = nullptr;
    CrossPromotion* promotion = nullptr;
};

// Follows the entry panel through its whole life: read, shown, tapped and hidden, then read a
// second time.
TEST_F(CrossPromotionTest, TheEntryPanelShowsOnceEveryPictureHasArrived) {
    ASSERT_NE(promotion, nullptr);
    ASSERT_GT(server.port(), 0);
    read(panel(R"("True")", "2",
               {server.url("/crosspromo/promo-1.png"), server.url("/crosspromo/promo-2.png")}));
    EXPECT_TRUE(promotion->IsEntryGlobal);
    EXPECT_TRUE(promotion->IsEntryCrossPromotion);
    ASSERT_TRUE(promotion->isEntryCrossPromotionLoaded);
    // Two tiles take the two-column row of the grid table, which shows that the layout is sized
    // for 1920 x 1080 with a border of 10.
    EXPECT_EQ(promotion->EntryLayout->cellSize, glm::vec2(950, 1060));
    ASSERT_EQ(promotion->entryApps.size(), 2u);
    EXPECT_EQ(tilesUnder(promotion->EntryLayout), 2);
    // 800 x 450 pictures, two tiles: m = (1920 / 800) x 0.5 = 1.2, so 960 x 540 less 10 on each side.
    EXPECT_FLOAT_EQ(promotion->_imagesizemultiply, 1.2f);
    EXPECT_EQ(pictureSize(promotion->entryApps[0]), glm::vec2(940, 520));
    EXPECT_TRUE(hasPicture(promotion->entryApps[1]));

    // The callback must run exactly once even though a panel is shown and no advertisement is
    // requested.
    int ran = 0;
    Log::mark();
    promotion->ShowCrossPromotion(
        true, [&] { ++ran; }, 1);
    EXPECT_TRUE(Log::containsSinceMark("AdType = Entry"));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(promotion->EntryCrossPromotionPanel->activeInHierarchy());

    // A tap opens the store page and hides the panels.
    Button* tile = promotion->entryApps[1].nestedObj->getComponent<Button>();
    // Press and release carry the same pointer number, so that they count as one tap.
    tile->press(3);
    tile->release(3, true);
    EXPECT_TRUE(Log::containsSinceMark("open url market://details?id=com.treetopworks.app1"));
    EXPECT_FALSE(promotion->EntryCrossPromotionPanel->activeSelf());

    // Reading again starts over: as many tiles as before, not twice as many.
    read(panel(R"("True")", "2",
               {server.url("/crosspromo/promo-1.png"), server.url("/crosspromo/promo-2.png")}));
    EXPECT_EQ(tilesUnder(promotion->EntryLayout), 2);
}

TEST_F(CrossPromotionTest, FailedAndOversizedDownloadsLeaveEmptyTilesAndThePanelShows) {
    ASSERT_GT(server.port(), 0);
    // Served under /text/, this body downloads without error but is no PNG, so the failure comes
    // from decoding and not from the transfer.
    server.setText("not-a-picture", "hello");
    // Marked before the read, because the failures are logged while the downloads run.
    Log::mark();
    read(panel("false", "0", {}),
         panel("true", R"("4")",
               {server.url("/crosspromo/missing.png"), server.url("/big"), server.url("/text/not-a-picture"),
                server.url("/crosspromo/promo-3.png")}));
    ASSERT_TRUE(promotion->isExitCrossPromotionLoaded);
    // Three failures and one picture add up to 4. The panel counts finished downloads, not
    // pictures, so one bad address cannot keep it from showing.
    EXPECT_EQ(promotion->TotalLoadedExitApps, 4);
    EXPECT_FALSE(hasPicture(promotion->exitApps[0]));
    EXPECT_FALSE(hasPicture(promotion->exitApps[1]));
    EXPECT_FALSE(hasPicture(promotion->exitApps[2]));
    EXPECT_TRUE(hasPicture(promotion->exitApps[3]));
    EXPECT_TRUE(Log::containsSinceMark("exit tile 0: " + server.url("/crosspromo/missing.png") +
                                       ": HTTP status 404"));
    EXPECT_TRUE(Log::containsSinceMark("exit tile 1: " + server.url("/big") +
                                       ": larger than the cap of 4194304 bytes"));
    EXPECT_TRUE(
        Log::containsSinceMark("exit tile 2: " + server.url("/text/not-a-picture") + ": not a PNG picture"));
    int ran = 0;
    // False asks for the exit panel, and the callback runs once here as well.
    promotion->ShowCrossPromotion(
        false, [&] { ++ran; }, 1);
    EXPECT_TRUE(promotion->ExitCrossPromotionPanel->activeInHierarchy());
    EXPECT_EQ(ran, 1);
}

// Runs the choice for an entry request when no panel can be shown. With entry advertisements off
// the kind is None and the callback still runs; otherwise the request goes to the slot given by
// admobnum. Slots 1 to 3 run the callback, while slot 4 does not.
TEST_F(CrossPromotionTest, WithoutAPanelAnInterstitialOrNothing) {
    ASSERT_GT(server.port(), 0);
    struct Case {
        const char* what;
        bool entryAds;
        std::string data;
        int admobnum;
        const char* kind;
        int ran; // times the callback ran
    };
    const std::string one = server.url("/crosspromo/promo-1.png");
    const Case cases[] = {
        {"entry_Ads false", false, panel("true", "1", {one}), 1, "None", 1},
        {"\"TRUE\" is not enabled", true, panel(R"("TRUE")", "1", {one}), 1, "Admob", 1},
        {"enable false", true, panel("false", "1", {one}), 2, "Admob", 1},
        {"no slot 4", true, panel("false", "1", {one}), 4, "Admob", 0},
        {"broken data", true, "{\"enable\": ", 3, "Admob", 1},
        {"a count that is not a number", true, panel("true", R"("two")", {one}), 1, "Admob", 1},
    };
    services(false,
             false); // AdsControl with no network filling: the interstitial request runs the callback at once
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for every case, since the value is static and the first case turns it off.
        AppDetails::IsEntryAd = c.entryAds;
        read(c.data);
        int ran = 0;
        Log::mark();
        promotion->ShowCrossPromotion(
            true, [&] { ++ran; }, c.admobnum);
        EXPECT_TRUE(Log::containsSinceMark(std::string("AdType = ") + c.kind));
        EXPECT_EQ(ran, c.ran);
        EXPECT_FALSE(promotion->EntryCrossPromotionPanel->activeSelf());
        // The message from the advertisement side is expected only if a slot was really asked. The
        // None case runs its callback without it, and slot 4 does neither.
        if (std::string(c.kind) == "Admob" && c.ran) {
            EXPECT_TRUE(Log::containsSinceMark("ads: no network has an interstitial"));
        }
    }
}

TEST_F(CrossPromotionTest, OnlyStoreAndSecureLinksAreOpened) {
    // The scheme alone does not decide: the fifth link starts like the first, but is refused for
    // what follows the package name.
    const std::pair<const char*, bool> links[] = {
        {"market://details?id=a.b", true},         {"https://store.example/app", true},
        {"http://store.example/app", false},       {"javascript:alert(1)", false},
        {"market://details?id=a.b;rm -rf", false}, {"file:///etc/passwd", false}};
    GameObject* parent = promotion->ExitLayout->gameObject();
    for (auto [link, opens] : links) {
        CrossPromotion::App app(parent);
        app.SetApplink(link);
        // The panel is made active before each tap, otherwise finding it hidden afterwards would
        // prove nothing.
        promotion->ExitCrossPromotionPanel->setActive(true);
        Log::mark();
        app.OnAppClick();
        // Compared with the expected flag in both directions, so a refused link must leave no
        // "open url" line.
        EXPECT_EQ(Log::containsSinceMark(std::string("open url ") + link), opens) << link;
        EXPECT_FALSE(promotion->ExitCrossPromotionPanel->activeSelf()) << "hidden after any tap";
        // The tile was made under the live exit layout, so it is removed at once to keep tiles
        // from piling up between links.
        engine->destroyImmediate(app.obj.get());
    }
}

// The number of tiles is the smallest of the count asked for, the pictures listed and maxTiles: 20
// with 20 pictures gives 12, and 3 with one picture gives 1.
TEST_F(CrossPromotionTest, TooManyTilesOrTooFewPicturesAreCut) {
    ASSERT_GT(server.port(), 0);
    std::vector<std::string> many(20, server.url("/crosspromo/promo-4.png"));
    Log::mark();
    read(panel("true", "20", many));
    EXPECT_EQ(promotion->EntryTotoalApps, CrossPromotion::maxTiles);
    EXPECT_TRUE(Log::containsSinceMark("20 tiles asked for; only the first 12 are made"));
    read(panel("true", "3", {server.url("/crosspromo/promo-4.png")}));
    // The total has to drop to 1. If it stayed at 3, one finished download would leave the panel
    // pending until the deadline in read().
    EXPECT_EQ(promotion->EntryTotoalApps, 1);
    EXPECT_TRUE(promotion->isEntryCrossPromotionLoaded);
    EXPECT_TRUE(Log::containsSinceMark("/images: 1 pictures for 3 tiles"));
}

// The shipped defaults point at the game's own pictures on 127.0.0.1:47653; served there, every
// tile of both panels gets its picture.
TEST_F(CrossPromotionTest, TheShippedDefaultsLoadTheShippedPictures) {
    // A second server is needed because the shipped addresses name this fixed port, while the
    // fixture's server has its own. A port of 0 means it could not be opened, and the test is
    // skipped.
    TestServer shipped(47653);
    if (shipped.port() == 0) GTEST_SKIP() << "port 47653 is taken on this machine";
    std::ifstream in(CANOPY_ASSET_DIR "/../config/services.json");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(ServicesConfig::loadText(text.str(), "config/services.json"));
    // The defaults ship disabled, so a copy is switched on. The search text is 14 characters long
    // and has no space after the colon. If it is not found, the expectation fails and replace
    // throws out_of_range.
    auto enabled = [](std::string data) {
        size_t at = data.find("\"enable\":false");
        EXPECT_NE(at, std::string::npos) << data;
        return data.replace(at, 14, "\"enable\":true");
    };
    read(enabled(AppDetails::entryDefault()), enabled(AppDetails::exitDefault()));
    EXPECT_EQ(promotion->EntryTotoalApps, 2);
    EXPECT_EQ(promotion->ExitTotoalApps, 4);
    EXPECT_TRUE(promotion->isEntryCrossPromotionLoaded);
    EXPECT_TRUE(promotion->isExitCrossPromotionLoaded);
    for (auto* apps : {&promotion->entryApps, &promotion->exitApps})
        for (const auto& app : *apps) {
            EXPECT_TRUE(hasPicture(app)) << app.AppImageLink;
            // A backward search from position 0 can match only at the start, so this is a test for
            // the prefix.
            EXPECT_EQ(app.AppLink.rfind("market://details?id=com.treetopworks.", 0), 0u) << app.AppLink;
        }
}

// The 800 x 450 size is also what the expected scale of 1.2 in the entry panel test is worked out
// from, so new pictures of another size would change both.
TEST(CrossPromotionPictures, ShippedPicturesAreLandscapePngs) {
    for (int i = 1; i <= 4; ++i) {
        std::string bytes;
        ASSERT_TRUE(AssetPath::readFile(cat(CANOPY_ASSET_DIR, "/crosspromo/promo-", i, ".png"), bytes)) << i;
        auto sprite = Sprite::fromEncoded(bytes.data(), bytes.size(), "promo");
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->pixelSize(), glm::vec2(800, 450)) << i;
    }
}

} // namespace
