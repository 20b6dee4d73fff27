/*
 * Checks what playing a clip does to a rig: the values its tracks write, the handlers its events
 * call, the blend between two states, and the log lines left by bad data or absent parts. A test
 * writes its states as inline JSON, steps the engine in known amounts of time, and compares the
 * pose or the dummy's recorded calls with values worked out by hand from the keys. Since the steps
 * add up, each expectation depends on the frames run before it in the same test.
 */
#include "AnimFixture.h"

#include <glm/gtc/epsilon.hpp>

namespace {

using Clips = AnimFixture;

// Lets tests compare with signed angles: a reading of 345 becomes -15.
float angle(const Transform& t) {  // degrees in (-180, 180]
    float a = t.localAngleZ();
    return a > 180 ? a - 360 : a;
}

// Wraps a clip in a controller with the single state "s". The loop argument sets the state's flag
// only, so a looping test also writes "loop" inside the clip.
std::string oneState(const std::string& clip, bool loop = false) {
    return std::string(R"({"states": [{"name": "s", "loop": )") + (loop ? "true" : "false") + R"(, "clip": )" + clip + "}]}";
}

// Expected values at 0.25 s: Body's x is a quarter of 4, and Arm turns from -30 by a quarter of 60
// to -15. The smooth track gives 3t² - 2t³ = 0.1875 - 0.03125 = 0.15625. Keys with two numbers
// leave z as it was, while the root's three-number keys write it.
TEST_F(Clips, TransformTracksOnDescendantsWithEachInterpolation) {
    Animator* a = animated(oneState(R"({"tracks": [
        {"path": "Body", "property": "position", "keys": [[0, [0, 0]], [1, [4, 2]]]},
        {"path": "Body/Arm", "property": "rotation", "keys": [[0, -30], [1, 30]]},
        {"path": "Body/Arm", "property": "scale", "interp": "step", "keys": [[0, 1], [0.5, 2]]},
        {"path": "", "property": "position", "interp": "smooth", "keys": [[0, [0, 0, 5]], [1, [1, 0, 5]]]}
    ]})"));
    GameObject* body = child(a->gameObject(), "Body");
    GameObject* arm = child(body, "Arm");
    body->transform().localPosition.z = 7;
    a->play("s", 0);  // bind again now that the parts exist
    frames(2);        // 0.25 s
    EXPECT_FLOAT_EQ(body->transform().localPosition.x, 1);
    EXPECT_FLOAT_EQ(body->transform().localPosition.y, 0.5f);
    EXPECT_FLOAT_EQ(body->transform().localPosition.z, 7);  // a 2D track leaves z alone
    EXPECT_NEAR(angle(arm->transform()), -15, 1e-3);
    // A step track holds its key until the next one is reached, so the scale is still 1 here and
    // jumps to 2 at exactly 0.5 s.
    EXPECT_EQ(arm->transform().localScale, glm::vec3(1));
    // Smooth eases out of the first key: slower than linear at a quarter.
    EXPECT_NEAR(a->gameObject()->transform().localPosition.x, 0.15625f, 1e-5);
    EXPECT_FLOAT_EQ(a->gameObject()->transform().localPosition.z, 5);
    frames(2);  // 0.5 s
    // A single number as a scale key sets x and y and leaves z at 1.
    EXPECT_EQ(arm->transform().localScale, glm::vec3(2, 2, 1));
    EXPECT_NEAR(a->gameObject()->transform().localPosition.x, 0.5f, 1e-5);
    frames(8);  // past the end of a clip that plays once: holds the last keys
    EXPECT_FLOAT_EQ(body->transform().localPosition.x, 4);
    EXPECT_NEAR(angle(arm->transform()), 30, 1e-3);
}

TEST_F(Clips, LoopingSmoothTrackKeepsMovingThroughTheSeam) {
    // The first and last keys are both 0, so the pose itself does not jump at 2 s. On either side
    // of the seam the keys run -10, 0, 10, which means the motion is rising as it passes through.
    Animator* a = animated(oneState(R"({"loop": true, "tracks": [
        {"property": "rotation", "interp": "smooth", "keys": [[0, 0], [0.5, 10], [1, 0], [1.5, -10], [2, 0]]}]})", true));
    Transform& t = a->gameObject()->transform();
    frames(16);  // 2 s: at the seam
    float atSeam = angle(t);
    frame();
    float after = angle(t);
    EXPECT_NEAR(atSeam, 0, 1e-3);
    EXPECT_GT(after, 1.0f);  // rising at the seam's slope, not easing from a stop
}

