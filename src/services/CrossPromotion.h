#pragma once
// The cross-promotion panels: a full-screen grid of tiles advertising other apps, an entry panel
// after the splash and an exit panel when the player leaves the start menu. The tiles come from
// AppDetails' JSON texts; each picture is downloaded over http(s) and a tap opens the app's store
// page. A panel whose pictures have not all arrived gives way to an interstitial, or to nothing
// when the remote configuration switches cross promotion off ("entry_Ads" false).

#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GridLayout;
class Sprite;
class JsonValue;

class CrossPromotion : public Component {
public:
    /// One tile of a panel. Nested, so that its name stays the tile's own in a program that also
    /// has an App of its own.
    class App {
    public:
        std::string AppImageLink;         // address of the tile's picture
        std::shared_ptr<Sprite> AppImage; // nothing sets it
        std::string AppLink;              // address opened by a tap
        Ref<GameObject> obj;              // the tile
        Ref<GameObject> nestedObj;        // the tile's clickable picture
        int _padding = 0;                 // px, copied from CrossPromotion

        App() = default;
        /// Builds the tile under `parent`: "Image" with a rectangle and an image, and in it the
        /// clickable picture (button, image, outline) whose click runs OnAppClick.
        explicit App(GameObject* parent);
        void SetApplink(const std::string& link) { AppLink = link; }
        void SetImagelink(const std::string& link) { AppImageLink = link; }
        /// The picture shows `sprite` at (width, height) less the padding on each side.
        void SetAppImage(const std::shared_ptr<Sprite>& sprite, float width, float height);
        /// Opens the link (store or https pages only), then hides the panels.
        void OnAppClick();
    };

    enum class Ad_Type { Entry = 0, Exit = 1, Admob = 2, None = 3 };

    static inline Ref<CrossPromotion> instance;
    Ref<GridLayout> EntryLayout, ExitLayout;
    Ref<GameObject> EntryCrossPromotionPanel, ExitCrossPromotionPanel;
    bool isNetworkError = false;
    std::string EntryURL, ExitURL;
    int EntryTotoalApps = 0, ExitTotoalApps = 0;
    int _padding = 10; // px around the grid and inside each tile
    bool IsEntryGlobal = false, IsExitGlobal = false;
    bool IsEntryCrossPromotion = false, IsExitCrossPromotion = false;
    bool isEntryCrossPromotionLoaded = false, isExitCrossPromotionLoaded = false;
    bool IsSplashShowing = false;
    Ref<Component> Splashscreen;
    int TotalLoadedEntryApps = 0, TotalLoadedExitApps = 0;
    float _imagesizemultiply = 0;
    std::vector<App> entryApps, exitApps;

    void awake() override;
    void onDestroy() override;

    /// The live instance, or null.
    static CrossPromotion* Instance() { return instance.get(); }

    /// Reads both panels' data and starts their downloads, starting both panels over.
    void ShowCrossPromotionData();
    /// Entry or exit panel, an interstitial of AdMob slot `admobnum` in its place, or nothing.
    void ShowCrossPromotion(bool isEntry, std::function<void()> _callback, int admobnum);
    void ShowEntryCrossPromotion(std::function<void()> _callback);
    void ShowExitCrossPromotion(std::function<void()> _callback);
    /// Hides both panels, then runs `_callback`.
    void HideCrossPromotion(std::function<void()> _callback);
    void HideEntry();
    void HideExit();

    /// Grid cell size for n tiles on a W x H screen with padding p; false when the count leaves it unchanged.
    static bool cellSizeFor(int n, int W, int H, int p, int& width, int& height);
    /// Scale of a tw x th picture among n tiles on a W x H screen.
    static double scaleFor(int n, double W, double H, double tw, double th);
    /// "enable" reads "True" or "true" (a JSON true reads so too).
    static bool readsEnabled(const JsonValue& value);

    static constexpr int maxTiles = 12;                         // remote data asking for more is cut
    static constexpr size_t maxPictureBytes = 4u * 1024 * 1024; // per download
    static constexpr int maxPictureSide = 4096;                 // px, checked before decoding

private:
    void readPanel(bool entry);
    void clearPanel(bool entry);
    Routine download(bool entry, size_t index, uint64_t generation);
    void act(bool entry, std::function<void()> callback, int admobnum);
    uint64_t entryGeneration_ = 0, exitGeneration_ = 0;
    std::vector<uint64_t> requests_; // downloads under way, cancelled when the panels start over
};
