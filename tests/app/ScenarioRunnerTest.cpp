// The scenario runner against a small world built in code: references, values, commands,
// checks, the lazy start, extension commands and failure messages.

#include "ScenarioRunner.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ScenarioCommands.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"
#include "platform/store/SettingsStore.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

// The order gives the numbers 0, 1 and 2, which must agree with the registration below, because
// scripts compare a mode by name and by number.
enum class ScnMode { Idle, Running, InMap };
REFLECT_ENUM(ScnMode, {{"Idle", 0}, {"Running", 1}, {"InMap", 2}});

// A struct inside a component, used to reach members two levels down, as in Stats.pos.x.
struct ScnStats {
    int hits = 0;
    glm::vec2 pos{0.0f};
};
REFLECT_STRUCT(ScnStats) {
    t.field("hits", &ScnStats::hits);
    t.field("pos", &ScnStats::pos);
}

// Caption carries the one label in the test world, and the expect-text checks read "Play" from it.
class ScnLabel : public Component {
public:
    std::string text;
};
REFLECT_COMPONENT(ScnLabel) {
    t.field("text", &ScnLabel::text);
}

// Has one field for each kind of value a script can read or set, plus handlers to call. The
// starting values matter, since the scripts and the expected messages below quote them.
class ScnProbe : public Component {
public:
    int Count = 0;
    float Speed = 1.5f;
    bool Alive = true;
    std::string Title = "hello";
    ScnMode Mode = ScnMode::Idle;
    glm::vec3 Pos{1, 2, 3};
    Color Tint;
    std::vector<int> Scores{10, 20, 30};
    Ref<GameObject> Target;
    Ref<ScnLabel> Label;
    std::vector<Ref<GameObject>> Targets;
    ScnStats Stats;
    // Counts updates, which lets a script check how many frames really ran.
    int frames = 0;
    // With -1 nothing appears, because frames is already 1 when it is first compared.
    int spawnAt = -1; // frame on which a child named Spawned appears
    // Shared by every probe and kept between worlds, so the fixture's constructor sets it back to
    // 1 before each test.
    static inline int Level = 1;

    // Counts before it compares, so spawnAt 30 creates the child during the thirtieth update.
    void update() override {
        ++frames;
        if (frames == spawnAt) Engine::current().createObject("Spawned")->transform().setParent(transform());
    }
    void bump() { ++Count; }
    void add(int n) { Count += n; }
    // Asks the running engine to quit from inside a handler, so the scripts can check what still
    // works afterwards.
    void quitGame() { Engine::current().quit(); }
    // Turns off the object the probe sits on, which must remain reachable through paths and
    // handles.
    void hide() { gameObject()->setActive(false); }
};
// The order of these entries can be seen from outside: messages list "fields: Count, Speed," and
// "handlers: bump, add, quitGame, hide". Moving an entry changes those texts.
REFLECT_COMPONENT(ScnProbe) {
    t.field("Count", &ScnProbe::Count);
    t.field("Speed", &ScnProbe::Speed);
    t.field("Alive", &ScnProbe::Alive);
    t.field("Title", &ScnProbe::Title);
    t.field("Mode", &ScnProbe::Mode);
    t.field("Pos", &ScnProbe::Pos);
    t.field("Tint", &ScnProbe::Tint);
    t.field("Scores", &ScnProbe::Scores);
    t.field("Target", &ScnProbe::Target);
    t.field("Label", &ScnProbe::Label);
    t.field("Targets", &ScnProbe::Targets);
    t.field("Stats", &ScnProbe::Stats);
    t.field("frames", &ScnProbe::frames);
    t.field("spawnAt", &ScnProbe::spawnAt);
    // Registered apart from the object fields, because scripts reach it through static:ScnProbe
    // and without naming an object.
    t.staticField("Level", &ScnProbe::Level);
    t.handler("bump", &ScnProbe::bump);
    t.handler("add", &ScnProbe::add);
    t.handler("quitGame", &ScnProbe::quitGame);
    t.handler("hide", &ScnProbe::hide);
}

// A derived component. Scripts must find it under its own name and under ScnProbe, and reach Extra
// either way.
class ScnKid : public ScnProbe {
public:
    int Extra = 7;
};
// Names the base type, so the inherited fields and handlers work through ScnKid too, as in
// ScnKid.bump.
REFLECT_COMPONENT_BASE(ScnKid, ScnProbe) {
    t.field("Extra", &ScnKid::Extra);
}

