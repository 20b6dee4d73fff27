/*
 * Builds each screen from a few layout helpers and returns its root object. The show functions
 * share one sequence: frame() dismisses the screen shown before and lays out shade, panel and
 * title, closer() wraps the caller's callback, and copies of that wrapper go to the buttons and
 * into dismissShown(). The copies share one flag, so whichever runs first gives the answer and the
 * rest do nothing. The order matters: frame() empties the dismissShown() slot, so a screen has to
 * fill it afterwards. Rows are placed by hand, downwards from the panel's top edge.
 */
#include "platform/services/local/ServicesScreens.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <utility>

namespace ServicesScreens {

namespace {

// Colours of the interface palette.
const Color textColor = Color::fromHex(0x3e2723);
const Color textOnDark = Color::fromHex(0xfff8e1);
const Color mutedText = Color::fromHex(0x8d6e63);
const Color shadeColor{0.11f, 0.07f, 0.05f, 0.72f};
const Color lockedRow{0.86f, 0.84f, 0.82f, 1};

constexpr const char* panelSprite = "sprites/ui/panel.svg";
constexpr const char* buttonSprite = "sprites/ui/button.svg";
constexpr const char* buttonPressedSprite = "sprites/ui/button-pressed.svg";
constexpr const char* secondarySprite = "sprites/ui/button-disabled.svg";
constexpr const char* closeSprite = "sprites/ui/button-close.svg";
constexpr const char* rowSprite = "sprites/services/row.svg";
constexpr const char* chipSprite = "sprites/services/chip.svg";

using Place = ui::Place;
// The pivot comes second here but last in Place::at. All four arguments are glm::vec2, so a
// swapped pair compiles and shows only as an element in the wrong place.
Place at(glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
    return Place::at(anchor, position, size, pivot);
}
Place stretch(glm::vec2 inset = {0, 0}) {
    return Place::stretch(inset);
}

using ui::node;

Image* picture(GameObject* g, const char* sprite, bool sliced = false, Color color = Color::white()) {
    return ui::picture(g, {sprite, sliced ? ImageType::Sliced : ImageType::Simple, !sliced && sprite, color});
}

Text* label(GameObject* parent, const std::string& name, const std::string& text, int size, Color color,
            TextAnchor align, const Place& p, bool bold = false) {
    return ui::label(parent, name, text, p,
                     {.fontSize = size, .color = color, .align = align, .wrap = false, .bold = bold});
}

// A confirm-style button with a light label.
Button* textButton(GameObject* parent, const std::string& name, const std::string& text, const Place& p,
                   bool secondary = false) {
    const ui::ButtonLook look{{secondary ? secondarySprite : buttonSprite, ImageType::Sliced},
                              secondary ? nullptr : buttonPressedSprite,
                              {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 4}, {-24, 0}},
                              {.fontSize = 40,
                               .color = secondary ? textColor : textOnDark,
                               .wrap = false,
                               .bold = true,
                               .outline = !secondary}};
    return ui::button(parent, name, text, p, look);
}

// The screen being built and its once-only closing.
struct Screen {
    GameObject* root = nullptr;
    GameObject* panel = nullptr;
    // Held by pointer because the Screen is a local of the show function, while the closers that
    // test this flag live on in the buttons.
    std::shared_ptr<bool> closed = std::make_shared<bool>(false);

