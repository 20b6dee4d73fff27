/*
 * Drives small state machines, written as JSON text, through an Animator and checks which state it
 * is in and for how long. A test gets its animator from animated(), sets parameters, and steps
 * frames, in which the transitions are taken; play() and the reflected state field change the
 * state at once. Several tests share the hero controller below, while those about exit times,
 * speed, disabling and unscaled time bring their own. Mistakes in calls or in controller data are
 * checked through the log lines they leave.
 */
#include "AnimFixture.h"

// Frames are 0.125 s so that times add up exactly.

namespace {

// A speed of exactly 0.5 meets neither the condition into walk nor the one out of it, so it keeps
// the current state. The state dead has no transitions of its own and is left through anyState or
// play(). In anyState the order matters: Die is listed before Hurt and mode.
const char* hero = R"({
  "parameters": {"speed": "float", "Jump": "bool", "Hurt": "trigger", "Die": "trigger", "mode": "int"},
  "default": "ideal",
  "states": [
    {"name": "ideal", "loop": true, "clip": {"length": 1, "tracks": []},
     "transitions": [{"to": "walk", "when": ["speed > 0.5"]}, {"to": "air", "when": ["Jump"]}]},
    {"name": "walk", "loop": true, "clip": {"length": 0.5, "tracks": []},
     "transitions": [{"to": "ideal", "when": ["speed < 0.5"]}]},
    {"name": "air", "transitions": [{"to": "ideal", "when": ["!Jump"]}]},
    {"name": "hurt", "clip": {"length": 0.5, "tracks": []}, "transitions": [{"to": "ideal", "exitTime": 1}]},
    {"name": "dead"},
    {"name": "special", "transitions": [{"to": "ideal", "when": ["mode != 2"]}]}
  ],
  "anyState": [
    {"to": "dead", "when": ["Die"]},
    {"to": "hurt", "when": ["Hurt"], "canTransitionToSelf": true},
    {"to": "special", "when": ["mode == 2"]}
  ]
})";

using StateMachine = AnimFixture;

// Conditions are looked at during a frame, so each change of a parameter is followed by one before
// the state is read. A single frame is enough to take the transition.
TEST_F(StateMachine, StartsInDefaultStateAndFollowsConditions) {
    Animator* a = animated(hero);
    EXPECT_EQ(a->currentState(), "ideal");
    a->setFloat("speed", 1);
    frame();
    EXPECT_EQ(a->currentState(), "walk");
    a->setFloat("speed", 0);
    frame();
    EXPECT_EQ(a->currentState(), "ideal");
    a->setBool("Jump", true);
    // More than one frame, to show that the transition does not use up a bool as it would a
    // trigger.
    frames(3);
    EXPECT_EQ(a->currentState(), "air");  // stays while the bool holds
    a->setBool("Jump", false);
    frame();
    EXPECT_EQ(a->currentState(), "ideal");
}

TEST_F(StateMachine, TriggerIsConsumedByTheTransitionThatUsesItOnly) {
    Animator* a = animated(hero);
    a->setTrigger("Hurt");
    // Setting a trigger changes no state yet; it stays set until a frame takes a transition with
    // it.
    EXPECT_TRUE(a->isTriggerSet("Hurt"));
    frame();
    EXPECT_EQ(a->currentState(), "hurt");
    EXPECT_FALSE(a->isTriggerSet("Hurt"));
    // A state is entered at time 0, so hurt reaches its 0.5 s after four frames of 0.125 s. The
    // fifth is one frame beyond the end.
    frames(5);  // 0.5 s clip, exit time 1: back to ideal, and no second hurt
    EXPECT_EQ(a->currentState(), "ideal");

    // A trigger no transition can take yet waits for one; resetTrigger drops it.
    a->setBool("Jump", true);
    frame();
    ASSERT_EQ(a->currentState(), "air");
    a->setTrigger("Die");
    // Both calls fall between two frames, so no frame sees the trigger. Left set, it would take
    // the rig from air to dead through anyState.
    a->resetTrigger("Die");
    frame();
    EXPECT_EQ(a->currentState(), "air");
    EXPECT_FALSE(a->isTriggerSet("Die"));
}