TEST_F(Clips, ActiveAndEnabledTracksSwitchChildrenAndComponents) {
    // A gate's open clip hides its child 1; a cannon's fire clip enables its shooter.
    Animator* a = animated(R"({
      "parameters": {"Open": "trigger"},
      "states": [
        {"name": "shut", "clip": {"tracks": [{"path": "Bars", "property": "active", "keys": [[0, true]]}]},
         "transitions": [{"to": "open", "when": ["Open"]}]},
        {"name": "open", "clip": {"tracks": [
          {"path": "Bars", "property": "active", "keys": [[0, true], [0.25, false]]},
          {"path": "Shooter", "component": "AnimDummy", "field": "enabled", "keys": [[0, false], [0.5, true]]}]}}]})");
    GameObject* frame0 = child(a->gameObject(), "Frame");
    GameObject* bars = child(a->gameObject(), "Bars");
    GameObject* shooter = child(a->gameObject(), "Shooter");
    // This is a second AnimDummy, apart from the one animated() put on the root; the track's path
    // decides which of them is switched.
    AnimDummy* gun = shooter->addComponent<AnimDummy>();
    (void)frame0;
    frame();
    EXPECT_TRUE(bars->activeSelf());
    EXPECT_TRUE(gun->enabled());  // the shut clip does not touch it
    // The next frame takes the transition and shows the new state at time 0, so the times below
    // count from the end of that frame.
    a->setTrigger("Open");
    frame();
    EXPECT_TRUE(bars->activeSelf());
    EXPECT_FALSE(gun->enabled());
    frames(2);  // 0.25 s into open
    // A key takes effect in the frame that reaches its time: two steps of 0.125 s make 0.25 s, and
    // the bars are already off.
    EXPECT_FALSE(bars->activeSelf());
    EXPECT_FALSE(gun->isActiveAndEnabled());
    frames(2);
    EXPECT_TRUE(gun->isActiveAndEnabled());
}

TEST_F(Clips, FieldTracksSetAnyReflectedValueByName) {
    animated(oneState(R"({"tracks": [
        {"component": "AnimDummy", "field": "power", "keys": [[0, 0], [1, 10]]},
        {"component": "AnimDummy", "field": "tint", "keys": [[0, "#ffffff"], [1, [1, 0, 0, 0]]]},
        {"component": "AnimDummy", "field": "frame", "keys": [[0, 0], [0.5, 3]]},
        {"component": "AnimDummy", "field": "lit", "keys": [[0, false], [0.5, true]]},
        {"component": "AnimDummy", "field": "offset", "keys": [[0, [0, 0]], [1, [2, -2]]]},
        {"component": "AnimDummy", "field": "mood", "keys": [[0, "Calm"], [0.5, "Angry"]]},
        {"component": "AnimDummy", "field": "caption", "keys": [[0, "ready"], [0.5, "go"]]}
    ]})"));
    // At 0.25 s the numbers, the colour and the vector are a quarter of the way between their
    // keys: green and alpha fall from 1 to 0.75. The int, bool, enum and string do not blend; they
    // hold the first key until 0.5 s.
    frames(2);
    EXPECT_FLOAT_EQ(dummy->power, 2.5f);
    EXPECT_FLOAT_EQ(dummy->tint.g, 0.75f);
    EXPECT_FLOAT_EQ(dummy->tint.a, 0.75f);
    EXPECT_EQ(dummy->frame, 0);
    EXPECT_FALSE(dummy->lit);
    EXPECT_FLOAT_EQ(dummy->offset.y, -0.5f);
    EXPECT_EQ(dummy->mood, Mood::Calm);
    EXPECT_EQ(dummy->caption, "ready");
    frames(2);
    EXPECT_EQ(dummy->frame, 3);
    EXPECT_TRUE(dummy->lit);
    EXPECT_EQ(dummy->mood, Mood::Angry);
    EXPECT_EQ(dummy->caption, "go");
    // Strings and sprites are written when their key changes, so game code may set them between.
    dummy->caption = "mine";
    // Now at 0.625 s, still on the "go" key, so the caption is not written again.
    frame();
    EXPECT_EQ(dummy->caption, "mine");
    dummy->power = -1;  // numbers are written every frame
    frame();
    // Six frames in all make 0.75 s, and 0.75 of the way from 0 to 10 is 7.5.
    EXPECT_FLOAT_EQ(dummy->power, 7.5f);
}