    // Runs `then` after taking the screen away; later calls do nothing.
    template <class F> auto closer(F then) const {
        // A Ref and not a plain pointer: closeAll() may have destroyed the root before the closer
        // runs, and get() then gives null.
        Ref<GameObject> r = root;
        return [r, flag = closed, then = std::move(then)](auto&&... args) mutable {
            // The flag is set before `then` runs. A callback that opens another screen gets to
            // frame(), which may run the stored copy of this same closer; it must find the flag
            // set, or the caller would be answered twice.
            if (*flag) return;
            *flag = true;
            if (GameObject* g = r.get()) {
                g->setActive(false);
                Destroy(g);
            }
            then(args...);
        };
    }
};

// How the screen shown now closes as if its player closed it; a new screen runs it first, so
// that whoever waits on the old one hears that it went.
std::function<void()>& dismissShown() {
    // Left filled when a player closes a screen; running it later does nothing, since its flag is
    // already set. closeAll() and frame() empty it.
    static std::function<void()> dismiss;
    return dismiss;
}

Screen frame(const std::string& title, glm::vec2 panelSize) {
    // exchange() moves the function out before it is called. The callback it ends in may show a
    // screen of its own and so assign to the slot, which would destroy the function while it is
    // still running.
    if (auto dismiss = std::exchange(dismissShown(), nullptr)) dismiss();
    closeAll();
    Screen s;
    Engine& engine = Engine::current();
    s.root = engine.createObject(rootName);
    s.root->addComponent<RectTransform>();
    s.root->addComponent<Canvas>()->sortingOrder = sortingOrder;
    s.root->addComponent<CanvasScaler>();
    engine.dontDestroyOnLoad(s.root);
    GameObject* shade = node(s.root, "Shade", stretch());
    picture(shade, nullptr, false, shadeColor);
    s.panel = node(s.root, "Panel", at({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, panelSize));
    picture(s.panel, panelSprite, true);
    label(s.panel, "Title", title, 60, textColor, TextAnchor::MiddleCenter,
          at({0.5f, 1}, {0.5f, 1}, {0, -36}, {panelSize.x - 560, 84}), true);
    return s;
}

Button* closeButton(const Screen& s) {
    GameObject* g = node(s.panel, "Close", at({1, 1}, {1, 1}, {-26, -26}, {96, 96}));
    picture(g, closeSprite)->touchMargin = {24, 24, 24, 24};
    return g->addComponent<Button>();
}

void playerChip(const Screen& s, const std::string& player) {
    GameObject* chip = node(s.panel, "Player", at({0, 1}, {0, 1}, {40, -42}, {380, 72}));
    picture(chip, chipSprite, true);
    picture(node(chip, "Avatar", at({0, 0.5f}, {0, 0.5f}, {8, 0}, {60, 60})), "sprites/services/avatar.svg");
    label(chip, "Name", player, 30, textOnDark, TextAnchor::MiddleLeft,
          {{0, 0}, {1, 1}, {0.5f, 0.5f}, {38, 2}, {-96, 0}}, true);
}

// Adds the device's offset to the UTC seconds and then formats with gmtime_r, so the text is local
// time without the C library's own time zone. 90000 ms with an offset of 3600 s gives 3690 s,
// shown as 01:01. A time of zero or less gives an empty text, which leaves the label blank.
std::string dateText(int64_t unixMs) {
    if (unixMs <= 0) return "";
    std::time_t t = std::time_t(unixMs / 1000 + Device::utcOffset().count());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
}

} // namespace

bool available() {
    return Engine::exists() && UiSystem::current() != nullptr;
}

// The slot is emptied first, and even without an engine, so the callback kept in it is dropped and
// no later frame() can run it.
void closeAll() {
    dismissShown() = nullptr;
    if (!Engine::exists()) return;
    // Loops because more than one root may carry the name. It ends only if find() passes over an
    // object that is switched off and handed to Destroy, so keep both calls inside the loop.
    while (GameObject* old = Engine::current().find(rootName)) {
        old->setActive(false);
        Destroy(old);
    }
}

// The most negative value shows why one is added before the sign is turned: -(n + 1) is
// 9223372036854775807, which fits, and the last 1 is added as unsigned.
std::string groupedNumber(int64_t n) {
    // The magnitude without overflow for the most negative value.
    std::string digits = std::to_string(n < 0 ? uint64_t(-(n + 1)) + 1 : uint64_t(n));
    std::string out;
    int count = 0;
    // Goes from the last digit to the first and puts each in front. For 1234 the output grows 4,
    // 34, 234; then count is 3, so a comma goes in before the 1. Testing count first keeps a comma
    // off the right end.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count && count % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++count;
    }
    return n < 0 ? "-" + out : out;
}

