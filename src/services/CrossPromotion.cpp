/*
 * Fills two panels of picture tiles from the JSON texts in AppDetails and decides, at each show
 * request, whether the panel, an interstitial or nothing appears. ShowCrossPromotionData starts
 * it: readPanel makes one panel's tiles and a download routine for each, and the last routine to
 * finish sets the loaded flag that act reads. Both panels share this code, a bool choosing the
 * entry or exit fields. A generation number per panel, raised at each restart, tells an old
 * routine that its tiles are gone. Until the data has been read, the default flags make act just
 * run the callback.
 */
#include "services/CrossPromotion.h"

#include "platform/ui/UiBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/net/Http.h"
#include "platform/net/Json.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RectTransform.h"
#include "services/AdsControl.h"
#include "services/AppDetails.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// The constant exists for its initialiser, which registers the fields during static
// initialisation. AppImage is not among them.
[[maybe_unused]] const bool appRegistered =
    registerStruct<CrossPromotion::App>([](StructBuilder<CrossPromotion::App>& t) {
        t.field("AppImageLink", &CrossPromotion::App::AppImageLink);
        t.field("AppLink", &CrossPromotion::App::AppLink);
        t.field("obj", &CrossPromotion::App::obj);
        t.field("nestedObj", &CrossPromotion::App::nestedObj);
        t.field("_padding", &CrossPromotion::App::_padding);
    });

} // namespace

// The numbers repeat those of Ad_Type in the header and must change with them.
[[maybe_unused]] static const bool adTypeRegistered =
    registerEnum<CrossPromotion::Ad_Type>({{"Entry", 0}, {"Exit", 1}, {"Admob", 2}, {"None", 3}});

// Names are given as text, so renaming a member in C++ does not rename it here. The generation
// counters and requests_ are not registered.
REFLECT_COMPONENT(CrossPromotion) {
    t.staticField("instance", &CrossPromotion::instance);
    t.field("EntryLayout", &CrossPromotion::EntryLayout);
    t.field("ExitLayout", &CrossPromotion::ExitLayout);
    t.field("EntryCrossPromotionPanel", &CrossPromotion::EntryCrossPromotionPanel);
    t.field("ExitCrossPromotionPanel", &CrossPromotion::ExitCrossPromotionPanel);
    t.field("isNetworkError", &CrossPromotion::isNetworkError);
    t.field("EntryURL", &CrossPromotion::EntryURL);
    t.field("ExitURL", &CrossPromotion::ExitURL);
    t.field("EntryTotoalApps", &CrossPromotion::EntryTotoalApps);
    t.field("ExitTotoalApps", &CrossPromotion::ExitTotoalApps);
    t.field("_padding", &CrossPromotion::_padding);
    t.field("IsEntryGlobal", &CrossPromotion::IsEntryGlobal);
    t.field("IsExitGlobal", &CrossPromotion::IsExitGlobal);
    t.field("IsEntryCrossPromotion", &CrossPromotion::IsEntryCrossPromotion);
    t.field("IsExitCrossPromotion", &CrossPromotion::IsExitCrossPromotion);
    t.field("isEntryCrossPromotionLoaded", &CrossPromotion::isEntryCrossPromotionLoaded);
    t.field("isExitCrossPromotionLoaded", &CrossPromotion::isExitCrossPromotionLoaded);
    t.field("IsSplashShowing", &CrossPromotion::IsSplashShowing);
    t.field("Splashscreen", &CrossPromotion::Splashscreen);
    t.field("TotalLoadedEntryApps", &CrossPromotion::TotalLoadedEntryApps);
    t.field("TotalLoadedExitApps", &CrossPromotion::TotalLoadedExitApps);
    t.field("_imagesizemultiply", &CrossPromotion::_imagesizemultiply);
    t.field("entryApps", &CrossPromotion::entryApps);
    t.field("exitApps", &CrossPromotion::exitApps);
    t.handler("ShowCrossPromotionData", &CrossPromotion::ShowCrossPromotionData);
    t.handler("HideEntry", &CrossPromotion::HideEntry);
    t.handler("HideExit", &CrossPromotion::HideExit);
}