// Each frame fires the events from its start time up to, but not including, its end time. That
// keeps an event on a frame boundary from firing twice or being lost.
TEST_F(Clips, EventsFireOncePerCrossingLoopsIncluded) {
    animated(oneState(R"({"length": 0.5, "loop": true, "tracks": [], "events": [
        {"time": 0, "handler": "hitN", "int": 0}, {"time": 0.25, "handler": "hit"}, {"time": 0.5, "handler": "hitN", "int": 9}]})",
                                    true));
    frame();  // [0, 0.125)
    EXPECT_EQ(dummy->calls, (std::vector<std::string>{"hitN:0"}));
    frame();  // [0.125, 0.25): 0.25 belongs to the next frame
    EXPECT_EQ(count("hit"), 0u);
    frame();  // [0.25, 0.375)
    EXPECT_EQ(count("hit"), 1u);
    frames(13);  // to 2.0 s: four cycles in all
    EXPECT_EQ(count("hit"), 4u);
    EXPECT_EQ(count("hitN:0"), 4u);  // 0, 0.5, 1.0, 1.5
    // The fourth cycle ends at exactly 2.0 s, which belongs to the next frame, so its end event is
    // not counted yet.
    EXPECT_EQ(count("hitN:9"), 3u);  // the end of each finished cycle: 0.5, 1.0, 1.5
    // A long frame crosses several cycles and fires each.
    dummy->calls.clear();
    // This frame covers 2.0 to 3.0 s, two whole cycles, with "hit" due at 2.25 and 2.75.
    frame(1.0f);
    EXPECT_EQ(count("hit"), 2u);

    // Played once, events at the start and the end fire once each.
    Animator* once = animated(oneState(R"({"length": 0.5, "tracks": [], "events": [
        {"time": 0, "handler": "hitN", "int": 1}, {"time": 0.5, "handler": "hitN", "int": 2}]})"),
                              "Once");
    (void)once;
    // Runs to 1.25 s, well past the end at 0.5, to show that neither event repeats once the clip
    // has stopped.
    frames(10);
    EXPECT_EQ(dummy->calls, (std::vector<std::string>{"hitN:1", "hitN:2"}));
}

// Changes the animator's state from inside an event handler, while that frame's events are still
// being fired.
class Switcher : public Component {
public:
    int calls = 0;
    void leave() {
        ++calls;
        getComponent<Animator>()->play("other");
    }
};

TEST_F(Clips, EventThatSwitchesStateEndsThatClipsEventsAndMissingHandlersAreReported) {
    // The static makes registration happen once per process, even if the test is run again, and
    // before the component is first added.
    static const bool registered = registerComponent<Switcher>("AnimSwitcher", [](TypeBuilder<Switcher>& t) {
        t.handler("leave", &Switcher::leave);
    });
    (void)registered;
    // All three events fall inside the first frame of 0.125 s. Once "leave" has switched the
    // state, the other two must not fire, although their times have been passed as well.
    Animator* a = animated(R"({"states": [
        {"name": "s", "clip": {"length": 1, "tracks": [], "events": [
            {"time": 0.1, "handler": "leave"}, {"time": 0.11, "handler": "hit"}, {"time": 0.12, "handler": "nobodyHasThis"}]}},
        {"name": "other"}]})");
    Switcher* sw = a->gameObject()->addComponent<Switcher>();
    frame();
    EXPECT_EQ(sw->calls, 1);
    EXPECT_TRUE(dummy->calls.empty());
    EXPECT_EQ(a->currentState(), "other");

    a->play("s", 0.105f);  // past "leave": hit, then the missing handler, said once
    frames(3);
    a->play("s", 0.105f);
    frames(3);
    EXPECT_EQ(count("hit"), 2u);
    auto lines = Log::linesSinceMark();
    // The handler was missed on both plays but logged once. The line names the place by controller
    // file and JSON path, as the clip is written inside the controller.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no component has handler \"nobodyHasThis\""), std::string::npos);
    EXPECT_NE(lines[0].find("inline.controller.json#/states/0/clip"), std::string::npos);
}

