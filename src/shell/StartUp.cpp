/*
 * Redraws the menu from polled state: each frame update() rereads the sign-in state, the reward
 * timer and the load progress, so handlers mostly just switch panels or start a request. Sign-in
 * callbacks carry a Ref to the menu and look it up again when they run, because the menu may be
 * gone by then. The reward timer is static and lives in Progress as decimal text:
 * ResetNextRewardTime() computes a due time that is packed and saved, and reading it back goes
 * through parse() and unpack() before it is compared with nowUtc().
 */
#include "shell/StartUp.h"

#include "economy/ShopScreen.h"
#include "hero/PlayerManeger.h"
#include "level/CONSTANTS.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/GameServices.h"
#include "hero/Progress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AppDetails.h"
#include "services/CrossPromotion.h"
#include "services/IronSourceManager.h"
#include "services/LeaderBoardManager.h"
#include "shell/SoundManeger.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

REFLECT_COMPONENT(StartUp) {
    t.field("QuitPopUp", &StartUp::QuitPopUp);
    t.field("SignIn", &StartUp::SignIn);
    t.field("SignOut", &StartUp::SignOut);
    t.field("LoadingScreen", &StartUp::LoadingScreen);
    t.field("MenuItems", &StartUp::MenuItems);
    t.field("Settings", &StartUp::Settings);
    t.field("LoadGame", &StartUp::LoadGame);
    t.field("Loading", &StartUp::Loading);
    t.field("Shop", &StartUp::Shop);
    t.field("FreeCoinsPanel", &StartUp::FreeCoinsPanel);
    t.field("RewardBtnDisable", &StartUp::RewardBtnDisable);
    t.field("RewardAdBtn", &StartUp::RewardAdBtn);
    t.field("RemainingTimeTxt", &StartUp::RemainingTimeTxt);
    t.field("freecoinsPurchasePanel", &StartUp::freecoinsPurchasePanel);
    t.field("freecoinsPanel", &StartUp::freecoinsPanel);
    t.field("ShoppurchasedPanel", &StartUp::ShoppurchasedPanel);
    t.field("ShopPanel", &StartUp::ShopPanel);
    t.field("BuyMoreCoinsPanel", &StartUp::BuyMoreCoinsPanel);
    t.field("LevelUpPopupPanel", &StartUp::LevelUpPopupPanel);
    t.field("CloudPanel", &StartUp::CloudPanel);
    t.staticField("rewardIntervalHours", &StartUp::rewardIntervalHours);
    t.staticField("rewardIntervalMinutes", &StartUp::rewardIntervalMinutes);
    t.staticField("rewardIntervalSeconds", &StartUp::rewardIntervalSeconds);
    t.handler("play", &StartUp::play);
    t.handler("settingsPopup", &StartUp::settingsPopup);
    t.handler("exit", &StartUp::exit);
    t.handler("Rate", &StartUp::Rate);
    t.handler("MoreGames", &StartUp::MoreGames);
    t.handler("signIn", &StartUp::signIn);
    t.handler("signOut", &StartUp::signOut);
    t.handler("Login", &StartUp::Login);
    t.handler("ShowSelectUI", &StartUp::ShowSelectUI);
    t.handler("Saving", &StartUp::Saving);
    t.handler("CloudSave", &StartUp::CloudSave);
    t.handler("HideCloudSave", &StartUp::HideCloudSave);
    t.handler("LeaderBoard", &StartUp::LeaderBoard);
    t.handler("Achivement", &StartUp::Achivement);
    t.handler("TrigerShop", &StartUp::TrigerShop);
    t.handler("ShowFreeLoader", &StartUp::ShowFreeLoader);
    t.handler("HideFreeLoader", &StartUp::HideFreeLoader);
}