namespace {

// Starts an engine holding:
//   /Root (ScnProbe: Target -> /Root/Panel[1]/Deep, Label -> Caption's label)
//     Panel (inactive)
//       Button
//         Caption (ScnLabel "Play")
//     Panel
//       Deep (ScnKid)
//   /Other Thing
//   /Keeper (persistent, ScnProbe)
struct TestHost : ScenarioHost {
    // Empty until startGame builds the world. A test that starts another game resets this first;
    // otherwise the assignment in startGame would construct the new engine while the old one was
    // still alive.
    std::unique_ptr<Engine> engine;
    // Stays -1 as long as no game has started, which is how the tests see that the start is put
    // off until needed.
    int startedWith = -1;
    // Counted by the host itself, so it does not depend on the runner's own frame count.
    int framesRun = 0;

    bool startGame(int sceneIndex, std::string& error) override {
        // Scene 9 stands for a game that cannot start. It returns before anything is created, so
        // engine keeps the state it had.
        if (sceneIndex == 9) {
            error = "scene 9 is broken";
            return false;
        }
        startedWith = sceneIndex;
        engine = std::make_unique<Engine>();
        Engine& e = *engine;
        GameObject* root = e.createObject("Root");
        auto* probe = root->addComponent<ScnProbe>();
        GameObject* panel = e.createObject("Panel");
        // Attached before the second Panel, which makes this one child [0] of Root and the other
        // one child [1].
        panel->transform().setParent(&root->transform());
        GameObject* button = e.createObject("Button");
        button->transform().setParent(&panel->transform());
        GameObject* caption = e.createObject("Caption");
        caption->transform().setParent(&button->transform());
        auto* label = caption->addComponent<ScnLabel>();
        label->text = "Play";
        // Switches off this Panel alone. Button and Caption remain active themselves but inactive
        // in the hierarchy, a difference that one of the failure messages spells out.
        panel->setActive(false);
        // Same name as the first Panel. The path /Root/Panel/Deep leads through this one, so a
        // lookup that stopped at the first Panel would miss Deep.
        GameObject* panel2 = e.createObject("Panel");
        panel2->transform().setParent(&root->transform());
        GameObject* deep = e.createObject("Deep");
        deep->transform().setParent(&panel2->transform());
        deep->addComponent<ScnKid>();
        // The parents are left where they were created, so the scripts also read 4 as the x of the
        // world position.
        deep->transform().localPosition = {4, 5, 0};
        probe->Target = deep;
        probe->Label = label;
        e.createObject("Other Thing");
        GameObject* keeper = e.createObject("Keeper");
        // A Count of 99 tells this probe from the one on Root, which starts at 0.
        keeper->addComponent<ScnProbe>()->Count = 99;
        // Keeper is marked to survive scene changes, and scripts must still find it by a path from
        // the root.
        e.dontDestroyOnLoad(keeper);
        return true;
    }
    // Needs a started game, as engine is used without a check.
    void runFrame() override {
        engine->runFrame(frameSeconds());
        ++framesRun;
    }
    // A fixed step makes times exact in frames: 0.5 seconds is 30 frames and 1 second is 60.
    float frameSeconds() const override { return 1.0f / 60.0f; }
};

struct ScenarioRunnerTest : ::testing::Test {
    TestHost host;
    std::ostringstream out;

    ScenarioRunnerTest() {
        Log::setEcho(false);
        Prefs::use(nullptr);
        // Comes after use, so it empties the store this test will work with and no key from an
        // earlier test is left.
        Prefs::DeleteAll();
        // Log checks count from here, so lines from earlier tests cannot satisfy them.
        Log::mark();
        ScnProbe::Level = 1;
    }
    ~ScenarioRunnerTest() override {
        // The world goes while the echo is still off, which keeps anything logged during its
        // teardown off the console.
        host.engine.reset();
        Log::setEcho(true);
    }
    // Each call gets a new runner, so its counts of checks and frames begin at zero. The host, the
    // store and the collected output carry over from one call to the next.
    ScenarioResult run(const std::string& text) {
        ScenarioRunner runner(host, out);
        return runner.runText(text, "test.scenario");
    }
    // Use this only after a script that started the game: neither Root nor its probe is checked
    // for being there.
    ScnProbe& rootProbe() { return *GameObject::Find("Root")->getComponent<ScnProbe>(); }
};

} // namespace