namespace {

const char* typeName(CrossPromotion::Ad_Type t) {
    switch (t) {
    case CrossPromotion::Ad_Type::Entry:
        return "Entry";
    case CrossPromotion::Ad_Type::Exit:
        return "Exit";
    case CrossPromotion::Ad_Type::Admob:
        return "Admob";
    case CrossPromotion::Ad_Type::None:
        return "None";
    }
    // Reached just for a number cast to Ad_Type that matches no enumerator.
    return "?";
}

const char* panelName(bool entry) {
    return entry ? "entry" : "exit";
}

// PNG only, and no bigger than a screen needs: the size is read from the header before a decode
// could take hundreds of megabytes.
bool pngSize(const std::string& bytes, uint32_t& width, uint32_t& height) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes cover the signature (0-7), the first chunk's length and type (8-15), the width
    // (16-19) and the height (20-23), so the reads below stay inside the data.
    if (bytes.size() < 24 ||
        !std::equal(signature, signature + 8, reinterpret_cast<const unsigned char*>(bytes.data())))
        return false;
    if (bytes.compare(12, 4, "IHDR") != 0) return false;
    // PNG numbers are big-endian: 00 00 03 20 gives 800. The bytes are read as unsigned, or those
    // above 127 would turn negative and spoil the sum.
    auto be32 = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    width = be32(16);
    height = be32(20);
    return true;
}

// A store page or a secure web page, and nothing else, whatever the remote data says.
bool isOpenableLink(const std::string& link) {
    auto starts = [&](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        if (link.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(link[i])) != prefix[i]) return false;
        return true;
    };
    return (starts("market://") || starts("https://")) && Device::isValidUrl(link);
}

} // namespace

// ---- tiles -------------------------------------------------------------------------------

CrossPromotion::App::App(GameObject* parent) {
    if (CrossPromotion* cp = CrossPromotion::Instance()) _padding = cp->_padding;
    // With no grid the App keeps null refs but still takes its place in the list, so tile numbers
    // go on matching picture numbers; SetAppImage then returns early.
    if (!parent) return;
    GameObject* tile = ui::node(parent, "Image");
    // A faint card behind the picture, so an empty tile (a failed download) still reads as a tile.
    ui::picture(tile, {.color = Color{1, 1, 1, 0.08f}});

    GameObject* nested = ui::node(tile, "Picture", ui::Place::centred({0, 0}, {0, 0}));
    auto* button = nested->addComponent<Button>();
    ui::picture(nested, {.color = Color{1, 1, 1, 0}}); // invisible until its picture arrives
    nested->addComponent<Outline>()->effectDistance = {4, -4};
    obj = tile;
    nestedObj = nested;

    // The click keeps the picture's node, not the App's address: the App lives in a vector that
    // moves its elements as it grows. The lists are searched at click time, and a node no longer
    // in either list does nothing.
    Ref<GameObject> self = nested;
    button->addClickListener([self] {
        CrossPromotion* cp = CrossPromotion::Instance();
        if (!cp) return;
        for (auto* list : {&cp->entryApps, &cp->exitApps})
            for (App& app : *list)
                if (app.nestedObj == self) {
                    app.OnAppClick(); // hides the panels: nothing after this may touch the lists' tiles
                    return;
                }
    });
}

void CrossPromotion::App::SetAppImage(const std::shared_ptr<Sprite>& sprite, float width, float height) {
    GameObject* g = nestedObj.get();
    if (!g) return;
    if (auto* img = g->getComponent<Image>()) {
        img->setSprite(sprite);
        img->color = Color{1, 1, 1, 1};
    }
    // The padding comes off both sides: 960 x 1080 with padding 10 gives 940 x 1060. A picture
    // narrower than twice the padding ends at 0 instead of a negative size.
    if (auto* rt = g->getComponent<RectTransform>())
        rt->sizeDelta = {std::max(0.0f, width - 2.0f * float(_padding)),
                         std::max(0.0f, height - 2.0f * float(_padding))};
    g->transform().localScale = {1, 1, 1};
}

