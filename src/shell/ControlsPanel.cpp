/*
 * Builds and runs the panel that rebinds the remappable actions. build() makes one row per action
 * with a button for its keys and one for its pad; pressing either calls record(), which captures
 * the input, and update() then waits for one key or button and passes it to Actions::bind. Actions
 * holds the bindings, and refresh() rewrites the captions from it. recordingRow_ ties these steps
 * together: below 0 nothing is being recorded, otherwise it indexes rows_.
 */
#include "shell/ControlsPanel.h"

#include "platform/ui/UiBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Font.h"
#include "hero/Progress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

REFLECT_COMPONENT(ControlsPanel) {
    t.handler("record", &ControlsPanel::record);
    t.handler("defaults", &ControlsPanel::defaults);
    t.handler("close", &ControlsPanel::close);
    t.handler("toggleRumble", &ControlsPanel::toggleRumble);
    // Readable by name; the setter ignores what it is given, since the text is changed through
    // setStatus.
    t.property<std::string>(
        "status", [](const ControlsPanel& p) { return p.status(); }, [](ControlsPanel&, const std::string&) {});
}

namespace {

constexpr float rowHeight = 74, cardWidth = 1500;
constexpr unsigned ink = 0x3e2723;

constexpr const char* font = "fonts/Comfortaa-Bold.ttf";

GameObject* element(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 at, glm::vec2 size) {
    return ui::node(parent, name, ui::Place::at(anchor, at, size));
}

Text* label(GameObject* parent, const std::string& name, const std::string& text, glm::vec2 at, glm::vec2 size, int fontSize,
            TextAnchor align = TextAnchor::MiddleCenter) {
    return ui::label(parent, name, text, ui::Place::centred(at, size),
                     {.fontSize = fontSize, .color = Color::fromHex(ink), .align = align, .fontFile = font});
}

Button* button(GameObject* parent, const std::string& name, glm::vec2 at, glm::vec2 size, const std::string& text, Text** caption,
               std::function<void()> onClick) {
    // The caption gets 20 less width and 8 less height than the button: 420 by 64 leaves 400 by
    // 56.
    const ui::ButtonLook look{{"sprites/ui/panel.svg", ImageType::Sliced}, nullptr,
                              ui::Place::centred({0, 0}, size - glm::vec2(20, 8)),
                              {.fontSize = 34, .color = Color::fromHex(ink), .fontFile = font}};
    return ui::button(parent, name, text, ui::Place::centred(at, size), look, std::move(onClick), caption);
}

}  // namespace

void ControlsPanel::awake() { build(); }

void ControlsPanel::onEnable() {
    build();
    refresh();
    setStatus("Press a binding, then the new key or button.");
}

// Input stays captured while a recording is on, so a panel hidden midway has to release it.
void ControlsPanel::onDisable() { stopRecording(); }

void ControlsPanel::build() {
    // Called from awake and again from onEnable; the flag keeps a second set of rows from being
    // made.
    if (built_) return;
    built_ = true;
    std::vector<const ActionDef*> actions;
    for (const ActionDef& a : Actions::all())
        if (a.remappable) actions.push_back(&a);
    // Ten actions give 230 + 74 * 10 = 970, so top is 485; the first row is centred at 295, the
    // tenth at -371 and the bottom buttons at -435.
    float height = 230 + rowHeight * float(actions.size());
    GameObject* card = element(gameObject(), "Card", {0.5f, 0.5f}, {0, 0}, {cardWidth, height});
    ui::picture(card, {"sprites/ui/panel.svg", ImageType::Sliced});
    float top = height * 0.5f;
    label(card, "Title", "Controls", {0, top - 55}, {600, 70}, 52);
    label(card, "KeysHead", "Keys", {80, top - 125}, {400, 50}, 36);
    label(card, "PadHead", "Gamepad", {500, top - 125}, {380, 50}, 36);
    for (size_t i = 0; i < actions.size(); ++i) {
        float y = top - 190 - rowHeight * float(i);
        std::string name = actions[i]->name;
        GameObject* row = element(card, name, {0.5f, 0.5f}, {0, y}, {cardWidth - 80, rowHeight - 6});
        label(row, "Name", actions[i]->label, {-520, 0}, {380, rowHeight - 10}, 34, TextAnchor::MiddleLeft);
        Row r{name, nullptr, nullptr};
        Text* keys = nullptr;
        Text* pad = nullptr;
        int index = int(i);
        // Row and device travel as one number: row 2 gives 4 for its keys and 5 for its pad, which
        // record() takes apart again.
        button(row, "Keys", {80, 0}, {420, rowHeight - 10}, "", &keys, [this, index] { record(index * 2); });
        button(row, "Pad", {500, 0}, {380, rowHeight - 10}, "", &pad, [this, index] { record(index * 2 + 1); });
        r.keys = keys, r.pad = pad;
        rows_.push_back(r);
    }
    float bottom = -height * 0.5f;
    status_ = label(card, "Status", "", {-380, bottom + 50}, {660, 56}, 28, TextAnchor::MiddleLeft);
    Text* rumble = nullptr;
    button(card, "Rumble", {100, bottom + 50}, {250, 70}, "", &rumble, [this] { toggleRumble(); });
    rumble_ = rumble;
    button(card, "Defaults", {350, bottom + 50}, {260, 70}, "Defaults", nullptr, [this] { defaults(); });
    button(card, "Close", {600, bottom + 50}, {200, 70}, "Close", nullptr, [this] { close(); });
}