TEST_F(ScenarioRunnerTest, PassingScriptCountsItsChecks) {
    // The first Speed line passes although the value is 1.5, so == on fractions allows a small
    // difference, here 0.00004. Mode compares by name or number, and Mode < InMap holds because 0
    // is less than 2. Target equals a path when both lead to the same object, however the path is
    // written.
    ScenarioResult r = run(R"(# a comment, then a blank line

expect /Root:ScnProbe.Count == 0
expect /Root:ScnProbe.Speed == 1.50004
expect /Root:ScnProbe.Speed < 2
expect /Root:ScnProbe.Alive == true
expect /Root:ScnProbe.Title == "hello"
expect /Root:ScnProbe.Mode == Idle
expect /Root:ScnProbe.Mode == 0
expect /Root:ScnProbe.Mode < InMap
expect /Root:ScnProbe.Pos.y == 2
expect /Root:ScnProbe.Pos == "1 2 3"
expect /Root:ScnProbe.Tint.a == 1
expect /Root:ScnProbe.Scores[1] == 20
expect /Root:ScnProbe.Scores.size == 3
expect /Root:ScnProbe.Stats.pos.x == 0
expect static:ScnProbe.Level == 1
expect /Root:ScnProbe.Target == /Root/Panel/Deep
expect /Root:ScnProbe.Target == //Deep
expect /Root:ScnProbe.Target != /Root
expect /Root:ScnProbe.Targets.size == 0
expect /Root/Panel/Deep:ScnKid.Extra == 7
expect /Root/Panel/Deep:ScnProbe.Extra == 7
expect //Deep:Transform.position.x == 4
expect /Keeper:ScnProbe.Count == 99
expect-active /Root/[0] false
expect-active //Caption false
expect-active /Root/[1]/Deep true
expect-exists //Nobody false
expect-exists "/Other Thing" true
expect-text /Root/[0] "Play"
expect-text /Root:ScnProbe.Label "Play"
expect-exists /Root:ScnProbe.Target true
)");
    EXPECT_TRUE(r.passed) << r.message;
    // Counts the 31 lines that begin with expect; the comment and the blank line add nothing.
    EXPECT_EQ(r.checks, 31);
    EXPECT_EQ(r.message, "scenario passed: 31 checks");
}

TEST_F(ScenarioRunnerTest, SetCallAndFrames) {
    // Count goes from 5 to 6 with bump and to 16 with add 10. Ten frames and then half a second,
    // which is 30 frames at 1/60 each, bring the probe's own counter to 40.
    ScenarioResult r = run(R"(
set /Root:ScnProbe.Count 5
call /Root:ScnProbe.bump
call /Root:ScnProbe.add 10
expect /Root:ScnProbe.Count == 16
set /Root:ScnProbe.Speed -0.25
set /Root:ScnProbe.Title "two words"
set /Root:ScnProbe.Mode InMap
set /Root:ScnProbe.Pos.z 9
set /Root:ScnProbe.Tint "0.5 0.5 0.5 1"
set /Root:ScnProbe.Scores[2] 31
set /Root:ScnProbe.Stats.hits 4
set static:ScnProbe.Level 3
set /Root:ScnProbe.Target "/Other Thing"
set /Root:ScnProbe.Label none
set //Deep:Transform.position "7 8 0"
frames 10
wait 0.5
expect /Root:ScnProbe.frames == 40
)");
    // Has to stop the test on failure, since the game may not be running and rootProbe would then
    // have nothing to return.
    ASSERT_TRUE(r.passed) << r.message;
    EXPECT_EQ(r.frames, 40);
    // Reads the fields directly in C++, so a set that failed to reach the real object cannot be
    // hidden by the script's own reading.
    ScnProbe& p = rootProbe();
    EXPECT_FLOAT_EQ(p.Speed, -0.25f);
    EXPECT_EQ(p.Title, "two words");
    EXPECT_EQ(p.Mode, ScnMode::InMap);
    EXPECT_FLOAT_EQ(p.Pos.z, 9);
    EXPECT_FLOAT_EQ(p.Tint.r, 0.5f);
    EXPECT_EQ(p.Scores[2], 31);
    EXPECT_EQ(p.Stats.hits, 4);
    EXPECT_EQ(ScnProbe::Level, 3);
    // The path needed quotes in the script because of the space in the name; the handle must hold
    // that very object.
    EXPECT_EQ(p.Target.get(), GameObject::Find("Other Thing"));
    // Setting a handle to none empties it, and an empty handle tests as false.
    EXPECT_FALSE(p.Label);
    glm::vec3 deep = GameObject::Find("Deep")->transform().position();
    EXPECT_FLOAT_EQ(deep.x, 7);
    EXPECT_FLOAT_EQ(deep.y, 8);
}

