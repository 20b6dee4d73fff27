/*
 * Drives on-screen buttons with pushed touches, keys and pad buttons, and checks which button is
 * pressed, released or clicked. Pushed input is queued in Input and acts when a frame runs, so
 * each test pushes, steps frames and then reads its counters. Results arrive by two routes:
 * listeners that are lambdas counting into locals, and bindings that name an object, a component
 * and a handler, which end in ClickCounter. The quit test stands apart from the fixture, because
 * it has to destroy its engine partway through.
 */
#include "UiFixture.h"

#include "platform/reflect/Reflect.h"
#include "platform/reflect/SceneIO.h"
#include "platform/render/Camera.h"
#include "platform/ui/TouchControls.h"

namespace {

class UiEvents : public UiFixture {
protected:
    // Both phases are queued at once but are delivered one per frame: the first frame sees Began,
    // the second Ended. With a single frame the button would still be down and no click would have
    // fired.
    void tap(int finger, glm::vec2 at) {
        Input::pushTouch(finger, TouchPhase::Began, at);
        Input::pushTouch(finger, TouchPhase::Ended, at);
        frame();
        frame();
    }
};

// A component with handlers, so that buttons can bind to it by name as a data file would.
class ClickCounter : public Component {
public:
    int clicks = 0;
    // Starts at -1, which no test passes as an argument, so a choose() that never ran can't look
    // like a real choice.
    int last = -1;
    void hit() { ++clicks; }
    void choose(int a) { last = a; }
};
// Bindings find handlers by the strings given here, not by the C++ names, so changing a string
// breaks the bindings that use it.
REFLECT_COMPONENT(ClickCounter) {
    t.field("clicks", &ClickCounter::clicks);
    t.handler("hit", &ClickCounter::hit);
    t.handler("choose", &ClickCounter::choose);
}

TEST_F(UiEvents, TopmostElementTakesTheTouch) {
    GameObject* c = canvas();
    int under = 0, over = 0, high = 0;
    button(c, "Under", {100, 100}, {200, 200}, &under);
    Button* top = button(c, "Over", {150, 150}, {200, 200}, &over);  // later sibling: drawn and hit on top
    // Touches measure y down from the top, buttons are placed up from the bottom: 1080 - 200 is
    // canvas y 200. The point (200, 200) lies in both Under (100..300) and Over (150..350).
    tap(0, {200, 1080 - 200});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    tap(0, {120, 1080 - 120});  // only the lower one is there
    EXPECT_EQ(under, 1);

    // A label on the top button lets touches through to it; one that is a raycast target still
    // bubbles up to the button it belongs to.
    GameObject* label = engine.createObject("Label");
    label->transform().setParent(top->transform(), false);
    label->addComponent<RectTransform>()->stretchToParent();
    auto* text = label->addComponent<Text>();
    text->text = "Go";
    tap(0, {200, 1080 - 200});
    text->raycastTarget = true;
    tap(0, {200, 1080 - 200});
    // One tap before the label existed, one through it and one bubbling up from it make three.
    EXPECT_EQ(over, 3);

    // A canvas with a higher sorting order lies over both, whatever the creation order.
    GameObject* popup = canvas("Popup", 5);
    button(popup, "Cover", {0, 0}, {400, 400}, &high);
    tap(0, {200, 1080 - 200});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(over, 3);
    // Switching off the popup's raycasts lets touches reach the buttons below again.
    popup->addComponent<CanvasGroup>()->blocksRaycasts = false;
    // The popup still covers the point and stays active; only its group's flag has changed, so the
    // fourth tap lands on Over.
    tap(0, {200, 1080 - 200});
    EXPECT_EQ(over, 4);
}

TEST_F(UiEvents, NotInteractableButtonsTakeTouchesAndDoNothing) {
    GameObject* c = canvas();
    int below = 0, clicks = 0;
    button(c, "Below", {100, 100}, {200, 200}, &below);
    // Same rectangle as Below and added later, so Buy lies exactly on top, and a touch that leaked
    // through would show up in below.
    Button* b = button(c, "Buy", {100, 100}, {200, 200}, &clicks);
    b->interactable = false;
    tap(0, {200, 880});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(below, 0);  // blocked, not passed through
    frame();
    EXPECT_EQ(b->getComponent<Image>()->stateTint, b->disabledColor);
    b->interactable = true;
    tap(0, {200, 880});
    EXPECT_EQ(clicks, 1);
    // The group sits on the canvas, the button's parent. The button's own flag is still true here,
    // so isInteractable() has to take the groups above it into account.
    auto* group = c->addComponent<CanvasGroup>();
    group->interactable = false;
    EXPECT_FALSE(b->isInteractable());
    tap(0, {200, 880});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, ClickNeedsTheFingerToLiftOverTheButton) {
    GameObject* c = canvas();
    int clicks = 0, ups = 0;
    Button* b = button(c, "Jump", {100, 100}, {200, 200}, &clicks);
    b->addUpListener([&] { ++ups; });
    Input::pushTouch(0, TouchPhase::Began, {200, 880});
    frame();
    EXPECT_TRUE(b->isPressed());
    // The finger leaves and lifts within one frame. The up listener still runs, so code that
    // started something on down can stop it, but no click follows.
    Input::pushTouch(0, TouchPhase::Moved, {900, 500});
    Input::pushTouch(0, TouchPhase::Ended, {900, 500});
    frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(b->isPressed());
}

TEST_F(UiEvents, HeldWalkButtonKeepsWalkingWhileOtherFingersTap) {
    GameObject* c = canvas();
    int walkDowns = 0, walkUps = 0, jumps = 0, fires = 0;
    Button* walk = button(c, "Walk", {60, 60}, {160, 160});
    walk->addDownListener([&] { ++walkDowns; });
    walk->addUpListener([&] { ++walkUps; });
    button(c, "Jump", {1700, 60}, {160, 160}, &jumps);
    button(c, "Fire", {1500, 60}, {160, 160}, &fires);

    // (140, 940) is the centre of Walk: x 60..220, and y 60..220 from the bottom, which is
    // 860..1020 from the top.
    Input::pushTouch(0, TouchPhase::Began, {140, 940});
    frame();
    EXPECT_EQ(walkDowns, 1);
    tap(1, {1780, 940});
    tap(2, {1580, 940});
    tap(1, {1780, 940});
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(jumps, 2);
    EXPECT_EQ(fires, 1);
    EXPECT_TRUE(walk->isPressed());
    EXPECT_EQ(walkUps, 0);
    // The hold spans the three taps, two frames each, and the thirty frames after them; a tap by
    // another finger must not restart the count.
    EXPECT_GT(walk->heldSeconds(), 0.4f);
    // A second finger on the walk button, then the first lifts: still walking until the last lifts.
    Input::pushTouch(3, TouchPhase::Began, {150, 950});
    frame();
    Input::pushTouch(0, TouchPhase::Ended, {140, 940});
    frame();
    EXPECT_TRUE(walk->isPressed());
    EXPECT_EQ(walkUps, 0);
    Input::pushTouch(3, TouchPhase::Ended, {150, 950});
    frame();
    EXPECT_EQ(walkUps, 1);
    // The second finger landed on a button already held, so it raised no further down event.
    EXPECT_EQ(walkDowns, 1);
}

TEST_F(UiEvents, TouchActsInTheNextFrameAndAQuickTapIsNotLost) {
    GameObject* c = canvas();
    int downs = 0, clicks = 0;
    Button* b = button(c, "Jump", {100, 100}, {200, 200}, &clicks);
    b->addDownListener([&] { ++downs; });
    Input::pushTouch(0, TouchPhase::Began, {200, 880});
    Input::pushTouch(0, TouchPhase::Ended, {200, 880});  // lifted before the frame even ran
    frame();
    EXPECT_EQ(downs, 1);
    // The lift is already queued but held back, so the touch is still reported as Began and code
    // polling Input sees the press too.
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    // An ended touch stays listed for the one frame that reports Ended and is dropped in the next.
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(UiEvents, TouchMarginWidensTheTouchAreaNotThePicture) {
    GameObject* c = canvas();
    int clicks = 0;
    Button* b = button(c, "Left", {100, 100}, {120, 120}, &clicks);
    // Left spans x 100..220, so x 90 misses by 10.
    tap(0, {90, 880});
    EXPECT_EQ(clicks, 0);
    // With 40 on every side the touch area becomes 60..260 both ways. The taps at canvas (90, 200)
    // and (250, 80) are both outside the picture but inside that area.
    b->getComponent<Image>()->touchMargin = {40, 40, 40, 40};
    tap(0, {90, 880});
    tap(0, {250, 1000});
    EXPECT_EQ(clicks, 2);
    renderer->drawNow();
    ASSERT_EQ(null->commands.size(), 1u);
    // The drawn corner stays at x 100; had the margin widened the picture too, it would be at 60.
    EXPECT_NEAR(null->commands[0].corners[0].x, 100, 1e-3);
}

TEST_F(UiEvents, HandlersBoundByNameRunOnClick) {
    GameObject* c = canvas();
    GameObject* target = engine.createObject("Main Camera");
    auto* counter = target->addComponent<ClickCounter>();
    Button* b = button(c, "Retry", {100, 100}, {200, 200});
    // The last value is the argument: choose receives the 2, while hit takes no parameter and
    // leaves its 0 unused.
    b->onClick.push_back({target, "ClickCounter", "hit", 0});
    b->onClick.push_back({target, "ClickCounter", "choose", 2});
    b->onClick.push_back({target, "ClickCounter", "missing", 0});
    Log::mark();
    tap(0, {200, 880});
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(counter->last, 2);
    EXPECT_TRUE(Log::containsSinceMark("/Canvas/Retry:Button.onClick: ClickCounter has no handler missing"));
}

TEST_F(UiEvents, CloseButtonsHideTheirPanelWithoutAComponent) {
    GameObject* c = canvas();
    GameObject* panel = element(c, "Panel", {0, 0}, {0, 0}, {10, 10});
    // Close is a sibling of the panel, not a child, so it can still be tapped after the panel is
    // hidden.
    Button* b = button(c, "Close", {100, 100}, {200, 200});
    b->onClick.push_back({panel, "GameObject", "SetActive", 0});
    b->onClick.push_back({panel, "GameObject", "Destroy", 0});
    Log::mark();
    tap(0, {200, 880});
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(Log::containsSinceMark("GameObject has no handler Destroy (only SetActive)"));
    // Assigning replaces both earlier bindings. The argument acts as the flag for SetActive: 0 hid
    // the panel, 1 shows it.
    b->onClick = {{panel, "GameObject", "SetActive", 1}};
    tap(0, {200, 880});
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(UiEvents, DataFileButtonsBindToHandlersByName) {
    const char* file = R"({ "objects": [
      { "name": "Main Camera", "components": [ { "type": "ClickCounter" } ] },
      { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" }, { "type": "CanvasScaler" } ],
        "children": [
          { "name": "Retry",
            "components": [ { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                                 "anchoredPosition": [100, 100], "sizeDelta": [200, 200] } },
                            { "type": "Image" },
                            { "type": "Button", "fields": { "onClick": [
                                { "target": "/Main Camera", "component": "ClickCounter", "handler": "choose", "argument": 7 } ] } } ] } ] } ] })";
    std::string error;
    auto parsed = SceneIO::parseText(file, "retry.json", error);
    ASSERT_TRUE(parsed) << error;
    Log::mark();
    // build() returns every root before the loop wakes the first one.
    for (GameObject* root : SceneIO::build(*parsed, engine.activeScene())) engine.awakeAndEnable(root);
    // Anything logged while building or waking counts as a failure, and the line itself is
    // reported.
    for (const std::string& line : Log::linesSinceMark()) ADD_FAILURE() << line;
    tap(0, {200, 880});
    auto* counter = engine.find("Main Camera")->getComponent<ClickCounter>();
    EXPECT_EQ(counter->last, 7);
}

