// The scenario language's input and screenshot commands, run through a stand-in for the runner.

#include "UiFixture.h"

#include "platform/core/ScenarioCommands.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

#include <filesystem>

namespace {

// Errors do not throw: fail() stores the message, a later one replacing an earlier one, and the
// command must return by itself. The tests then read failure and frames.
class FakeContext : public ScenarioContext {
public:
    FakeContext(Engine& e, std::vector<std::string> a) : engine(e), arguments(std::move(a)) {}
    const std::vector<std::string>& args() const override { return arguments; }
    // The first name is looked up in the engine and the rest goes to Transform::find:
    // "/Canvas/Jump" splits at index 7 into Canvas and Jump. When nothing is found it records a
    // failure and returns null.
    GameObject* object(const std::string& path) override {
        // "/Root" or "/Root/child/..." by names, enough for these tests.
        size_t slash = path.find('/', 1);
        GameObject* g = engine.find(path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1));
        // findInactive compares just the names of the scene's roots, so a root is found whether
        // active or not. With no second slash the count is npos - 1, which substr cuts to the end
        // of the string.
        if (!g) g = findInactive(path.substr(1, slash - 1));
        if (g && slash != std::string::npos) {
            Transform* t = g->transform().find(path.substr(slash + 1));
            g = t ? t->gameObject() : nullptr;
        }
        if (!g) fail("no object at " + path);
        return g;
    }
    GameObject* findInactive(const std::string& name) {
        for (GameObject* r : engine.activeScene().roots())
            if (r->name == name) return r;
        return nullptr;
    }
    bool runFrames(int n) override {
        for (int i = 0; i < n; ++i) engine.runFrame(frameSeconds());
        frames += n;
        return true;
    }
    // The fixed step turns seconds into whole frames: 0.5 s is 30 frames.
    float frameSeconds() const override { return 1.0f / 60.0f; }
    std::string filePath(const std::string& name) const override { return (std::filesystem::temp_directory_path() / name).string(); }
    void fail(const std::string& what) override { failure = what; }
    bool failed() const override { return !failure.empty(); }

    // Held by reference, so the engine must outlive the context and its copies.
    Engine& engine;
    std::vector<std::string> arguments;
    std::string failure;
    int frames = 0;
};

class ScenarioInput : public UiFixture {
protected:
    // Each call gets a new context, so failure and frames describe that one command; fingers and
    // keys held between calls live outside it.
    FakeContext run(const std::string& name, std::vector<std::string> args) {
        FakeContext ctx(engine, std::move(args));
        const ScenarioCommand* c = ScenarioCommands::find(name);
        // ASSERT_TRUE cannot be used in a function that returns a value, so the if below guards
        // against null instead.
        EXPECT_TRUE(c) << name;
        if (c) c->run(ctx);
        return ctx;
    }
};

TEST_F(ScenarioInput, TapAndHoldGoThroughHitTesting) {
    GameObject* c = canvas();
    int clicks = 0, downs = 0, ups = 0;
    Button* b = button(c, "Jump", {100, 100}, {200, 200}, &clicks);
    b->addDownListener([&] { ++downs; });
    b->addUpListener([&] { ++ups; });
    FakeContext tap = run("tap", {"/Canvas/Jump"});
    EXPECT_FALSE(tap.failed()) << tap.failure;
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(tap.frames, 2);

    FakeContext hold = run("hold", {"/Canvas/Jump", "0.5"});
    EXPECT_EQ(hold.frames, 31);  // 30 frames held, then one to lift
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 2);

    b->interactable = false;
    run("tap", {"/Canvas/Jump"});
    // The hold ended over the button and was the second click; the tap on the non-interactable
    // button adds none.
    EXPECT_EQ(clicks, 2);
    b->gameObject()->setActive(false);
    // An inactive child is still found by its path, so the command can give the exact reason
    // instead of "no object".
    FakeContext hidden = run("tap", {"/Canvas/Jump"});
    EXPECT_NE(hidden.failure.find("is not active"), std::string::npos);
    EXPECT_NE(run("hold", {"/Canvas/Jump", "soon"}).failure.find("expects"), std::string::npos);
}

TEST_F(ScenarioInput, RawTouchesAreInReferencePixelsAndHoldWhileOthersTap) {
    Screen::setSize(1280, 720);
    null->resize(1280, 720);
    GameObject* c = canvas();
    int walkUps = 0, jumps = 0;
    // Buttons are placed by their bottom left corner while touch y runs from the top, so Walk
    // covers x 60..260 and y 820..1020 with its centre at (160, 920). Jump's centre is (1700,
    // 920).
    Button* walk = button(c, "Walk", {60, 60}, {200, 200});
    walk->addUpListener([&] { ++walkUps; });
    button(c, "Jump", {1600, 60}, {200, 200}, &jumps);
    run("touch", {"down", "160", "920"});  // reference pixels: inside Walk on any screen
    frame();
    EXPECT_TRUE(walk->isPressed());
    // The tap needs a finger of its own, or it would disturb the one holding Walk.
    run("tap", {"/Canvas/Jump"});
    EXPECT_EQ(jumps, 1);
    EXPECT_TRUE(walk->isPressed());
    run("touch", {"up", "160", "920"});
    frame();
    EXPECT_EQ(walkUps, 1);
    // No finger is down by now, so the lift has nothing to end and fails.
    EXPECT_FALSE(run("touch", {"up", "1", "1"}).failure.empty());

    // A release and the next touch with no frame between: the walk lets go and the tap lands.
    run("touch", {"down", "160", "920"});
    frame();
    run("touch", {"up", "160", "920"});
    run("tap", {"/Canvas/Jump"});
    EXPECT_EQ(walkUps, 2);
    EXPECT_EQ(jumps, 2);
    EXPECT_FALSE(walk->isPressed());
    // ...and a new touch down right after a release holds its own button.
    run("touch", {"down", "1700", "920"});
    frame();
    run("touch", {"up", "1700", "920"});
    run("touch", {"down", "160", "920"});
    // The release over Jump makes the third click. Two frames run before the check, leaving room
    // for the release and the new press to arrive one after the other.
    frame();
    frame();
    EXPECT_TRUE(walk->isPressed());
    EXPECT_EQ(jumps, 3);
}