namespace RewardClock {

namespace {
// The top two bits of a packed value tell its kind and the low 62 bits hold the ticks. unpack()
// tests the local mark first, so it decides when both bits are set.
constexpr uint64_t localMark = 0x8000'0000'0000'0000ull;
constexpr uint64_t utcMark = 0x4000'0000'0000'0000ull;
constexpr uint64_t ticksMask = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr int64_t unixEpochTicks = 621'355'968'000'000'000; // 1970-01-01 in ticks
constexpr int64_t maxTicks = 3'155'378'975'999'999'999;     // 31 December 9999, 23:59:59.9999999
constexpr int64_t ticksPerDay = 86'400 * ticksPerSecond;
// Local times near the ends of the range may wrap once they are moved to universal time.
constexpr int64_t ticksCeiling = 0x4000'0000'0000'0000ll;

/// Offset of local time from universal time at `utcTicks`, in ticks.
int64_t localOffset(int64_t utcTicks) {
    // Ticks are shifted to the Unix epoch and cut to whole seconds for the C library. If the
    // conversion fails, the offset is 0 and the time is taken as universal.
    std::time_t t = static_cast<std::time_t>((utcTicks - unixEpochTicks) / ticksPerSecond);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int64_t>(local.tm_gmtoff) * ticksPerSecond;
}
} // namespace

int64_t nowUtc() {
    if (now) return now();
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // One tick is 100 ns, so the nanosecond count divided by 100 gives ticks since 1970, which are
    // then moved to the year 1 origin.
    return unixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

// A negative time would spill into the mark bits, so it is wrapped up by 2^62 first: -1 becomes
// 0x3FFFFFFFFFFFFFFF, which unpack() turns back into -1. With the top bit set the result is a
// negative int64, so the stored text starts with a minus sign.
int64_t pack(int64_t utcTicks) {
    int64_t ticks = utcTicks < 0 ? utcTicks + ticksCeiling : utcTicks;
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) | localMark);
}

std::optional<int64_t> unpack(int64_t packed) {
    uint64_t bits = static_cast<uint64_t>(packed);
    int64_t ticks = static_cast<int64_t>(bits & ticksMask);
    if (bits & localMark) {
        // The last day below 2^62 is far beyond maxTicks, so a value there can only be a wrapped
        // negative time and is moved back below zero.
        if (ticks > ticksCeiling - ticksPerDay) ticks -= ticksCeiling;
        // A local time moved to universal time can pass either end of the calendar, hence the
        // one-day margin here. The kinds below get no margin at the upper end.
        if (ticks < -ticksPerDay || ticks > maxTicks + ticksPerDay) return std::nullopt;
        return ticks;
    }
    if (ticks > maxTicks) return std::nullopt;
    if (bits & utcMark) return ticks;
    // Unmarked: a local wall-clock time.
    return ticks - localOffset(ticks);
}

std::optional<int64_t> parse(const std::string& text) {
    // The longest int64 in decimal, -9223372036854775808, has 20 characters, so longer text cannot
    // be a packed value written by StoreNextRewardTime().
    if (text.empty() || text.size() > 20) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // strtoll alone is too lenient: it skips leading blanks, accepts a plus sign, stops at the
    // first bad character and clamps on overflow. The first-character test, the end pointer and
    // errno reject these in turn, so "12x" and " 12" both give nullopt.
    if (errno != 0 || end != text.c_str() + text.size() || (text[0] != '-' && (text[0] < '0' || text[0] > '9')))
        return std::nullopt;
    return unpack(static_cast<int64_t>(value));
}

std::string label(int64_t ticksLeft) {
    // Minutes and seconds of the span, as a clock shows them: the hours drop off, parts truncate.
    int64_t seconds = ticksLeft / ticksPerSecond;
    // For 3725 s, 62 whole minutes leave 2 after the modulo and 5 s remain, giving "2 : 5". An
    // interval of an hour or more therefore shows only its part below the hour.
    int64_t minutes = (seconds / 60) % 60;
    return cat(minutes, " : ", seconds % 60);
}

} // namespace RewardClock

int64_t StartUp::NextRewardTime() {
    std::string stored = Progress::text(Progress::Key::RewardTime);
    // The clock is read before the store is examined. When this value is returned,
    // TimeUntilReward() subtracts a later reading, so the difference is zero or slightly negative
    // and the reward is due, unless the clock was set back in between.
    int64_t now = RewardClock::nowUtc();
    if (stored.empty()) return now;
    if (auto ticks = RewardClock::parse(stored)) return *ticks;
    Log::error(cat("StartUp: NextRewardTime: store key ", Progress::name(Progress::Key::RewardTime), " holds \"", stored,
                   "\", not a packed date; the reward counts as due"));
    return now;
}

int64_t StartUp::TimeUntilReward() {
    return NextRewardTime() - RewardClock::nowUtc();
}

bool StartUp::CanRewardNow() {
    // Zero counts as due, the same boundary that drawRewardButton() uses, so the button and
    // ShowFreeLoader() agree.
    return TimeUntilReward() <= 0;
}

void StartUp::ResetNextRewardTime() {
    // Hours and minutes are widened before multiplying so the sum is done in 64 bits. The default
    // 0 h 2 min 0 s gives 120 s, or 1,200,000,000 ticks.
    int64_t interval = (int64_t(rewardIntervalHours) * 3600 + int64_t(rewardIntervalMinutes) * 60 + rewardIntervalSeconds) *
                       RewardClock::ticksPerSecond;
    StoreNextRewardTime(RewardClock::nowUtc() + interval);
}