TEST_F(ScenarioRunnerTest, FailuresNameLineCommandAndWhatWasFound) {
    // The message is a fragment. The loop also checks that the full text begins with the
    // scenario's name, whatever the row looks for.
    struct Case {
        std::string script;
        std::string message;
    };
    // The first row shows the full form: file, line, the command as written, then what was found.
    // Limits are tried just outside or far beyond: 3000000000 exceeds the largest int, 2147483647,
    // and 3601 exceeds 3600 seconds. For until nan the check itself would hold at once, so the
    // failure can come only from the time; until inf with an object that is absent would otherwise
    // have no end.
    const Case cases[] = {
        {"frames 1\nexpect /Root:ScnProbe.Count == 3",
         "scenario test.scenario:2: expect /Root:ScnProbe.Count == 3: /Root:ScnProbe.Count is 0"},
        {"expect /Root:ScnProbe.Speed > 1.5", "/Root:ScnProbe.Speed is 1.5"},
        {"expect /Root:ScnProbe.Mode == Running", "/Root:ScnProbe.Mode is Idle (0)"},
        {"expect /Root:ScnProbe.Mode == Flying",
         "\"Flying\" is not a value of ScnMode (values: Idle, Running, InMap)"},
        {"expect /Root:ScnProbe.Title == \"bye\"", "/Root:ScnProbe.Title is \"hello\""},
        {"expect /Root:ScnProbe.Target == none", "/Root:ScnProbe.Target is /Root/Panel/Deep"},
        {"expect /Root:ScnProbe.Label == none",
         "/Root:ScnProbe.Label is /Root/Panel/Button/Caption (ScnLabel)"},
        {"expect /Root:ScnProbe.Alive == 1", "expected true or false for a bool, found \"1\""},
        {"expect /Root:ScnProbe.Title < \"a\"", "< compares numbers; string takes == or !="},
        {"expect /Root:ScnProbe.Scores == 3", "a vector<int> cannot be compared"},
        {"expect /Root:ScnProbe.Scores[3] == 3",
         "ScnProbe.Scores[3] is out of range: ScnProbe.Scores has 3 elements"},
        {"expect /Root:ScnProbe.Pos.q == 3", "ScnProbe.Pos is a vec3 and has no member q"},
        {"expect /Root:ScnProbe.Nope == 3", "ScnProbe has no field Nope (fields: Count, Speed,"},
        {"expect /Root:Missing.Count == 3", "no component type Missing is registered"},
        {"expect /Root:ScnLabel.text == \"\"", "/Root has no ScnLabel (it has Transform, ScnProbe)"},
        {"expect /Nobody:ScnProbe.Count == 3", "no object at /Nobody"},
        {"expect static:ScnProbe.Nope == 3", "ScnProbe has no static field Nope"},
        {"expect /Root:ScnProbe.Count = 3", "expects: expect FIELDREF OP VALUE"},
        {"expect-active /Root/Panel true", "/Root/Panel is inactive"},
        {"expect-active //Caption true",
         "/Root/Panel/Button/Caption is inactive in the hierarchy (a parent is inactive)"},
        {"expect-active //Nobody true", "no object at //Nobody"},
        {"expect-exists //Deep false", "/Root/Panel/Deep exists"},
        {"expect-text //Deep \"x\"", "/Root/Panel/Deep has no label, nor any object under it"},
        {"expect-text //Button \"Quit\"", "the text is \"Play\""},
        {"expect-active /Root:ScnProbe.Title true", "/Root:ScnProbe.Title holds a string, not a handle"},
        {"expect /Root:ScnProbe.Label.text == \"Play\"",
         "ScnProbe.Label is a Ref<ScnLabel> and has no member text"},
        {"set /Root:ScnProbe.Count 2.5", "expected an integer, found 2.5"},
        {"set /Root:ScnProbe.Count 3000000000", "3000000000 does not fit in an int"},
        {"set /Root:ScnProbe.Label /Root", "/Root has nothing a Ref<ScnLabel> can hold"},
        {"set /Root:ScnProbe.Scores.size 2", "an array's size cannot be set"},
        {"set /Root:ScnProbe.Pos \"1 2\"", "expected 3 numbers for a vec3"},
        {"call /Root:ScnProbe.add", "add takes an int: call /Root:ScnProbe.add N"},
        {"call /Root:ScnProbe.bump 3", "bump takes no argument"},
        {"call /Root:ScnProbe.fly", "ScnProbe has no handler fly (handlers: bump, add, quitGame, hide)"},
        {"frames -1", "expects: frames N"},
        {"frames 99999999999", "expects: frames N (a count of frames, 0 to 1000000)"},
        {"wait soon", "expects: wait S"},
        {"wait inf", "expects: wait S (seconds, 0 to 3600)"},
        {"wait nan", "expects: wait S"},
        {"wait 3601", "expects: wait S"},
        {"until nan expect-exists /Root true", "expects: until S CHECK"},
        {"until inf expect-exists /Nobody true", "expects: until S CHECK"},
        {"until 0.1 frames 3", "\"frames\" is not a check"},
        {"dance", "unknown command \"dance\""},
        {"echo \"open", "cannot parse: unterminated quote"},
        {"load-scene 9", "the game did not start: scene 9 is broken"},
        {"store set Coins many", "store set takes an int or \"text\", found many"},
        {"store remove Coins", "expects: store set KEY INT"},
        {"expect-store Coins == 1", "Coins is absent, which reads as 0"},
        {"store set Name \"Ann\"\nexpect-store Name == 1\n", "Name is \"Ann\", which reads as 0"},
        {"store set Coins 4\nexpect-absent Coins", "Coins is 4"},
        {"expect-store Coins == lots", "expected an int or \"text\", found lots"},
        {"expect-log \"never said\"", "no line of"},
    };
    for (const Case& c : cases) {
        // Each row starts its own game and an empty store. Without this, Coins set to 4 in one row
        // could still be there for the next.
        host.engine.reset();
        Prefs::DeleteAll();
        ScenarioResult r = run(c.script);
        EXPECT_FALSE(r.passed) << c.script;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.script << "\n gave: " << r.message;
        // A result of 0 from rfind with start 0 means that the message begins with this text.
        EXPECT_EQ(r.message.rfind("scenario test.scenario:", 0), 0u) << r.message;
    }
}