void ControlsPanel::toggleRumble() {
    // 1 off, 2 on, never set on: the store's rule for the game's switches.
    Progress::set(Progress::Key::Rumble, Progress::get(Progress::Key::Rumble) == 1 ? 2 : 1);
    refresh();
}

void ControlsPanel::refresh() {
    // Only 1 reads as off, so a value never set shows as on and the first toggle turns it off.
    if (Text* t = rumble_.get()) t->text = Progress::get(Progress::Key::Rumble) == 1 ? "Rumble: off" : "Rumble: on";
    for (Row& r : rows_) {
        const ActionDef* a = Actions::find(r.action);
        if (!a) continue;
        if (Text* t = r.keys.get()) t->text = Actions::describe(a->keys);
        if (Text* t = r.pad.get()) t->text = Actions::describe(a->pad);
    }
}

void ControlsPanel::setStatus(const std::string& s) {
    if (Text* t = status_.get()) t->text = s;
}

std::string ControlsPanel::status() const {
    Text* t = status_.get();
    return t ? t->text : std::string();
}

void ControlsPanel::record(int rowAndDevice) {
    int row = rowAndDevice / 2;
    if (row < 0 || row >= int(rows_.size())) return;
    recordingRow_ = row;
    recordingDevice_ = rowAndDevice % 2 ? Actions::Device::Pad : Actions::Device::Keys;
    // Nothing else hears the keys and buttons until one is taken (Escape, B, Return, arrows).
    Input::setCapture(true);
    const ActionDef* a = Actions::find(rows_[size_t(row)].action);
    setStatus(cat(recordingDevice_ == Actions::Device::Keys ? "Press a key for " : "Press a pad button for ", a ? a->label : "",
                  " (Escape cancels)"));
}

void ControlsPanel::stopRecording() {
    // Without a recording the capture is left alone, so this can be called at any time.
    if (recordingRow_ < 0) return;
    recordingRow_ = -1;
    Input::setCapture(false);
}

void ControlsPanel::update() {
    if (recordingRow_ < 0) return;
    // Copied now, because stopRecording() sets recordingRow_ to -1 before the name is used.
    const std::string action = rows_[size_t(recordingRow_)].action;
    std::string token;
    std::vector<std::string> keys = Input::keysPressedThisFrame();
    // Tested before the device, so Escape on the keyboard cancels a pad recording as well and is
    // not bound here.
    if (!keys.empty() && keys[0] == "escape") {
        stopRecording();
        return setStatus("Nothing changed.");
    }
    // Of several keys pressed in one frame the first counts; of several pad buttons, the last.
    if (recordingDevice_ == Actions::Device::Keys && !keys.empty()) token = keys[0];
    if (recordingDevice_ == Actions::Device::Pad)
        for (GamepadButton b : Input::buttonsPressedThisFrame()) token = Input::buttonName(b);
    // Input from the other device leaves the token empty, and the recording goes on.
    if (token.empty()) return;
    // Ends before the binding is tried, so the capture is released on a refusal too, and another
    // try needs a new press on the row.
    stopRecording();
    std::string why;
    if (Actions::bind(action, recordingDevice_, token, why)) {
        const ActionDef* a = Actions::find(action);
        setStatus(cat(a ? a->label : action, ": ", token));
        Log::info(cat("controls: ", action, " bound to ", token));
    } else {
        setStatus(cat("Refused: ", why, "."));
        Log::info(cat("controls: ", token, " refused for ", action, ": ", why));
    }
    refresh();
}

void ControlsPanel::defaults() {
    // A recording under way is dropped first, so it cannot rebind an action after the reset.
    stopRecording();
    Actions::restoreDefaults();
    refresh();
    setStatus("Every control is back to its default.");
}

void ControlsPanel::close() { gameObject()->setActive(false); }