// Each clip has a single key per track, so both poses are constant and any movement seen comes
// from the blend alone.
TEST_F(Clips, TransitionBlendsFromThePoseAtTheSwitch) {
    Animator* a = animated(R"({
      "parameters": {"Go": "trigger"},
      "states": [
        {"name": "left", "clip": {"tracks": [{"property": "position", "keys": [[0, [-2, 0]]]},
                                             {"property": "rotation", "keys": [[0, 170]]}]},
         "transitions": [{"to": "right", "when": ["Go"], "duration": 0.5}]},
        {"name": "right", "clip": {"tracks": [{"property": "position", "keys": [[0, [2, 0]]]},
                                              {"property": "rotation", "keys": [[0, -170]]}]}}]})");
    Transform& t = a->gameObject()->transform();
    frame();
    EXPECT_FLOAT_EQ(t.localPosition.x, -2);
    a->setTrigger("Go");
    frame();  // switched: weight 0
    EXPECT_FLOAT_EQ(t.localPosition.x, -2);
    EXPECT_TRUE(a->inTransition());
    frames(2);  // 0.25 of 0.5 s
    // Half the blend has passed: x is midway between -2 and 2. The angle takes the short way from
    // 170 to -170, which is 20 degrees, so its midpoint is 180; the absolute value accepts either
    // sign.
    EXPECT_NEAR(t.localPosition.x, 0, 1e-5);
    EXPECT_NEAR(std::abs(t.localAngleZ()), 180, 1e-2);  // through 180, not through 0
    frames(2);
    EXPECT_FLOAT_EQ(t.localPosition.x, 2);
    EXPECT_FALSE(a->inTransition());

    // Unlike the trigger, which used up a frame to switch, this fade starts before the frame runs.
    // One step of 0.125 s is therefore already half of 0.25, and x is midway from 2 to -2.
    a->crossFade("left", 0.25f);
    frame();
    EXPECT_NEAR(t.localPosition.x, 0, 1e-5);
}

TEST_F(Clips, MissingPartsAreReportedOnceAndTheRestStillPlays) {
    Animator* a = animated(oneState(R"({"tracks": [
        {"path": "Ghost", "property": "position", "keys": [[0, [1, 1]]]},
        {"path": "Ghost", "component": "AnimDummy", "field": "power", "keys": [[0, 1]]},
        {"path": "Real", "component": "AnimDummy", "field": "power", "keys": [[0, 1]]},
        {"path": "Real", "property": "scale", "keys": [[0, 3]]}]})"));
    GameObject* real = child(a->gameObject(), "Real");
    a->play("s", 0);
    frames(3);
    // Entering the state again meets the same absent parts, and this must add no further log
    // lines.
    a->play("s", 0);
    frames(3);
    EXPECT_EQ(real->transform().localScale.x, 3);
    auto lines = Log::linesSinceMark();
    // Three tracks fail but only two parts are missing: both "Ghost" tracks share one message.
    ASSERT_EQ(lines.size(), 2u);  // each missing part once, however often the state is entered
    EXPECT_NE(lines[0].find("no object at \"Ghost\""), std::string::npos);
    EXPECT_NE(lines[1].find("no AnimDummy on \"Real\""), std::string::npos);
}

TEST_F(Clips, BadClipDataIsSkippedPerTrackAndKey) {
    Log::mark();
    auto clip = AnimationClip::fromText(R"({"tracks": [
        {"property": "position", "keys": [[0, [0, 0]], [-1, [1, 1]], [0.5, [1, 2, 3]], [1, [2, 2]]]},
        {"property": "rotation", "keys": []},
        {"component": "AnimDummy", "field": "tint", "keys": [[0, "#12345"]]},
        {"component": "AnimDummy", "field": "marks", "keys": [[0, 1]]}
      ], "events": [{"time": 0.2}, {"time": 0.3, "handler": "hit", "int": 1.5}]})",
                                        "bad.clip.json");
    // Bad entries are dropped one at a time and do not make the whole clip fail to load.
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->tracks.size(), 1u);
    // Key 1 goes for its negative time, and key 2 because it has three numbers in a track of two.
    // The keys at 0 and 1 s remain, and with no "length" given the last of them sets the clip's
    // length.
    EXPECT_EQ(clip->tracks[0].times, (std::vector<float>{0, 1}));
    // The event without a handler is dropped. The one whose "int" is 1.5 is reported but kept.
    EXPECT_EQ(clip->events.size(), 1u);
    EXPECT_FLOAT_EQ(clip->length, 1);
    for (const char* expected : {"bad.clip.json: /tracks/0/keys/1: expected [time >= 0, value]",
                                 "/tracks/0/keys/2: value [1,2,3] does not fit", "/tracks/1/keys: expected a list",
                                 "/tracks/2/keys/0: expected a colour", "/tracks/3/field: AnimDummy.marks is a vector<int>",
                                 "/events/0: expected", "/events/1/int: expected a whole number"})
        EXPECT_TRUE(Log::containsSinceMark(expected)) << expected;
    // A path that climbs out of the asset folder yields null and a log line.
    EXPECT_EQ(AnimationClip::load("../secrets.json"), nullptr);
    EXPECT_TRUE(Log::containsSinceMark("leaves the asset folder"));
}

}  // namespace