void StartUp::StoreNextRewardTime(int64_t utcTicks) {
    Progress::setText(Progress::Key::RewardTime, std::to_string(RewardClock::pack(utcTicks)));
    Progress::save();
}

// The timer is read once so that all three parts agree: the overlay and countdown are shown
// exactly while the button cannot be pressed. Any argument may be null and is then skipped.
void StartUp::drawRewardButton(GameObject* disabledOverlay, Button* button, Text* countdown) {
    int64_t left = TimeUntilReward();
    bool due = left <= 0;
    // The text is set before the countdown is made visible below, so a stale label from an earlier
    // wait is not what appears.
    if (!due && countdown) countdown->text = RewardClock::label(left);
    if (disabledOverlay) disabledOverlay->setActive(!due);
    if (button) button->interactable = due;
    if (countdown) countdown->gameObject()->setActive(!due);
}

namespace {

void click() {
    if (SoundManeger* sound = SoundManeger::find()) sound->PlaySFX(15);
}

// A reference that yields null counts as closed, which lets backKey() pass over panels that were
// not assigned.
bool active(const Ref<GameObject>& o) {
    GameObject* g = o.get();
    return g && g->activeInHierarchy();
}

void show(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->setActive(on);
}

} // namespace

void StartUp::start() {
    setSignedIn(GameServices::current().isSignedIn());
    if (IronSourceManager* iron = IronSourceManager::Instance()) iron->GetOfferwallCredits();
    if (SoundManeger* sound = SoundManeger::find()) sound->PlayMusic(0);
}

// Remembers what the buttons show, so update() calls this only when the service's state differs.
// At most one of the two buttons is switched on.
void StartUp::setSignedIn(bool signedIn) {
    shownSignedIn_ = signedIn;
    show(SignIn, !signedIn);
    show(SignOut, signedIn);
}

void StartUp::update() {
    // Scores, awards and the cloud sign in on their own when needed: the buttons follow.
    if (bool signedIn = GameServices::current().isSignedIn(); signedIn != shownSignedIn_) setSignedIn(signedIn);
    drawRewardButton(RewardBtnDisable.get(), RewardAdBtn.get(), RemainingTimeTxt.get());
    if (Button* b = RewardAdBtn.get()) b->gameObject()->setActive(AppDetails::isFreecoinsEnable);
    // LoadGame is set only after ao holds a load, so the bar stays untouched while the menu is
    // idle.
    if (LoadGame && ao)
        if (Image* bar = Loading.get()) bar->fillAmount = std::clamp(ao->progress(), 0.0f, 1.0f);
    // Back is ignored while the loading screen is up, so a press cannot open the quit panel over a
    // running load.
    if (Input::getKeyUp(Key::Back) && !active(LoadingScreen)) backKey();
}

// One press deals with one layer and returns. The order is a priority: an open promotion first,
// then the menu's panels, then the quit panel, and only with none of these open does the exit
// promotion start.
void StartUp::backKey() {
    CrossPromotion* promo = CrossPromotion::Instance();
    if (promo && (active(promo->EntryCrossPromotionPanel) || active(promo->ExitCrossPromotionPanel))) {
        Log::info("StartUp: back: closes the cross promotion");
        promo->HideCrossPromotion([] {});
        return;
    }
    // The first open panel in this list is the one closed, so with both freecoinsPurchasePanel and
    // freecoinsPanel open, the first press closes the purchase panel and the next one the other.
    for (const Ref<GameObject>* panel : {&freecoinsPurchasePanel, &ShoppurchasedPanel, &BuyMoreCoinsPanel, &freecoinsPanel,
                                         &ShopPanel, &LevelUpPopupPanel})
        if (active(*panel)) {
            Log::info(cat("StartUp: back: closes ", panel->get()->name));
            show(*panel, false);
            return;
        }
    if (active(QuitPopUp)) {
        Log::info("StartUp: back: quits from the quit panel");
        exit(2);
        return;
    }
    Log::info("StartUp: back: exit promotion, then the quit panel");
    Ref<GameObject> quit = QuitPopUp;
    // Captures the panel's reference instead of this, since the promotion decides when to call it.
    // Without a promotion object the panel opens at once.
    auto openQuit = [quit] { show(quit, true); };
    if (promo) promo->ShowCrossPromotion(false, openQuit, 1);
    else openQuit();
}

