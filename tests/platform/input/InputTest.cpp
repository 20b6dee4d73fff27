#include "platform/input/Input.h"

#include "platform/device/Device.h"
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>

namespace {

class InputState : public ::testing::Test {
protected:
    InputState() { Input::reset(); }
    ~InputState() override { Input::reset(); }
};

TEST_F(InputState, AKeyTappedBetweenFramesIsDownInOneFrameAndUpInTheNext) {
    Input::pushKey(Key::Space, true);
    Input::pushKey(Key::Space, false);
    Input::beginFrame();
    EXPECT_TRUE(Input::getKeyDown(Key::Space));
    EXPECT_TRUE(Input::getKey(Key::Space));
    Input::beginFrame();
    EXPECT_TRUE(Input::getKeyUp(Key::Space));
    EXPECT_FALSE(Input::getKey(Key::Space));
    Input::beginFrame();
    EXPECT_FALSE(Input::getKeyUp(Key::Space));
    EXPECT_EQ(Input::lastDevice(), InputDevice::Keyboard);
}

TEST_F(InputState, KeyboardAndGamepadHoldAKeyTogether) {
    Input::pushKey(Key::Right, true);
    Input::pushGamepadButton(GamepadButton::DpadRight, true);
    Input::beginFrame();
    Input::pushKey(Key::Right, false);
    Input::beginFrame();
    EXPECT_TRUE(Input::getKey(Key::Right));  // the d-pad still holds it
    EXPECT_FALSE(Input::getKeyUp(Key::Right));
    Input::pushGamepadButton(GamepadButton::DpadRight, false);
    Input::beginFrame();
    EXPECT_TRUE(Input::getKeyUp(Key::Right));
    EXPECT_EQ(Input::lastDevice(), InputDevice::Gamepad);
}

TEST_F(InputState, StickHoldsArrowsWithADeadZoneAndHysteresis) {
    struct Step {
        float x;
        bool left, right;
    };
    const Step steps[] = {{0.3f, false, false}, {0.6f, false, true}, {0.4f, false, true}, {0.3f, false, false}, {-0.7f, true, false}, {0, false, false}};
    for (const Step& s : steps) {
        Input::pushGamepadAxis(GamepadAxis::LeftX, s.x);
        Input::beginFrame();
        EXPECT_EQ(Input::getKey(Key::Left), s.left) << s.x;
        EXPECT_EQ(Input::getKey(Key::Right), s.right) << s.x;
    }
    Input::pushGamepadAxis(GamepadAxis::LeftX, 0.1f);
    Input::beginFrame();
    EXPECT_EQ(Input::getAxis(GamepadAxis::LeftX), 0);  // inside the dead zone
    EXPECT_FALSE(Input::getKey(Key::Up));  // the stick never jumps
}

TEST_F(InputState, TouchesKeepTheirOwnIdsAndCancelAllLiftsEverything) {
    Input::pushTouch(0, TouchPhase::Began, {10, 10});
    Input::pushTouch(1, TouchPhase::Began, {500, 10});
    Input::pushKey(Key::Left, true);
    Input::beginFrame();
    ASSERT_EQ(Input::touchCount(), 2);
    Input::pushTouch(1, TouchPhase::Moved, {520, 30});
    Input::beginFrame();
    const Touch* t = Input::findTouch(1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->phase, TouchPhase::Moved);
    EXPECT_EQ(t->deltaPosition, glm::vec2(20, 20));
    EXPECT_EQ(Input::findTouch(0)->phase, TouchPhase::Stationary);
    Input::cancelAll();
    Input::beginFrame();
    EXPECT_EQ(Input::findTouch(0)->phase, TouchPhase::Canceled);
    EXPECT_FALSE(Input::getKey(Key::Left));
    Input::beginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
    Key k;
    EXPECT_TRUE(Input::keyFromName("back", k));
    EXPECT_EQ(k, Key::Back);
    EXPECT_FALSE(Input::keyFromName("escape", k));
}

}  // namespace

namespace {

// A finger lifted and another put down with the same id between two frames (a scenario's
// "touch up" and the next "tap"): the lift shows in one frame, the new touch begins in the next.
TEST_F(InputState, ATouchEndedAndBegunAgainBetweenFramesIsALiftThenANewTouch) {
    Input::pushTouch(0, TouchPhase::Began, {10, 10});
    Input::beginFrame();
    Input::beginFrame();
    Input::pushTouch(0, TouchPhase::Ended, {10, 10});
    Input::pushTouch(0, TouchPhase::Began, {900, 500});
    Input::pushTouch(0, TouchPhase::Ended, {900, 500});
    Input::beginFrame();
    ASSERT_TRUE(Input::findTouch(0));
    EXPECT_EQ(Input::findTouch(0)->phase, TouchPhase::Ended);
    EXPECT_EQ(Input::findTouch(0)->position, glm::vec2(10, 10));
    Input::beginFrame();
    ASSERT_TRUE(Input::findTouch(0));
    EXPECT_EQ(Input::findTouch(0)->phase, TouchPhase::Began);
    EXPECT_EQ(Input::findTouch(0)->position, glm::vec2(900, 500));
    Input::beginFrame();
    EXPECT_EQ(Input::findTouch(0)->phase, TouchPhase::Ended);
    Input::beginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputState, VibrationRumblesAConnectedPadUnlessSwitchedOff) {
    Prefs::use(nullptr);
    Prefs::DeleteKey("Controls.Rumble");
    Device::vibrate(300);
    EXPECT_EQ(Input::rumbleCount(), 0);  // no pad
    Input::setGamepadConnected(true);
    Input::beginFrame();
    Device::vibrate(300);
    EXPECT_EQ(Input::rumbleCount(), 1);
    Prefs::SetInt("Controls.Rumble", 1);
    Device::vibrate(300);
    EXPECT_EQ(Input::rumbleCount(), 1);
    Prefs::DeleteKey("Controls.Rumble");
}

}  // namespace