// Each unit is cut down, not rounded: 59999 ms is "59 s" and 3599999 ms is "59 min". Hours do not
// turn into days, so 90000000 ms is "25 h 00 min". A negative time counts as zero.
std::string playedTimeText(int64_t ms) {
    int64_t s = std::max<int64_t>(0, ms) / 1000;
    if (s < 60) return cat(s, " s");
    int64_t minutes = s / 60;
    if (minutes < 60) return cat(minutes, " min");
    int64_t m = minutes % 60;
    return cat(minutes / 60, " h ", m < 10 ? "0" : "", m, " min");
}

GameObject* showSignIn(const std::vector<CloudPlayer>& players, std::function<void(int)> chosen) {
    // The most recent players first: the one made on another device is the likely choice.
    std::vector<int> order;
    // Takes at most shownPlayers indexes from the end: six players give 5, 4, 3, 2, and the first
    // two get no button. The counter is a signed int, since an unsigned one would never fall below
    // zero and end the loop for a short list.
    for (int i = int(players.size()) - 1; i >= 0 && order.size() < shownPlayers; --i)
        order.push_back(i);
    const float rowH = 104, gap = 22;
    float height = 252 + float(order.size() + 2) * (rowH + gap);
    Screen s = frame("Sign in", {1040, height});
    Text* prompt =
        label(s.panel, "Prompt",
              order.empty() ? "Make a player to keep your scores, achievements and saved games"
                            : "Who is playing? Scores, achievements and saved games go with them",
              30, mutedText, TextAnchor::MiddleCenter, at({0.5f, 1}, {0.5f, 1}, {0, -116}, {860, 84}));
    prompt->wrap = true;
    auto choose = s.closer([chosen](int choice) {
        if (chosen) chosen(choice);
    });
    GameObject* list = node(s.panel, "Players", stretch());
    float y = -232;
    for (int index : order) {
        Button* b = textButton(list, "Player " + players[size_t(index)].name, players[size_t(index)].name,
                               at({0.5f, 1}, {0.5f, 1}, {0, y}, {760, rowH}));
        picture(node(b->gameObject(), "Avatar", at({0, 0.5f}, {0, 0.5f}, {22, 4}, {72, 72})),
                "sprites/services/avatar.svg");
        // Hands over the position in `players`, not in `order`. The lambda is mutable because the
        // closer it copied is, and a const copy could not be called.
        b->addClickListener([choose, index]() mutable { choose(index); });
        y -= rowH + gap;
    }
    textButton(s.panel, "NewPlayer", "New player", at({0.5f, 1}, {0.5f, 1}, {0, y}, {760, rowH}))
        ->addClickListener([choose]() mutable { choose(newPlayer); });
    y -= rowH + gap;
    textButton(s.panel, "Cancel", "Not now", at({0.5f, 1}, {0.5f, 1}, {0, y}, {520, rowH - 8}), true)
        ->addClickListener([choose]() mutable { choose(canceled); });
    closeButton(s)->addClickListener([choose]() mutable { choose(canceled); });
    dismissShown() = [choose]() mutable { choose(canceled); };
    return s.root;
}