TEST_F(StateMachine, AnyStateTransitionsAndTransitionToSelf) {
    Animator* a = animated(hero);
    a->setFloat("speed", 1);
    frame();
    ASSERT_EQ(a->currentState(), "walk");
    a->setTrigger("Hurt");
    frame();
    EXPECT_EQ(a->currentState(), "hurt");
    frames(2);
    // Two frames after entering this is 0.25 s. A restart sets the time back, which is the only
    // sign of it, as the name of the state stays the same.
    float before = a->stateTime();
    a->setTrigger("Hurt");  // allowed to restart itself
    frame();
    EXPECT_EQ(a->currentState(), "hurt");
    EXPECT_LT(a->stateTime(), before);

    a->setTrigger("Die");
    frame();
    EXPECT_EQ(a->currentState(), "dead");
    a->setTrigger("Die");  // not allowed to restart itself: the trigger stays set, the state runs on
    frames(2);
    EXPECT_EQ(a->currentState(), "dead");
    // Two frames of 0.125 s since dead was entered. A restart by the second Die would have made
    // this smaller.
    EXPECT_FLOAT_EQ(a->stateTime(), 0.25f);
    EXPECT_TRUE(a->isTriggerSet("Die"));

    // Skipped as a restart, it still fires from the next state entered.
    a->setInteger("mode", 2);
    // Die comes first in anyState but leads to the state already playing, so it is passed over and
    // the search goes on to mode == 2.
    frame();
    EXPECT_EQ(a->currentState(), "special");
    // From special, Die is no longer a restart, so it is taken and consumed. The mode is still 2,
    // which keeps the way back to ideal shut.
    frame();
    EXPECT_EQ(a->currentState(), "dead");
    EXPECT_FALSE(a->isTriggerSet("Die"));
}

TEST_F(StateMachine, IntConditionsAndPlayByName) {
    Animator* a = animated(hero);
    a->setInteger("mode", 2);
    frame();
    EXPECT_EQ(a->currentState(), "special");
    // Any value other than 2 meets special's own condition, mode != 2, and leads back to ideal.
    a->setInteger("mode", 3);
    frame();
    EXPECT_EQ(a->currentState(), "ideal");

    a->setInteger("mode", 0);
    // Takes effect in the call itself, which is why no frame is needed before the state is read.
    a->play("walk");
    EXPECT_EQ(a->currentState(), "walk");
    // Without this, walk would be left for ideal in the next frame, because the speed is still 0.
    a->setFloat("speed", 1);
    frames(2);
    EXPECT_FLOAT_EQ(a->stateTime(), 0.25f);
    a->play("walk");  // already playing: keeps its time
    EXPECT_FLOAT_EQ(a->stateTime(), 0.25f);
    a->play("walk", 0.5f);  // with a time: starts there (0.5 of a 0.5 s clip)
    EXPECT_FLOAT_EQ(a->stateTime(), 0.25f);
    // The speed is still 1, but no frame runs from here on, so ideal is not left for walk before
    // the checks.
    a->play(Animator::stringToHash("ideal"));
    EXPECT_TRUE(a->isInState("ideal"));

    // An unknown name leaves the current state playing. The second call is there to show that the
    // message is not repeated.
    a->play("nowhere");
    a->play("nowhere");
    EXPECT_TRUE(a->isInState("ideal"));
    EXPECT_EQ(Log::linesSinceMark().size(), 1u);  // said once
    EXPECT_TRUE(Log::containsSinceMark("no state \"nowhere\""));
}

TEST_F(StateMachine, ExitTimeOfAOneShotStateAndOfALoop) {
    // No default is named, so the machine starts in the first state listed. An exitTime counts in
    // clip lengths: 1 is the end of attack at 0.5 s, and 0.5 is 0.25 s into loop.
    Animator* a = animated(R"({
      "parameters": {"Go": "bool"},
      "states": [
        {"name": "attack", "clip": {"length": 0.5, "tracks": []},
         "transitions": [{"to": "loop", "exitTime": 1, "when": ["Go"]}]},
        {"name": "loop", "loop": true, "clip": {"length": 0.5, "tracks": []},
         "transitions": [{"to": "attack", "exitTime": 0.5, "when": ["Go"]}]}
      ]})");
    // Six frames are 0.75 s, well past the clip's 0.5 s.
    frames(6);  // past its end without Go: a one-shot state waits on its last pose
    EXPECT_EQ(a->currentState(), "attack");
    a->setBool("Go", true);
    frame();  // reached before; leaves as soon as the condition holds
    EXPECT_EQ(a->currentState(), "loop");

    // The loop leaves only in a frame that crosses half a cycle (0.25 s, 0.75 s, ...).
    a->setBool("Go", false);
    frames(3);  // now at 0.375 s: the crossing at 0.25 passed without Go
    EXPECT_EQ(a->currentState(), "loop");
    a->setBool("Go", true);
    frame();  // 0.375 -> 0.5: no crossing
    EXPECT_EQ(a->currentState(), "loop");
    frame();  // 0.5 -> 0.625: none
    EXPECT_EQ(a->currentState(), "loop");
    frame();  // 0.625 -> 0.75: none (the crossing time is the end, not yet reached)
    EXPECT_EQ(a->currentState(), "loop");
    // A frame counts the time it starts at but not the one it ends at, so of the two frames that
    // meet at 0.75 s just this one sees the crossing.
    frame();  // 0.75 -> 0.875: crosses 1.5 cycles
    EXPECT_EQ(a->currentState(), "attack");
}