TEST_F(ScenarioRunnerTest, AFolderGivenAsTheScenarioFileFails) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    ScenarioRunner runner(host, out);
    // Opening a folder as a stream can succeed on Linux and then yield no text, so a folder could
    // pass for an empty script. The message has no line number, since no line was read.
    ScenarioResult r = runner.runFile(folder);
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.message, "scenario " + folder + ": is a folder, not a scenario file");
}

TEST_F(ScenarioRunnerTest, StoreCommandsBeforeTheFirstFramePrepareTheStore) {
    // The host checks what the store holds at the moment the game starts.
    struct Peek : TestHost {
        // Would still be -1 if the game had not started, so the final 12 proves both the start and
        // the stored value.
        int coinsAtStart = -1;
        bool startGame(int scene, std::string& error) override {
            // Read before the world is built, which is when a real game would look at its saved
            // data.
            coinsAtStart = Prefs::GetInt("Coins");
            return TestHost::startGame(scene, error);
        }
    } peek;
    // Put in before the script runs, so expect-absent Old holds only if store clear works.
    Prefs::SetString("Old", "x");
    ScenarioRunner runner(peek, out);
    // Five expect-store lines and two expect-absent lines make the 7 checks. Missing passes
    // against both 0 and "", because an absent key reads as zero for a number and as empty text
    // for a string.
    ScenarioResult r = runner.runText(R"(
store clear
store set Coins 12
store set Name "Ann Lee"
store set Gone 1
store delete Gone
expect-store Coins == 12
expect-store Coins >= 12
expect-store Name == "Ann Lee"
expect-store Missing == 0
expect-store Missing == ""
expect-absent Gone
expect-absent Old
echo before the start
frames 1
)",
                                      "test.scenario");
    ASSERT_TRUE(r.passed) << r.message;
    EXPECT_EQ(r.checks, 7);
    EXPECT_EQ(peek.coinsAtStart, 12);
    // Only echo writes here; the store commands and the checks that pass print nothing.
    EXPECT_EQ(out.str(), "before the start\n");
    // This world belongs to peek, so the fixture's destructor, which resets host, does not reach
    // it.
    peek.engine.reset();
}