TEST_F(UiEvents, WorldSpaceCanvasesTakeTouchesThroughTheCamera) {
    GameObject* cam = engine.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 0, -10};
    cam->addComponent<Camera>()->orthographicSize = 5.4f;  // 100 px per unit on 1080 px
    GameObject* sign = engine.createObject("Sign");
    // The screen centre is (960, 540), so the sign's centre falls at x 960 + 2 * 100 = 1160 and y
    // 540 - 1 * 100 = 440, the point tapped below.
    sign->transform().localPosition = {2, 1, 0};
    sign->transform().localScale = {0.01f, 0.01f, 1};  // 100 canvas units per world unit
    sign->addComponent<RectTransform>()->sizeDelta = {100, 100};
    sign->addComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    int clicks = 0;
    Button* b = button(sign, "Next", {0, 0}, {100, 100}, &clicks);
    b->getComponent<RectTransform>()->anchorMin = b->getComponent<RectTransform>()->anchorMax = {0, 0};
    // The sign covers world x 1.5..2.5, y 0.5..1.5: screen x 1110..1210, y 390..490.
    tap(0, {1160, 440});
    EXPECT_EQ(clicks, 1);
    tap(0, {1000, 440});
    EXPECT_EQ(clicks, 1);
    // A screen canvas over it takes the touch first.
    GameObject* hud = canvas("HUD");
    // Covers x 1000..1300 and, from the top, y 280..580, so it includes the tapped point. It has
    // no counter; the sign's unchanged count is the proof.
    button(hud, "Cover", {1000, 500}, {300, 300});
    tap(0, {1160, 440});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, HidingAHeldButtonReleasesIt) {
    GameObject* c = canvas();
    int ups = 0;
    Button* walk = button(c, "Walk", {100, 100}, {200, 200});
    walk->addUpListener([&] { ++ups; });
    Input::pushTouch(0, TouchPhase::Began, {200, 880});
    frame();
    walk->gameObject()->setActive(false);
    // Checked with no frame in between: setActive(false) itself releases the button. The finger
    // lifting later must not release it a second time.
    EXPECT_EQ(ups, 1);
    Input::pushTouch(0, TouchPhase::Ended, {200, 880});
    frame();
    EXPECT_EQ(ups, 1);
}