GameObject* showLeaderboards(const std::string& player, const std::vector<BoardRow>& rows,
                             std::function<void()> closed) {
    const float rowH = 124, gap = 18;
    float height = 190 + float(std::max<size_t>(rows.size(), 1)) * (rowH + gap) + 30;
    Screen s = frame("Leaderboards", {1500, height});
    playerChip(s, player);
    auto close = s.closer([closed]() {
        if (closed) closed();
    });
    closeButton(s)->addClickListener([close]() mutable { close(); });
    dismissShown() = [close]() mutable { close(); };
    GameObject* list = node(s.panel, "Boards", stretch());
    float y = -160;
    for (const BoardRow& r : rows) {
        GameObject* row = node(list, r.title, at({0.5f, 1}, {0.5f, 1}, {0, y}, {1380, rowH}));
        picture(row, rowSprite, true);
        picture(node(row, "Icon", at({0, 0.5f}, {0, 0.5f}, {22, 0}, {92, 92})),
                "sprites/services/trophy.svg");
        label(row, "Title", r.title, 42, textColor, TextAnchor::MiddleLeft,
              at({0, 0.5f}, {0, 0.5f}, {140, 18}, {720, 56}), true);
        std::string rank =
            r.standing.hasScore
                ? cat("Rank ", groupedNumber(r.standing.rank), " of ", groupedNumber(r.standing.players))
                : cat("No score yet",
                      r.standing.players ? cat(" - ", r.standing.players, " on the board") : "");
        label(row, "Rank", rank, 30, mutedText, TextAnchor::MiddleLeft,
              at({0, 0.5f}, {0, 0.5f}, {140, -28}, {720, 40}));
        label(row, "Caption", "Your best", 26, mutedText, TextAnchor::MiddleRight,
              at({1, 0.5f}, {1, 0.5f}, {-40, 30}, {440, 34}));
        label(row, "Best", r.standing.hasScore ? groupedNumber(r.standing.best) : "-", 56, textColor,
              TextAnchor::MiddleRight, at({1, 0.5f}, {1, 0.5f}, {-40, -14}, {440, 64}), true);
        y -= rowH + gap;
    }
    if (rows.empty())
        label(list, "Empty", "No leaderboards", 36, mutedText, TextAnchor::MiddleCenter,
              at({0.5f, 1}, {0.5f, 1}, {0, y}, {800, rowH}));
    return s.root;
}

GameObject* showAchievements(const std::string& player, const std::vector<AchievementRow>& rows,
                             std::function<void()> closed) {
    const float rowH = 68, gap = 8, colW = 820;
    // Rounds up, so the left column takes the odd row: seven achievements make four on the left
    // and three on the right.
    size_t perColumn = (rows.size() + 1) / 2;
    float height = 190 + float(std::max<size_t>(perColumn, 1)) * (rowH + gap) + 24;
    // Eleven rows a column need 190 + 11 * 76 + 24 = 1050, just under the cap of 1060; a longer
    // list does not make the panel any taller.
    Screen s = frame("Achievements", {1760, std::min(height, 1060.0f)});
    playerChip(s, player);
    // Uses the same test as `done` below; the two have to agree, or the count would not match the
    // medals.
    size_t unlocked = size_t(
        std::count_if(rows.begin(), rows.end(), [](const AchievementRow& r) { return r.progress >= 100; }));
    label(s.panel, "Count", cat(unlocked, " of ", rows.size(), " unlocked"), 32, mutedText,
          TextAnchor::MiddleRight, at({1, 1}, {1, 1}, {-150, -52}, {380, 50}), true);
    auto close = s.closer([closed]() {
        if (closed) closed();
    });
    closeButton(s)->addClickListener([close]() mutable { close(); });
    dismissShown() = [close]() mutable { close(); };
    GameObject* list = node(s.panel, "List", stretch());
    for (size_t i = 0; i < rows.size(); ++i) {
        const AchievementRow& r = rows[i];
        bool done = r.progress >= 100;
        float x = i < perColumn ? -colW / 2 - 14 : colW / 2 + 14;
        float y = -160 - float(i % std::max<size_t>(perColumn, 1)) * (rowH + gap);
        GameObject* row = node(list, r.title, at({0.5f, 1}, {0.5f, 1}, {x, y}, {colW, rowH}));
        picture(row, rowSprite, true, done ? Color::white() : lockedRow);
        picture(node(row, done ? "Unlocked" : "Locked", at({0, 0.5f}, {0, 0.5f}, {10, 0}, {56, 56})),
                done ? "sprites/services/medal.svg" : "sprites/services/lock.svg");
        label(row, "Title", r.title, 28, done ? textColor : mutedText, TextAnchor::MiddleLeft,
              at({0, 0.5f}, {0, 0.5f}, {80, 13}, {colW - 200, 34}), true);
        label(row, "Description", r.description, 21, mutedText, TextAnchor::MiddleLeft,
              at({0, 0.5f}, {0, 0.5f}, {80, -15}, {colW - 200, 28}));
        // Cut to a whole number, so 99.9 reads 99% and a locked row never claims 100%. Progress of
        // 0 shows nothing, while 0.4 shows 0%.
        if (!done && r.progress > 0)
            label(row, "Progress", cat(int(r.progress), "%"), 26, mutedText, TextAnchor::MiddleRight,
                  at({1, 0.5f}, {1, 0.5f}, {-24, 0}, {110, 34}), true);
    }
    return s.root;
}