TEST_F(ScenarioRunnerTest, StartsWithSceneZeroOrTheFirstLoadScene) {
    ScenarioResult r = run("store set A 1\nexpect-store A == 1\n");
    ASSERT_TRUE(r.passed) << r.message;
    EXPECT_EQ(host.startedWith, -1) << "store commands alone start nothing";

    // load-scene comes before anything has needed the game, so its number goes straight to
    // startGame instead of starting scene 0 first.
    r = run("store set A 1\nload-scene 2\nframes 1");
    ASSERT_TRUE(r.passed) << r.message;
    EXPECT_EQ(host.startedWith, 2);

    host.engine.reset();
    host.framesRun = 0;
    // A check needs a world to look at, so this line alone starts the game, with the default scene
    // 0.
    r = run("expect-exists /Root true");
    ASSERT_TRUE(r.passed) << r.message;
    EXPECT_EQ(host.startedWith, 0);
    EXPECT_EQ(host.framesRun, 0) << "checks run no frames";

    // A later load-scene goes through the scene manager, whose errors name the reason.
    host.engine.reset();
    // frames 1 has already started the game, and the test world registers no scenes, so index 5 is
    // unknown to the scene manager.
    r = run("frames 1\nload-scene 5");
    EXPECT_FALSE(r.passed);
    EXPECT_NE(r.message.find("load-scene 5: scene 5 did not load: scenes: no scene with build index 5"),
              std::string::npos)
        << r.message;
}

TEST_F(ScenarioRunnerTest, UntilWaitsForACheckOrGivesUp) {
    // The child appears in the thirtieth update, within the 60 frames that one second allows. The
    // last until already holds when it is reached and runs no frame, so the total stays at 30.
    // Each until counts as one check, which with the plain expect makes 3.
    ScenarioResult r = run(R"(
set /Root:ScnProbe.spawnAt 30
until 1 expect-exists /Root/Spawned true
expect /Root:ScnProbe.frames == 30
until 5 expect /Root:ScnProbe.frames >= 30
)");
    ASSERT_TRUE(r.passed) << r.message;
    EXPECT_EQ(r.checks, 3);
    EXPECT_EQ(r.frames, 30) << "until stops at the first frame the check holds";

    host.engine.reset();
    // Nothing changes Count, so the wait uses up its 30 frames and then reports the time limit
    // together with the value last found.
    r = run("until 0.5 expect /Root:ScnProbe.Count == 1");
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(
        r.message,
        "scenario test.scenario:1: until 0.5 expect /Root:ScnProbe.Count == 1: still not true after 0.5 s: "
        "/Root:ScnProbe.Count is 0");
    EXPECT_EQ(r.frames, 30);

    // A malformed check fails at once rather than waiting.
    host.engine.reset();
    // The ~ is no operator, so waiting could not make the check true; the zero frames below show
    // that none was spent on it.
    r = run("until 10 expect /Root:ScnProbe.Count ~ 1");
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.frames, 0);
}

TEST_F(ScenarioRunnerTest, AQuitGameRunsNoMoreFrames) {
    ScenarioResult r = run(R"(
expect-quit false
call /Root:ScnProbe.quitGame
expect-quit true
expect /Root:ScnProbe.Count == 0
frames 2
)");
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.message, "scenario test.scenario:6: frames 2: the game has quit (after 0 frames)");
    // The two expect-quit lines and the Count line had passed before the failure.
    EXPECT_EQ(r.checks, 3);
}

TEST_F(ScenarioRunnerTest, HandlesAndInactiveObjectsResolveAsPaths) {
    // A handle field can stand where an object path can, and may be followed by another component:
    // Target leads to Deep, so both references see the same Count. Deep stays reachable after
    // hide, and an emptied handle counts as an object that does not exist.
    ScenarioResult r = run(R"(
call /Root:ScnProbe.Target:ScnKid.bump
expect //Deep:ScnKid.Count == 1
expect /Root:ScnProbe.Target:ScnKid.Count == 1
call //Deep:ScnProbe.hide
expect-active /Root:ScnProbe.Target false
expect-text /Root/Panel/Button/Caption "Play"
set /Root:ScnProbe.Target none
expect-exists /Root:ScnProbe.Target false
)");
    ASSERT_TRUE(r.passed) << r.message;

    host.engine.reset();
    // The chain breaks at its first part, and the message names the empty handle instead of the
    // whole reference.
    r = run("set /Root:ScnProbe.Target none\nexpect-active /Root:ScnProbe.Target:ScnKid.Count true");
    EXPECT_FALSE(r.passed);
    EXPECT_NE(r.message.find("/Root:ScnProbe.Target is none"), std::string::npos) << r.message;
}