// Quitting with the walk button held: the hero goes first, the button lets go after, and nothing
// is called on the hero that is no longer there.
TEST(UiQuit, AButtonHeldAsTheAppQuitsCallsNothing) {
    Log::setEcho(false);
    auto engine = std::make_unique<Engine>();
    GameObject* hero = engine->createObject("Player");
    hero->addComponent<ClickCounter>();
    GameObject* c = engine->createObject("Canvas");
    c->addComponent<RectTransform>();
    c->addComponent<Canvas>();
    GameObject* walk = engine->createObject("Walk");
    walk->transform().setParent(&c->transform(), false);
    walk->addComponent<RectTransform>();
    auto* b = walk->addComponent<Button>();
    b->onPointerUp.push_back({hero, "ClickCounter", "hit", 0});
    int ups = 0;
    b->addUpListener([&] { ++ups; });
    // Pressed directly, so the button is held without any touch or frame.
    b->press(1);
    Log::mark();
    // Destroyed by hand while ups is still alive, since the listener holds a reference to it.
    // Unlike hiding a held button, teardown runs no up listener.
    engine.reset();
    EXPECT_EQ(ups, 0);
    for (const std::string& line : Log::linesSinceMark()) ADD_FAILURE() << line;
    // The echo setting outlives this test's engine, so it is put back. ADD_FAILURE doesn't return
    // early, so this line is reached even when the loop reports something.
    Log::setEcho(true);
}

