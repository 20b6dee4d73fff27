// Keys and the pad pressing on-screen controls through the action table, the focus that moves
// between a panel's buttons, and the bindings the player changes.

#include "UiFixture.h"

#include "platform/input/Actions.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/ActionButton.h"

namespace {

class ActionsFocus : public UiFixture {
protected:
    ActionsFocus() {
        Prefs::use(&store);
        store.openInMemory();
        Actions::define({"testjump", "Jump", {"up", "w"}, {"a"}});
        Actions::define({"testfire", "Fire", {"x"}, {"x"}});
        Actions::define({"testchoice", "Choice", {"1"}, {"x"}, false});
    }
    ~ActionsFocus() override { Prefs::use(nullptr); }

    Button* control(GameObject* parent, const std::string& name, const std::string& action, glm::vec2 at, int* downs, int* ups,
                    int priority = 0) {
        Button* b = button(parent, name, at, {160, 160});
        b->addDownListener([downs] { ++*downs; });
        b->addUpListener([ups] { ++*ups; });
        auto* ab = b->gameObject()->addComponent<ActionButton>();
        ab->action = action;
        ab->priority = priority;
        return b;
    }
    void key(const std::string& name, bool down) {
        Input::pushKeyNamed(name, down);
        frame();
    }

    SettingsStore store;
};

TEST_F(ActionsFocus, KeysPressTheControlAsAFingerWouldAndOnlyWhereAFingerCould) {
    GameObject* c = canvas();
    int downs = 0, ups = 0;
    Button* jump = control(c, "Jump", "testjump", {1700, 60}, &downs, &ups);
    key("w", true);
    EXPECT_TRUE(jump->isPressed());
    key("up", true);  // a second key on the same action holds it on
    key("w", false);
    EXPECT_TRUE(jump->isPressed());
    key("up", false);
    EXPECT_FALSE(jump->isPressed());
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);

    // A panel over the control: the key does nothing, as a tap there would reach the panel.
    GameObject* popup = canvas("Popup", 5);
    element(popup, "Backdrop", {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    key("w", true);
    key("w", false);
    EXPECT_EQ(downs, 1);
    popup->setActive(false);

    // Hidden while held lets go at once; showing it again does not press it for the held key.
    key("w", true);
    jump->gameObject()->setActive(false);
    EXPECT_EQ(ups, 2);
    jump->gameObject()->setActive(true);
    frame();
    EXPECT_FALSE(jump->isPressed());
    key("w", false);
    EXPECT_EQ(ups, 2);
}

TEST_F(ActionsFocus, AnOpenMenusChoiceTakesASharedPadButtonBeforeFire) {
    GameObject* c = canvas();
    int fireDowns = 0, fireUps = 0, choiceDowns = 0, choiceUps = 0;
    control(c, "Fire", "testfire", {1500, 60}, &fireDowns, &fireUps);
    Button* choice = control(c, "Magnet", "testchoice", {1500, 400}, &choiceDowns, &choiceUps, 1);
    Input::setGamepadConnected(true);
    Input::pushGamepadButton(GamepadButton::X, true);
    frame();
    Input::pushGamepadButton(GamepadButton::X, false);
    frame();
    EXPECT_EQ(choiceDowns, 1);
    EXPECT_EQ(fireDowns, 0);
    choice->gameObject()->setActive(false);  // the menu closed
    Input::pushGamepadButton(GamepadButton::X, true);
    frame();
    EXPECT_EQ(fireDowns, 1);
    Input::pushGamepadButton(GamepadButton::X, false);
    frame();
    EXPECT_EQ(fireUps, 1);
}

TEST_F(ActionsFocus, PadBIsBackWhenNoControlTakesIt) {
    canvas();
    Input::setGamepadConnected(true);
    Input::pushGamepadButton(GamepadButton::B, true);
    frame();
    EXPECT_TRUE(Input::getKeyDown(Key::Back));
    Input::pushGamepadButton(GamepadButton::B, false);
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Back));
    EXPECT_FALSE(Input::getKey(Key::Back));
}

TEST_F(ActionsFocus, FocusStartsInTheMiddleMovesByDirectionAndConfirmClicks) {
    GameObject* c = canvas();
    int left = 0, mid = 0, right = 0, below = 0;
    Button* l = button(c, "Left", {500, 500}, {200, 100}, &left);
    Button* m = button(c, "Middle", {860, 490}, {200, 100}, &mid);
    Button* r = button(c, "Right", {1300, 520}, {200, 100}, &right);
    button(c, "Below", {860, 100}, {200, 100}, &below);
    frame();
    EXPECT_EQ(ui->focused(), nullptr);  // touch users see no focus
    key("right", true);
    EXPECT_EQ(ui->focused(), m->gameObject());  // the first key only wakes it
    EXPECT_TRUE(ui->focusRingShown());
    key("right", false);
    key("right", true);
    EXPECT_EQ(ui->focused(), r->gameObject());
    key("right", false);
    key("right", true);  // nothing further right: it stays
    EXPECT_EQ(ui->focused(), r->gameObject());
    key("right", false);
    key("left", true);
    key("left", false);
    key("left", true);
    key("left", false);
    EXPECT_EQ(ui->focused(), l->gameObject());
    key("return", true);
    EXPECT_TRUE(l->isPressed());
    key("return", false);
    EXPECT_EQ(left, 1);
    key("down", true);
    key("down", false);
    EXPECT_EQ(ui->focused()->name, "Below");

    // A panel on top takes the focus; the buttons under it are out of reach.
    GameObject* popup = canvas("Popup", 5);
    element(popup, "Backdrop", {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    Button* ok = button(popup, "Ok", {300, 300}, {200, 100}, &mid);
    key("up", true);
    key("up", false);
    EXPECT_EQ(ui->focused(), ok->gameObject());
    Input::pushTouch(0, TouchPhase::Began, {10, 10});
    frame();
    EXPECT_FALSE(ui->focusRingShown());  // a touch hides the ring
}

TEST_F(ActionsFocus, RebindingRefusesClashesIsStoredAndRestores) {
    std::string why;
    EXPECT_FALSE(Actions::bind("testjump", Actions::Device::Keys, "x", why));
    EXPECT_NE(why.find("Fire"), std::string::npos);
    EXPECT_FALSE(Actions::bind("testjump", Actions::Device::Keys, "escape", why));
    EXPECT_FALSE(Actions::bind("testchoice", Actions::Device::Keys, "9", why));  // fixed
    EXPECT_FALSE(Actions::bind("testjump", Actions::Device::Pad, "nosuchbutton", why));
    EXPECT_TRUE(Actions::bind("testjump", Actions::Device::Keys, "g", why)) << why;
    EXPECT_EQ(store.getString("Controls.Keys.testjump"), "g");
    EXPECT_FALSE(store.hasKey("Controls.Pad.testjump"));

    Actions::reload();  // a restart reads it back
    EXPECT_EQ(Actions::find("testjump")->keys, std::vector<std::string>{"g"});
    store.setString("Controls.Pad.testjump", "a,,zz");  // damaged: the default stays
    Actions::reload();
    EXPECT_EQ(Actions::find("testjump")->pad, std::vector<std::string>{"a"});
    Actions::restoreDefaults();
    EXPECT_EQ(Actions::find("testjump")->keys, (std::vector<std::string>{"up", "w"}));
    EXPECT_FALSE(store.hasKey("Controls.Keys.testjump"));
}

}  // namespace