// A refused link is only logged, cut to 80 characters, and the panels close all the same, so a bad
// tile does not leave its panel open.
void CrossPromotion::App::OnAppClick() {
    if (isOpenableLink(AppLink))
        Device::openUrl(AppLink);
    else
        Log::error(cat("cross promotion: tile link \"", AppLink.substr(0, 80),
                       "\" is not a market:// or https:// address; not opened"));
    if (CrossPromotion* cp = CrossPromotion::Instance()) cp->HideCrossPromotion([] {});
}

// ---- the component -----------------------------------------------------------------------

void CrossPromotion::awake() {
    // A second copy, such as one from a scene loaded again, switches itself off and leaves
    // `instance` with the first, whose tiles and flags live on across scene loads.
    if (CrossPromotion* existing = instance.get(); existing && existing != this) {
        gameObject()->setActive(false);
        Destroy(gameObject());
        return;
    }
    instance = this;
    Engine::current().dontDestroyOnLoad(gameObject());
}

void CrossPromotion::onDestroy() {
    // Holds the downloads whose routine has not yet seen a response; a routine takes its own id
    // out after that.
    for (uint64_t id : requests_)
        Http::cancel(id);
    requests_.clear();
}

// Other spellings and types read as false: "TRUE", "1", the number 1 or a missing key.
bool CrossPromotion::readsEnabled(const JsonValue& v) {
    if (v.isBool()) return v.asBool();
    if (!v.isString()) return false;
    std::string s = v.asString();
    return s == "True" || s == "true";
}

// Whole pixels, the division rounding down. At 1920 x 1080 with padding 10, one tile gets 1900 x
// 1060, two get 950 x 1060, three or four 950 x 530, five or six 633 x 530. For other counts width
// and height are left untouched.
bool CrossPromotion::cellSizeFor(int n, int W, int H, int p, int& width, int& height) {
    switch (n) {
    case 1:
        width = W - 2 * p, height = H - 2 * p;
        return true;
    case 2:
        width = (W - 2 * p) / 2, height = H - 2 * p;
        return true;
    case 3:
    case 4:
        width = (W - 2 * p) / 2, height = (H - 2 * p) / 2;
        return true;
    case 5:
    case 6:
        width = (W - 2 * p) / 3, height = (H - 2 * p) / 2;
        return true;
    default:
        return false;
    }
}

// In double: the table's comparisons sit exactly on their bounds for common sizes (1.2 x 800 is
// 960, half of 1920), where float rounding would tip them.
double CrossPromotion::scaleFor(int n, double W, double H, double tw, double th) {
    // Written as a negation so that NaN is refused too; it also keeps W / tw and H / th from
    // dividing by zero.
    if (!(tw > 0) || !(th > 0)) return 0;
    const int w = int(W), h = int(H), pw = int(tw), ph = int(th);
    if (n <= 0) return W / tw;
    if (n == 1) return H / th;
    double m;
    if (n == 2) {
        // Each of two pictures gets half the width. If that is too tall, the whole-number ratio of
        // the heights is used: 400 x 500 at 1920 x 1080 gives 2.4, but 1200 px exceeds 1080, so
        // 1080 / 500 gives 2.
        m = (W / tw) * 0.5;
        if (m * th > H) m = double(h / ph);
        return m;
    }
    // Two rows, so half the height first, then a check against the column width. Six pictures of
    // 800 x 540 at 1920 x 1080 start at 1; 800 px exceeds the 640 px column, so the scale becomes
    // 1920 / 800 = 2 in whole numbers, over 3, about 0.67.
    m = (H / th) * 0.5;
    if (m * tw > double(w / (n <= 4 ? 2 : 3))) m = double(w / pw) / 3.0;
    return m;
}

// Downloads reach their tile by its index in this list, so they must be made stale in the same
// step; readPanel raises the generation just before it calls this.
void CrossPromotion::clearPanel(bool entry) {
    std::vector<App>& apps = entry ? entryApps : exitApps;
    for (App& a : apps)
        if (GameObject* g = a.obj.get()) {
            g->setActive(false); // out of the grid at once; destroyed at the end of the frame
            Destroy(g);
        }
    apps.clear();
}