TEST_F(StateMachine, SpeedParameterAndAnimatorSpeed) {
    // The rate of a state is its own speed times the value of its speedParam. The object form of a
    // parameter gives it a default, so pace is 2 without being set.
    Animator* a = animated(R"({
      "parameters": {"pace": {"type": "float", "default": 2}},
      "states": [{"name": "run", "loop": true, "speedParam": "pace", "speed": 0.5, "clip": {"length": 1, "tracks": []}}]})");
    frames(2);
    EXPECT_FLOAT_EQ(a->stateTime(), 0.25f);  // 0.5 x 2
    a->speed = 2;
    // With the animator's speed on top, one frame adds 0.125 x 0.5 x 2 x 2 = 0.25 s. The clip is 1
    // s long, so normalized time and state time are equal here.
    frame();
    EXPECT_FLOAT_EQ(a->stateTime(), 0.5f);
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f);
}

TEST_F(StateMachine, DisabledAnimatorHoldsStillAndGoesOnWhenEnabled) {
    // The x position is eight times the state time, so 2 stands for 0.25 s. The event at 0.5 s
    // lies ahead of the point where the animator is switched off.
    Animator* a = animated(R"({
      "parameters": {"Go": "trigger"},
      "states": [
        {"name": "sway", "loop": true, "clip": {"length": 1, "tracks": [
           {"property": "position", "keys": [[0, [0, 0]], [1, [8, 0]]]}],
           "events": [{"time": 0.5, "handler": "hit"}]},
         "transitions": [{"to": "rest", "when": ["Go"]}]},
        {"name": "rest"}]})");
    Transform& t = a->gameObject()->transform();
    frames(2);
    EXPECT_FLOAT_EQ(t.localPosition.x, 2);
    a->setEnabled(false);
    a->setTrigger("Go");  // parameters can still be set
    // A whole second, enough to pass the event and go once round the loop if the animator were
    // still running.
    frames(8);
    EXPECT_FLOAT_EQ(t.localPosition.x, 2);
    EXPECT_FLOAT_EQ(a->stateTime(), 0.25f);
    EXPECT_EQ(a->currentState(), "sway");
    EXPECT_TRUE(dummy->calls.empty());
    t.localPosition.x = -5;  // nothing writes over game code while off
    frame();
    EXPECT_FLOAT_EQ(t.localPosition.x, -5);

    // The object switched off holds it too.
    a->gameObject()->setActive(false);
    // Enabling the component is not enough while its object is inactive; both have to be on before
    // time moves again.
    a->setEnabled(true);
    frames(3);
    EXPECT_FLOAT_EQ(a->stateTime(), 0.25f);
    a->gameObject()->setActive(true);
    // The trigger set while the animator was off is still waiting, and the first frame takes it.
    frame();
    EXPECT_EQ(a->currentState(), "rest");
}

TEST_F(StateMachine, UnscaledModeRunsWhileTheGameIsPaused) {
    Animator* a = animated(R"({"states": [{"name": "pulse", "loop": true, "clip": {"length": 1, "tracks": []}}]})");
    engine.setTimeScale(0);
    frame();
    EXPECT_FLOAT_EQ(a->stateTime(), 0);
    // Changed on a running animator: the next frame already uses the unscaled step, though the
    // time scale is still 0.
    a->updateMode = AnimatorUpdateMode::UnscaledTime;
    frame();
    EXPECT_FLOAT_EQ(a->stateTime(), 0.125f);
}

TEST_F(StateMachine, StatePropertyIsReflectedAndClonesStartAfresh) {
    Animator* a = animated(hero);
    a->play("walk");
    const FieldInfo* f = Registry::of<Animator>()->field("state");
    ASSERT_NE(f, nullptr);
    std::string s;
    // The pointer goes through Component before it becomes void. A void pointer keeps no type, and
    // a base class may lie at another address than the whole object, so get and set must be handed
    // the same kind of address.
    f->get(static_cast<const void*>(static_cast<const Component*>(a)), &s);
    EXPECT_EQ(s, "walk");
    std::string rest = "ideal";
    f->set(static_cast<void*>(static_cast<Component*>(a)), &rest);
    EXPECT_EQ(a->currentState(), "ideal");
    // Moved off the default first, so that ideal in the copy shows a fresh start and not a copied
    // state.
    a->play("walk");
    GameObject* copy = engine.instantiate(a->gameObject());
    EXPECT_EQ(copy->getComponent<Animator>()->currentState(), "ideal");
}