TEST_F(ScenarioInput, KeyPressLastsOneFrame) {
    FakeContext press = run("key", {"press", "back"});
    EXPECT_FALSE(press.failed()) << press.failure;
    // No frame() comes first: the press is visible when the command returns, and the next frame
    // turns it into a release.
    EXPECT_TRUE(Input::getKeyDown(Key::Back));
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Back));
    EXPECT_FALSE(Input::getKey(Key::Back));
    run("key", {"down", "right"});
    frame();
    frame();
    EXPECT_TRUE(Input::getKey(Key::Right));
    EXPECT_FALSE(run("key", {"press", "f12"}).failed());  // any SDL key name
    run("key", {"down", "X"});
    frame();
    EXPECT_TRUE(Input::getKeyNamed("x"));
    EXPECT_NE(run("key", {"press", "nosuchkey"}).failure.find("no key"), std::string::npos);
}

TEST_F(ScenarioInput, TheVirtualPadConnectsPressesTiltsAndPullsOut) {
    EXPECT_NE(run("pad", {"down", "a"}).failure.find("no pad"), std::string::npos);
    run("pad", {"connect"});
    run("pad", {"down", "a"});
    run("pad", {"axis", "leftx", "-0.8"});
    frame();
    EXPECT_TRUE(Input::gamepadConnected());
    EXPECT_TRUE(Input::getButton(GamepadButton::A));
    // The stick pushed left also counts as the left arrow key, which must let go with the pad too.
    EXPECT_TRUE(Input::getKey(Key::Left));
    run("pad", {"disconnect"});
    frame();
    EXPECT_TRUE(Input::gamepadDisconnected());
    EXPECT_FALSE(Input::getButton(GamepadButton::A));  // let go of with the pad
    EXPECT_FALSE(Input::getKey(Key::Left));
    const std::vector<std::vector<std::string>> bad = {{"press", "z"}, {"axis", "leftx", "2"}, {"axis", "wheel", "0"}, {"shake"}};
    for (const auto& args : bad) EXPECT_TRUE(run("pad", args).failed()) << args[0];

    run("focus", {"lost"});
    frame();
    EXPECT_TRUE(Input::focusLost());
    EXPECT_FALSE(Input::hasFocus());
    run("focus", {"gained"});
    frame();
    EXPECT_TRUE(Input::focusGained());
}

TEST_F(ScenarioInput, TapOnAWorldObjectUsesTheMainCamera) {
    GameObject* cam = engine.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    GameObject* coin = engine.createObject("Coin");
    // The coin has no RectTransform, so its tap point comes from its world position through the
    // camera. The tap succeeds though nothing listens: being on screen is enough.
    coin->transform().localPosition = {2, 1, 0};
    FakeContext ctx = run("tap", {"/Coin"});
    EXPECT_FALSE(ctx.failed()) << ctx.failure;
    frame();
    coin->transform().localPosition = {200, 1, 0};
    EXPECT_NE(run("tap", {"/Coin"}).failure.find("off screen"), std::string::npos);
}

TEST(ScenarioScreenshot, WritesTheCurrentFrame) {
    Log::setEcho(false);
    Engine engine{CANOPY_ASSET_DIR};
    BackendOptions o;
    o.width = 64, o.height = 32;
    std::string error;
    engine.addSystem(std::make_unique<RenderSystem>(makeBackend(o, error), false));
    engine.createObject("Main Camera")->addComponent<Camera>()->backgroundColor = Color::fromHex(0x43a047);
    std::string file = (std::filesystem::temp_directory_path() / "canopy-scenario-shot.png").string();
    // A file left from an earlier run would let the checks pass without a screenshot.
    std::filesystem::remove(file);
    FakeContext ctx(engine, {"canopy-scenario-shot.png"});
    ScenarioCommands::find("screenshot")->run(ctx);
    EXPECT_FALSE(ctx.failed()) << ctx.failure;
    // Throws when the file is missing, which the test framework reports as a failure.
    auto bytes = std::filesystem::file_size(file);
    EXPECT_GT(bytes, 50u);
    std::string text;
    FILE* f = fopen(file.c_str(), "rb");
    char head[8] = {};
    ASSERT_TRUE(f);
    EXPECT_EQ(fread(head, 1, 8, f), 8u);
    fclose(f);
    // A PNG starts with one non-text byte and then the letters PNG. head has no closing zero, so
    // the length is given.
    EXPECT_EQ(std::string(head + 1, 3), "PNG");
    Log::setEcho(true);
}

}  // namespace