GameObject* showSavedGames(const std::string& title, const std::string& player,
                           const std::vector<SavedGameMetadata>& saves, bool allowCreate, bool allowDelete,
                           std::function<void(SaveAction, int)> acted) {
    const float rowH = 118, gap = 16;
    size_t shown = std::max<size_t>(saves.size(), 1);
    float height = 190 + float(shown) * (rowH + gap) + (allowCreate ? rowH + gap : 0) + 30;
    Screen s = frame(title, {1500, height});
    playerChip(s, player);
    // Select, Delete and Create close the screen just as Close does, since they all go through the
    // one closer; a caller that wants the list again after a deletion has to show it anew. The
    // index counts in `saves` as passed in.
    auto act = s.closer([acted](SaveAction a, int index) {
        if (acted) acted(a, index);
    });
    closeButton(s)->addClickListener([act]() mutable { act(SaveAction::Close, -1); });
    dismissShown() = [act]() mutable { act(SaveAction::Close, -1); };
    GameObject* list = node(s.panel, "Saves", stretch());
    float y = -160;
    for (size_t i = 0; i < saves.size(); ++i) {
        const SavedGameMetadata& m = saves[i];
        GameObject* row = node(list, m.name, at({0.5f, 1}, {0.5f, 1}, {0, y}, {1380, rowH}));
        picture(row, rowSprite, true);
        row->addComponent<Button>()->addClickListener(
            [act, i]() mutable { act(SaveAction::Select, int(i)); });
        picture(node(row, "Icon", at({0, 0.5f}, {0, 0.5f}, {20, 0}, {88, 88})), "sprites/services/cloud.svg");
        label(row, "Name", m.name, 38, textColor, TextAnchor::MiddleLeft,
              at({0, 0.5f}, {0, 0.5f}, {130, 20}, {700, 50}), true);
        label(row, "Description", m.description.empty() ? "Not saved yet" : m.description, 28, mutedText,
              TextAnchor::MiddleLeft, at({0, 0.5f}, {0, 0.5f}, {130, -26}, {700, 40}));
        // With a delete button the texts end 140 from the edge: the button covers 24 to 108, which
        // leaves a gap of 32.
        float right = allowDelete ? -140 : -36;
        label(row, "Played", cat("Played ", playedTimeText(m.playedTimeMs)), 30, textColor,
              TextAnchor::MiddleRight, at({1, 0.5f}, {1, 0.5f}, {right, 20}, {420, 40}), true);
        label(row, "Modified", dateText(m.modifiedUnixMs), 26, mutedText, TextAnchor::MiddleRight,
              at({1, 0.5f}, {1, 0.5f}, {right, -24}, {420, 36}));
        if (allowDelete) {
            GameObject* del = node(row, "Delete", at({1, 0.5f}, {1, 0.5f}, {-24, 0}, {84, 84}));
            picture(del, "sprites/services/trash.svg");
            del->addComponent<Button>()->addClickListener(
                [act, i]() mutable { act(SaveAction::Delete, int(i)); });
        }
        y -= rowH + gap;
    }
    if (saves.empty()) {
        label(list, "Empty", "No saved games yet", 36, mutedText, TextAnchor::MiddleCenter,
              at({0.5f, 1}, {0.5f, 1}, {0, y}, {900, rowH}));
        // Moves past the empty-list text, which took the one row counted in `shown`, so that "New
        // saved game" lands below it.
        y -= rowH + gap;
    }
    if (allowCreate)
        textButton(s.panel, "NewSave", "New saved game", at({0.5f, 1}, {0.5f, 1}, {0, y}, {640, rowH - 14}))
            ->addClickListener([act]() mutable { act(SaveAction::Create, -1); });
    return s.root;
}

} // namespace ServicesScreens