TEST_F(UiEvents, ControlsFadeForKeysAndComeBackAtATouch) {
    GameObject* c = canvas();
    GameObject* controls = element(c, "Controls", {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    // The element fills the whole canvas; as a raycast target it could take touches meant for what
    // lies beneath it.
    controls->getComponent<Image>()->raycastTarget = false;
    auto* fader = controls->addComponent<TouchControls>();
    int jumps = 0;
    Button* jump = button(controls, "Jump", {1700, 60}, {160, 160}, &jumps);
    auto* shortcut = jump->gameObject()->addComponent<ButtonShortcut>();
    shortcut->key = Key::Space;
    frame();
    EXPECT_FLOAT_EQ(fader->shown(), 1);
    Input::pushKey(Key::Space, true);
    frame();
    EXPECT_TRUE(jump->isPressed());
    Input::pushKey(Key::Space, false);
    // The first of these frames delivers the key release, which makes the click; the rest give the
    // fade time to reach 0.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(jumps, 1);
    EXPECT_FLOAT_EQ(fader->shown(), 0);
    tap(0, {1780, 940});  // works while faded, and brings the controls back
    EXPECT_EQ(jumps, 2);
    EXPECT_FLOAT_EQ(fader->shown(), 1);
    Input::pushGamepadButton(GamepadButton::A, true);
    frame();
    EXPECT_TRUE(Input::getKey(Key::Enter));  // A confirms in panels
    EXPECT_EQ(Input::lastDevice(), InputDevice::Gamepad);
}

}  // namespace