void CrossPromotion::ShowCrossPromotionData() {
    for (uint64_t id : requests_)
        Http::cancel(id);
    // A stopped routine never gets to take its own id out, so the list is emptied here.
    requests_.clear();
    stopAllRoutines();
    readPanel(true);
    readPanel(false);
}

// Each early return leaves `loaded` false, so act cannot show a panel without tiles; it picks the
// interstitial or nothing, depending on the global switch.
void CrossPromotion::readPanel(bool entry) {
    bool& loaded = entry ? isEntryCrossPromotionLoaded : isExitCrossPromotionLoaded;
    int& finished = entry ? TotalLoadedEntryApps : TotalLoadedExitApps;
    bool& global = entry ? IsEntryGlobal : IsExitGlobal;
    bool& enabled = entry ? IsEntryCrossPromotion : IsExitCrossPromotion;
    int& total = entry ? EntryTotoalApps : ExitTotoalApps;
    // Raised before the old tiles go: a routine compares the number it was started with and quits
    // when they differ.
    uint64_t generation = ++(entry ? entryGeneration_ : exitGeneration_);
    const char* field = entry ? "AppDetails.EntryCrossPromotionData" : "AppDetails.ExitCrossPromotionData";
    loaded = false;
    finished = 0;
    clearPanel(entry);

    std::string error;
    JsonValue doc = JsonValue::parse(
        entry ? AppDetails::EntryCrossPromotionData : AppDetails::ExitCrossPromotionData, &error);
    // One remote switch governs both panels. It is copied before the parse result is checked, so
    // with the switch on a broken text leads to the interstitial and not to nothing.
    global = AppDetails::IsEntryAd;
    if (!doc.isObject()) {
        enabled = false;
        Log::error(cat("cross promotion: ", field, ": ", doc.exists() ? "expected an object" : error,
                       "; the ", panelName(entry), " panel is off"));
        return;
    }
    enabled = readsEnabled(doc["enable"]);
    if (!global || !enabled) return;

    JsonValue count = doc["numberofapps"];
    // -1 stands for no usable count. 6 and "6" both read as 6, while "", "-2" and "6.0" as texts
    // stay at -1. Fewer than ten digits keeps stoll from overflowing and throwing.
    int64_t n = -1;
    if (count.isInteger())
        n = count.asInt(-1);
    else if (count.isString() && !count.asString().empty() && count.asString().size() < 10 &&
             count.asString().find_first_not_of("0123456789") == std::string::npos)
        n = std::stoll(count.asString());
    if (n < 0) {
        Log::error(cat("cross promotion: ", field, ": /numberofapps: expected a count of tiles, found ",
                       count.dump(), "; the ", panelName(entry), " panel is off"));
        enabled = false;
        return;
    }
    JsonValue images = doc["images"];
    // The count is cut twice: 20 tiles asked for with 5 pictures becomes 12, then 5.
    if (n > maxTiles) {
        Log::error(cat("cross promotion: ", field, ": /numberofapps: ", n,
                       " tiles asked for; only the first ", maxTiles, " are made"));
        n = maxTiles;
    }
    if (int64_t(images.size()) < n) {
        Log::error(cat("cross promotion: ", field, ": /images: ", images.size(), " pictures for ", n,
                       " tiles; only ", images.size(), " tiles are made"));
        n = int64_t(images.size());
    }
    // Must be the cut count, as the panel is loaded when this many routines have finished. With 0
    // none starts and the panel stays unloaded.
    total = int(n);

    GridLayout* layout = (entry ? EntryLayout : ExitLayout).get();
    // Cells are measured in screen pixels, which fits as long as one canvas unit is one pixel. For
    // no tiles or more than six the grid keeps the cell size it had.
    int W = Screen::width(), H = Screen::height(), cw = 0, ch = 0;
    if (layout) {
        layout->padding = glm::vec4(float(_padding));
        if (cellSizeFor(total, W, H, _padding, cw, ch)) layout->cellSize = {float(cw), float(ch)};
    } else {
        Log::error(
            cat("cross promotion: no ", panelName(entry), " grid layout set; its tiles have nowhere to go"));
    }

    // All tiles are made before the first routine starts, so its index is valid and the vector
    // does not grow under it.
    std::vector<App>& apps = entry ? entryApps : exitApps;
    for (int i = 0; i < total; ++i)
        apps.emplace_back(layout ? layout->gameObject() : nullptr);
    for (int i = 0; i < total; ++i) {
        JsonValue item = images[size_t(i)];
        // A tile lacking a text is logged but still gets its routine, so the finished count can
        // reach the total.
        if (!item["image"].isString() || !item["link"].isString())
            Log::error(cat("cross promotion: ", field, ": /images/", i,
                           ": expected \"image\" and \"link\" texts, found ", item.dump().substr(0, 80)));
        apps[size_t(i)].SetImagelink(item["image"].asString());
        apps[size_t(i)].SetApplink(item["link"].asString());
        // The links are set first because the routine reads the picture's address from the tile.
        startRoutine(download(entry, size_t(i), generation));
    }
}