TEST_F(ScenarioRunnerTest, LogChecksSinceTheMark) {
    // The script stops at its third line, so neither mark-log nor the second expect-log has a part
    // in the result.
    ScenarioResult r = run(R"(
frames 1
expect-log "scenario-probe one"
mark-log
expect-log "scenario-probe two"
)");
    // Nothing logged "scenario-probe one": the failure lists what was.
    EXPECT_FALSE(r.passed);
    EXPECT_NE(r.message.find("expect-log \"scenario-probe one\": no line of"), std::string::npos)
        << r.message;

    host.engine.reset();
    Log::info("scenario-probe one");
    r = run("expect-log \"scenario-probe one\"\nmark-log\nexpect-log \"scenario-probe one\"");
    EXPECT_FALSE(r.passed);
    EXPECT_NE(r.message.find(":3: "), std::string::npos) << r.message;
}

TEST_F(ScenarioRunnerTest, ModulesAddCommandsAndChecks) {
    std::vector<std::string> seen;
    // The command captures seen by reference, so it has to be removed before this test returns and
    // seen is gone.
    ScenarioCommands::add("poke", [&](ScenarioContext& ctx) {
        // The command's own name is not among the arguments, so poke //Root 3 has two.
        if (ctx.args().size() != 2) return ctx.fail("expects: poke PATH N");
        GameObject* g = ctx.object(ctx.args()[0]);
        // A plain return is enough: object has already recorded the failure, as the final message
        // of this test shows.
        if (!g) return;
        seen.push_back(g->name);
        g->getComponent<ScnProbe>()->Count += std::stoi(ctx.args()[1]);
        // Frames run from inside a command count towards the scenario's total like those of
        // frames.
        ctx.runFrames(2);
    });
    // The final true registers this as a check, so it is counted and may follow until. There a
    // call to fail means "not yet" for as long as time remains.
    ScenarioCommands::add(
        "expect-even",
        [](ScenarioContext& ctx) {
            GameObject* g = ctx.object(ctx.args()[0]);
            if (!g) return;
            int n = g->getComponent<ScnProbe>()->frames;
            if (n % 2) ctx.fail("frames is " + std::to_string(n));
        },
        true);

    // poke runs 2 frames and frames 1 makes 3. That is odd, so until runs one more and stops at 4,
    // where the plain expect-even passes too. The three checks are expect, until and expect-even.
    ScenarioResult r = run(R"(
poke //Root 3
expect /Root:ScnProbe.Count == 3
frames 1
until 1 expect-even /Root
expect-even /Root
poke //Nobody 1
)");
    EXPECT_FALSE(r.passed);
    // The second poke found no object and returned before adding a name.
    EXPECT_EQ(seen, std::vector<std::string>{"Root"});
    EXPECT_EQ(r.checks, 3);
    EXPECT_EQ(r.frames, 4);
    EXPECT_EQ(r.message, "scenario test.scenario:7: poke //Nobody 1: no object at //Nobody");
    // The registry outlives this test, so commands left in it would be seen by the tests that
    // follow.
    ScenarioCommands::remove("poke");
    ScenarioCommands::remove("expect-even");
}

TEST_F(ScenarioRunnerTest, ModuleCommandsABuildLacksAreNamed) {
    // This binary links the input and rendering modules, so their commands are set aside here.
    for (const char* name : {"key", "tap", "hold", "touch", "screenshot"}) {
        // Holds a copy, because the pointer from find would refer to an entry that remove takes
        // away. It stays empty if the command was not registered to begin with.
        std::optional<ScenarioCommand> saved;
        if (const ScenarioCommand* c = ScenarioCommands::find(name)) saved = *c;
        ScenarioCommands::remove(name);
        host.engine.reset();
        ScenarioResult r = run(std::string(name) + " //Deep");
        // Put back before the result is checked, with its isCheck flag, so the command is there
        // again for later tests even when the comparison fails.
        if (saved) ScenarioCommands::add(name, saved->run, saved->isCheck);
        EXPECT_EQ(r.message, std::string("scenario test.scenario:1: ") + name +
                                 " //Deep: not available in this build: " + name);
    }
}