void StartUp::play() {
    if (LoadGame) return; // one load per press of play
    click();
    show(LoadingScreen, true);
    if (GameObject* items = MenuItems.get()) {
        Transform& t = items->transform();
        for (int i = 0; i < t.childCount(); ++i)
            t.getChild(i)->gameObject()->setActive(i == 1 || i == 2);
    }
    ao = Engine::current().scenes().loadSceneAsync(2);
    if (!ao) {
        Log::error("StartUp: play: scene 2 cannot be loaded; the menu stays");
        show(LoadingScreen, false);
        return;
    }
    ao->allowSceneActivation = true;
    // Set last: a failed load returns above with the flag still false, so play can be pressed
    // again, while a started load blocks further presses.
    LoadGame = true;
}

void StartUp::settingsPopup() {
    click();
    if (GameObject* panel = Settings.get()) panel->setActive(!panel->activeSelf());
}

void StartUp::exit(int choice) {
    if (GameObject::Find("FindManager")) click();
    if (choice == 2) show(QuitPopUp, false);
    else if (choice == 1) Engine::current().quit();
}

void StartUp::Rate() {
    if (!Device::openUrl(CONSTANTS::RateUsLink)) Log::error(cat("StartUp: Rate: cannot open \"", CONSTANTS::RateUsLink, "\""));
}

void StartUp::MoreGames() {
    if (!Device::openUrl(CONSTANTS::MoreAppLink))
        Log::error(cat("StartUp: MoreGames: cannot open \"", CONSTANTS::MoreAppLink, "\""));
}

void StartUp::signIn() {
    click();
    LeaderBoardManager* board = LeaderBoardManager::instance();
    if (!board) return;
    Ref<StartUp> self = this;
    board->LogIn([self] {
        // Stored before the menu is looked up, so the sign-in is recorded even if the menu has
        // gone. This key holds 0 after a sign-in and 1 after the sign-out in Login().
        Progress::set(Progress::Key::SignedIn, 0);
        if (StartUp* s = self.get()) s->setSignedIn(true);
    });
}

void StartUp::signOut() {
    click();
    LeaderBoardManager* board = LeaderBoardManager::instance();
    if (!board) return;
    Ref<StartUp> self = this;
    board->LogOut([self] {
        if (StartUp* s = self.get()) s->setSignedIn(false);
    });
}

// The direction comes from the service's current state, not from the buttons shown. The sign-out
// branch calls the service directly, so the buttons are updated here without waiting for a
// callback.
void StartUp::Login() {
    click();
    if (!GameServices::current().isSignedIn()) {
        signIn();
        return;
    }
    Progress::set(Progress::Key::SignedIn, 1);
    GameServices::current().signOut();
    setSignedIn(false);
}

void StartUp::ShowSelectUI() {
    if (GameServices::current().isSignedIn()) Progress::set(Progress::Key::CloudSignedIn, 1);
    else signIn();
}

void StartUp::Saving() {
    ShowSelectUI();
}

void StartUp::CloudSave() {
    click();
    if (GameServices::current().isSignedIn()) {
        ShowSelectUI();
        show(CloudPanel, true);
        return;
    }
    LeaderBoardManager* board = LeaderBoardManager::instance();
    if (!board) return;
    Ref<StartUp> self = this;
    // The saved-game calls do not sign in by themselves, so the panel waits for the sign-in.
    board->LogIn([self] {
        Progress::set(Progress::Key::SignedIn, 0);
        StartUp* s = self.get();
        if (!s) return;
        s->setSignedIn(true);
        // Asks the service again, so CloudSignedIn is written only when the service itself reports
        // the player as signed in.
        s->ShowSelectUI();
        show(s->CloudPanel, true);
    });
}

void StartUp::HideCloudSave() {
    click();
    show(CloudPanel, false);
}

void StartUp::LeaderBoard() {
    if (LeaderBoardManager* board = LeaderBoardManager::instance()) board->ShowLeaderboard();
}

void StartUp::Achivement() {
    if (LeaderBoardManager* board = LeaderBoardManager::instance()) board->ShowAchivements();
}

void StartUp::TrigerShop() {
    ShopScreen::TrigerShop(Shop.get());
}

void StartUp::ShowFreeLoader() {
    // The timer is checked again at the press, so a call made before the reward is due does
    // nothing.
    if (CanRewardNow()) show(FreeCoinsPanel, true);
}

void StartUp::HideFreeLoader() {
    click();
    show(FreeCoinsPanel, false);
}
