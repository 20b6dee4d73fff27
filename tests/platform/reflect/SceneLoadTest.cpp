/*
 * Checks how the engine's scene manager switches scenes by build index, both at once and spread
 * over frames. A successful load destroys the old scene's objects and wakes the new ones, while a
 * failed load logs an error and leaves the current scene running. The asynchronous tests drive the
 * engine frame by frame, since the operation advances only as frames run and time passes.
 */
#include "TestTypes.h"

#include <chrono>
#include <thread>

namespace {

// The tests use positions in this list as scene numbers: 0 and 1 load, 2 has a syntax error and 3
// has no file. Reordering the list breaks them.
struct SceneLoad : SceneIOTest {
    SceneLoad() {
        engine.scenes().setBuildList(
            {"scenes/First.json", "scenes/Second.json", "scenes/Broken.json", "scenes/Missing.json"});
    }
};

TEST_F(SceneLoad, LoadNowReplacesTheSceneAndWakesIt) {
    GameObject* old = engine.createObject("Old");
    // A Ref turns false when its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> oldRef(old);
    ASSERT_TRUE(engine.scenes().loadSceneNow(0));
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(engine.activeScene().name(), "First");
    EXPECT_EQ(engine.scenes().activeBuildIndex(), 0);
    GameObject* player = engine.find("Player");
    ASSERT_NE(player, nullptr);
    auto* p = player->getComponent<AwakeProbe>();
    EXPECT_EQ(p->awakes, 1);
    EXPECT_EQ(p->target.get(), engine.find("Camera"));
    EXPECT_EQ(engine.findWithTag("MainCamera"), engine.find("Camera"));
}

TEST_F(SceneLoad, AFailedLoadKeepsTheOldScene) {
    ASSERT_TRUE(engine.scenes().loadSceneNow(0));
    // Marked after the good load, so errors() holds just the two failures below, in call order.
    Log::mark();
    EXPECT_FALSE(engine.scenes().loadSceneNow(2));
    EXPECT_FALSE(engine.scenes().loadSceneNow(3));
    EXPECT_EQ(engine.activeScene().name(), "First");
    EXPECT_NE(engine.find("Player"), nullptr);
    EXPECT_EQ(errors(),
              (std::vector<std::string>{"scenes: cannot load scene 2: scenes/Broken.json: line 3, column 24: "
                                        "syntax error while parsing object - unexpected ']'; expected '}'",
                                        "scenes: cannot load scene 3: scenes/Missing.json: cannot open the "
                                        "file (No such file or directory)"}));
}

TEST_F(SceneLoad, AsyncLoadWaitsAtTheGateThenActivates) {
    ASSERT_TRUE(engine.scenes().loadSceneNow(0));
    auto op = engine.scenes().loadSceneAsync(1);
    // Set before the first frame runs; otherwise the load could activate before the test sees it
    // waiting.
    op->allowSceneActivation = false;
    // Runs frames until progress reaches 0.9, the value at which a load waits for permission. The
    // 30 second deadline turns a stuck load into a failed check instead of a hang.
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < deadline && op->progress() < 0.9f;) {
        engine.runFrame(1 / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    // Further frames must change nothing while activation is held back.
    for (int i = 0; i < 5; ++i)
        engine.runFrame(1 / 60.f);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(engine.activeScene().name(), "First") << "held at the gate";

    op->allowSceneActivation = true;
    // With the loading already finished, a single frame must be enough to swap the scenes and wake
    // the new one.
    engine.runFrame(1 / 60.f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(engine.activeScene().name(), "Second");
    EXPECT_EQ(engine.find("Player"), nullptr);
    GameObject* boss = engine.find("Boss");
    ASSERT_NE(boss, nullptr);
    auto* p = boss->getComponent<AwakeProbe>();
    EXPECT_EQ(p->awakes, 1);
    EXPECT_EQ(p->target.get(), engine.find("Gem")) << "a reference into a prefab copy";
    EXPECT_TRUE(p->targetSetAtAwake);
}

TEST_F(SceneLoad, AFailedAsyncLoadKeepsTheOldScene) {
    ASSERT_TRUE(engine.scenes().loadSceneNow(0));
    auto op = engine.scenes().loadSceneAsync(2);
    // A failed load must still report that it is done, or code waiting on it would never continue.
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < deadline && !op->isDone();) {
        engine.runFrame(1 / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(engine.activeScene().name(), "First");
    EXPECT_NE(engine.find("Player"), nullptr);
    // The mark set by the fixture's constructor still applies here.
    EXPECT_TRUE(Log::containsSinceMark("scenes: cannot load scene 2: scenes/Broken.json: line 3, column 24"));
}

} // namespace