// Waits frame by frame for one picture, then fills its tile and counts it. After each wait the
// generation is checked before shared state is touched, since a restart may have rebuilt the lists
// meanwhile.
Routine CrossPromotion::download(bool entry, size_t index, uint64_t generation) {
    struct Picture {
        std::optional<HttpResponse> response;
        std::shared_ptr<Sprite> sprite;
        std::string problem;
    };
    // Shared by the worker, the completion callback and this routine, so it outlives a routine
    // that is stopped while its download is still running.
    auto picture = std::make_shared<Picture>();
    std::string url = (entry ? entryApps : exitApps)[index].AppImageLink;
    HttpRequest request;
    request.url = url;
    request.connectTimeoutSeconds = 5;
    request.timeoutSeconds = 15;
    request.maxBytes = maxPictureBytes;
    // Checked and decoded on the download's worker: a decode costs several milliseconds a picture.
    auto decode = [picture, url](HttpResponse& r) {
        uint32_t tw = 0, th = 0;
        if (!pngSize(r.body, tw, th))
            picture->problem = "not a PNG picture";
        else if (tw == 0 || th == 0 || tw > uint32_t(maxPictureSide) || th > uint32_t(maxPictureSide))
            picture->problem = cat(tw, " x ", th, " px is outside 1..", maxPictureSide, " on a side");
        else if (!(picture->sprite = Sprite::fromEncoded(r.body.data(), r.body.size(),
                                                         "cross promotion: " + url, 100, {0.5f, 0.5f})))
            picture->problem = "the picture could not be decoded";
        // The encoded bytes are no longer needed, and the response is kept until the routine ends.
        r.body.clear();
    };
    // The loop below takes a stored response as the sign that the sprite and the problem text are
    // final too.
    uint64_t id = Http::get(
        request, [picture](HttpResponse r) { picture->response = std::move(r); }, decode);
    requests_.push_back(id);
    while (!picture->response)
        co_await nextFrame();
    // Removed by value, as downloads finish in no fixed order.
    requests_.erase(std::remove(requests_.begin(), requests_.end(), id), requests_.end());
    // A rebuilt list may be shorter, so the index must not be used before this check.
    if (generation != (entry ? entryGeneration_ : exitGeneration_)) co_return;

    std::shared_ptr<Sprite> sprite = picture->sprite;
    // A failed request reports its own error; the decode step would merely call its body not a
    // PNG.
    std::string problem = picture->response->ok() ? picture->problem : picture->response->error;
    if (sprite) {
        int n = entry ? EntryTotoalApps : ExitTotoalApps;
        glm::vec2 size = sprite->pixelSize();
        // The scale uses the cut tile count: 800 x 540 among six at 1920 x 1080 comes to about 533
        // x 360, and 513 x 340 once SetAppImage takes off a padding of 10. _imagesizemultiply
        // keeps the scale of the latest picture.
        double m = scaleFor(n, Screen::width(), Screen::height(), size.x, size.y);
        _imagesizemultiply = float(m);
        (entry ? entryApps : exitApps)[index].SetAppImage(sprite, float(m * size.x), float(m * size.y));
    } else {
        Log::error(cat("cross promotion: ", panelName(entry), " tile ", index, ": ", url.substr(0, 120), ": ",
                       problem, "; the tile stays without a picture"));
    }
    co_await nextFrame();
    // A restart during that frame has set the count back to 0; a stale routine adding to it would
    // mark the new panel loaded one tile early.
    if (generation != (entry ? entryGeneration_ : exitGeneration_)) co_return;
    int& finished = entry ? TotalLoadedEntryApps : TotalLoadedExitApps;
    finished += 1;
    // Failed downloads count as finished: the panel shows with the tiles it has.
    if (finished == (entry ? EntryTotoalApps : ExitTotoalApps))
        (entry ? isEntryCrossPromotionLoaded : isExitCrossPromotionLoaded) = true;
}