TEST_F(StateMachine, ParameterMistakesAreLoggedOncePerAnimator) {
    Animator* a = animated(hero);
    a->setFloat("sped", 1);
    a->setFloat("sped", 1);
    a->setBool("speed", true);  // wrong type
    // The setBool of the wrong type was refused and left the value at its initial 0.
    EXPECT_FLOAT_EQ(a->getFloat("speed"), 0);
    auto lines = Log::linesSinceMark();
    // Three wrong calls make two lines, as the repeated name is reported once. This is an ASSERT
    // because both lines are indexed below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("setFloat: no parameter \"sped\""), std::string::npos);
    EXPECT_NE(lines[0].find("\"Rig\""), std::string::npos);
    EXPECT_NE(lines[1].find("is of another type"), std::string::npos);
    // Without a controller every call is a quiet no-op.
    GameObject* g = engine.createObject("Bare");
    Animator* bare = g->addComponent<Animator>();
    bare->setTrigger("x");
    bare->play("y");
    // Updating an animator without a controller has to work too; its state name stays empty.
    frame();
    EXPECT_EQ(bare->currentState(), "");
}

TEST_F(StateMachine, BadControllerDataNamesFileAndPlace) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Each case pairs a faulty controller with a piece of the message it must cause. A piece such
    // as /states/0/clip/tracks/0/keys/0 is the path to the bad value: the first key of the first
    // track in the first state.
    const Case cases[] = {
        {R"({"states": []})", "non-empty \"states\""},
        {R"({"states": [{"name": "a", "transitions": [{"to": "b"}]}]})", "/states/0/transitions/0/to: no state \"b\""},
        {R"({"states": [{"name": "a", "transitions": [{"to": "a", "when": ["Run"]}]}]})", "/states/0/transitions/0/when/0: no parameter \"Run\""},
        {R"({"parameters": {"f": "float"}, "states": [{"name": "a", "transitions": [{"to": "a", "when": ["f == 1"]}]}]})", "operator \"==\""},
        {R"({"parameters": {"t": "trigger"}, "states": [{"name": "a", "transitions": [{"to": "a", "when": ["!t"]}]}]})", "needs a comparison"},
        {R"({"parameters": {"x": "double"}, "states": [{"name": "a"}]})", "/parameters/x"},
        {R"({"states": [{"name": "a", "transitions": [{"to": "a"}]}]})", "needs an exitTime; 1 used"},
        {R"({"states": [{"name": "a", "clip": {"tracks": [{"property": "wobble", "keys": [[0, 1]]}]}}]})", "/states/0/clip/tracks/0/property"},
        {R"({"states": [{"name": "a", "clip": {"tracks": [{"component": "Nope", "field": "x", "keys": [[0, 1]]}]}}]})", "no component type \"Nope\""},
        {R"({"states": [{"name": "a", "clip": {"tracks": [{"component": "AnimDummy", "field": "power", "keys": [[0, "hi"]]}]}}]})", "/states/0/clip/tracks/0/keys/0: expected a number"},
        {R"({"states": [{"name": "a", "clip": "anim/none.clip.json"}]})", "cannot load clip"},
        {R"({"states": [{"name": "a"}], "default": "b"})", "/default"},
        {R"({"states": [ {"name": "a"} ]   ,)", "inline.controller.json: "},
    };
    for (const Case& c : cases) {
        // Marked anew for each case, so a message from an earlier one cannot satisfy the check.
        Log::mark();
        auto ctrl = AnimatorController::fromText(c.json, "inline.controller.json");
        // This text is built only on failure, and then the log may well be empty, so the first
        // line is fetched only if there is one.
        EXPECT_TRUE(Log::containsSinceMark(c.expected)) << c.json << "\n got: "
                                                        << (Log::linesSinceMark().empty() ? "" : Log::linesSinceMark()[0]);
        EXPECT_TRUE(Log::containsSinceMark("inline.controller.json")) << c.json;
    }
}

TEST_F(StateMachine, HashesMatchTheNamesOverloadsAndFlagsMix) {
    Animator* a = animated(hero);
    a->setTrigger(Animator::stringToHash("Die"));
    EXPECT_TRUE(a->isTriggerSet("Die"));
    a->setTrigger("Jump");  // a bool set as a trigger: set, and not cleared by the transition
    EXPECT_TRUE(a->getBool("Jump"));
    // The other way round, setBool can clear a trigger. Left set, Die would lead to dead in the
    // frames below.
    a->setBool("Die", false);
    EXPECT_FALSE(a->isTriggerSet("Die"));
    // The first frame enters air. If that had cleared Jump, the second would go back to ideal
    // through !Jump.
    frames(2);
    EXPECT_EQ(a->currentState(), "air");
    EXPECT_TRUE(Log::linesSinceMark().empty());
    EXPECT_NE(Animator::stringToHash("Die"), Animator::stringToHash("die"));
    EXPECT_EQ(Animator::stringToHash(""), static_cast<int>(2166136261u));
}

}  // namespace