// Chooses what to show and passes the callback on. When a panel is shown the callback runs at
// once, not when the panel closes; for an interstitial it is handed to AdsControl.
void CrossPromotion::act(bool entry, std::function<void()> callback, int admobnum) {
    bool global = entry ? IsEntryGlobal : IsExitGlobal;
    bool ready = entry ? (IsEntryCrossPromotion && isEntryCrossPromotionLoaded)
                       : (IsExitCrossPromotion && isExitCrossPromotionLoaded);
    // The global switch outranks the rest: off gives None even for a loaded panel. With it on, a
    // panel that is disabled or still loading gives Admob.
    Ad_Type kind = !global ? Ad_Type::None
                   : ready ? (entry ? Ad_Type::Entry : Ad_Type::Exit)
                           : Ad_Type::Admob;
    Log::trace(cat("AdType = ", typeName(kind)));
    switch (kind) {
    case Ad_Type::None:
        if (callback) callback();
        break;
    case Ad_Type::Entry:
    case Ad_Type::Exit:
        if (GameObject* panel = (entry ? EntryCrossPromotionPanel : ExitCrossPromotionPanel).get())
            panel->setActive(true);
        if (callback) callback();
        break;
    case Ad_Type::Admob: {
        AdsControl* ads = AdsControl::Instance();
        if (!ads) {
            // Without the advert entry point nothing would ever run the callback.
            Log::error("cross promotion: no AdsControl for the interstitial in place of the panel; going on "
                       "without it");
            if (callback) callback();
            break;
        }
        // Callers must pass 1, 2 or 3, as these are the values that hand the callback on.
        if (admobnum == 1)
            ads->ShowInterstitialAd1(std::move(callback));
        else if (admobnum == 2)
            ads->ShowInterstitialAd2(std::move(callback));
        else if (admobnum == 3)
            ads->ShowInterstitialAd3(std::move(callback));
        break;
    }
    }
}

// Falls back to interstitial 1, as the exit variant does.
void CrossPromotion::ShowEntryCrossPromotion(std::function<void()> _callback) {
    act(true, std::move(_callback), 1);
}

void CrossPromotion::ShowExitCrossPromotion(std::function<void()> _callback) {
    act(false, std::move(_callback), 1);
}

void CrossPromotion::ShowCrossPromotion(bool isEntry, std::function<void()> _callback, int admobnum) {
    act(isEntry, std::move(_callback), admobnum);
}

// Hides both panels without asking which is up. The callback comes last, so a panel it opens stays
// open.
void CrossPromotion::HideCrossPromotion(std::function<void()> _callback) {
    HideEntry();
    HideExit();
    if (_callback) _callback();
}

void CrossPromotion::HideEntry() {
    if (GameObject* p = EntryCrossPromotionPanel.get()) p->setActive(false);
}

void CrossPromotion::HideExit() {
    if (GameObject* p = ExitCrossPromotionPanel.get()) p->setActive(false);
}
