#include "Probe.h"

#include <gtest/gtest.h>

namespace {

struct Routines : ::testing::Test, EngineFixture {};

struct Runner : Component {
    std::vector<std::string> seen;
    Routine waitScaled(double s) {
        seen.push_back("begin");
        co_await WaitForSeconds(s);
        seen.push_back("scaled");
    }
    Routine waitReal(double s) {
        co_await WaitForSecondsRealtime(s);
        seen.push_back("real");
    }
    Routine frameByFrame(int n) {
        for (int i = 0; i < n; ++i) {
            seen.push_back("f" + std::to_string(Time::frameCount()));
            co_await nextFrame();
        }
    }
    Routine child() {
        co_await nextFrame();
        seen.push_back("child");
    }
    Routine parent() {
        co_await child();
        seen.push_back("parent");
    }
    Routine endless() {
        for (;;) {
            seen.push_back("tick");
            co_await nextFrame();
        }
    }
    Routine stopsItself() {
        seen.push_back("before");
        stopAllRoutines();
        co_await nextFrame();
        seen.push_back("after");
    }
    Routine atEnd() {
        co_await endOfFrame();
        seen.push_back("end" + std::to_string(Time::frameCount()));
    }
    Routine throws() {
        co_await nextFrame();
        throw std::runtime_error("boom");
    }
};

TEST_F(Routines, RunsAtOnceToTheFirstWait) {
    auto* r = engine.createObject("R")->addComponent<Runner>();
    r->startRoutine(r->waitScaled(1));
    EXPECT_EQ(r->seen, (std::vector<std::string>{"begin"}));
}

TEST_F(Routines, ScaledWaitFreezesAtTimeScaleZeroWhileRealTimeWaitGoesOn) {
    auto* r = engine.createObject("R")->addComponent<Runner>();
    r->startRoutine(r->waitScaled(0.5));
    r->startRoutine(r->waitReal(0.5));
    engine.setTimeScale(0);
    frames(40);  // 0.67 s of real time
    EXPECT_EQ(r->seen, (std::vector<std::string>{"begin", "real"}));
    engine.setTimeScale(1);
    frames(29);
    EXPECT_EQ(r->seen.size(), 2u);
    frames(2);
    EXPECT_EQ(r->seen.back(), "scaled");
}

TEST_F(Routines, NextFrameResumesOncePerFrame) {
    auto* r = engine.createObject("R")->addComponent<Runner>();
    frame();
    r->startRoutine(r->frameByFrame(3));
    frames(5);
    EXPECT_EQ(r->seen, (std::vector<std::string>{"f1", "f2", "f3"}));
}

TEST_F(Routines, EndOfFrameResumesInTheSameFrame) {
    auto* r = engine.createObject("R")->addComponent<Runner>();
    frame();
    r->startRoutine(r->atEnd());  // started between frames: the next frame's end
    frame();
    EXPECT_EQ(r->seen, (std::vector<std::string>{"end2"}));
}

TEST_F(Routines, AwaitingAChildRunsItToCompletionFirst) {
    auto* r = engine.createObject("R")->addComponent<Runner>();
    r->startRoutine(r->parent());
    EXPECT_TRUE(r->seen.empty());
    frame();
    EXPECT_EQ(r->seen, (std::vector<std::string>{"child", "parent"}));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(Routines, StopAllEndsThemAndDeactivationEndsThemButDisablingDoesNot) {
    GameObject* g = engine.createObject("R");
    auto* r = g->addComponent<Runner>();
    r->startRoutine(r->endless());
    frame();
    r->setEnabled(false);
    frame();
    EXPECT_EQ(r->seen.size(), 3u);  // start, frame 1, frame 2
    r->setEnabled(true);
    g->setActive(false);
    frame();
    EXPECT_EQ(r->seen.size(), 3u);
    EXPECT_EQ(engine.routineCount(), 0u);

    g->setActive(true);
    r->startRoutine(r->endless());
    r->stopAllRoutines();
    frame();
    EXPECT_EQ(r->seen.size(), 4u);
}

TEST_F(Routines, EndWithTheirComponent) {
    GameObject* g = engine.createObject("R");
    auto* r = g->addComponent<Runner>();
    r->startRoutine(r->endless());
    engine.destroy(g);
    frame();
    EXPECT_EQ(engine.routineCount(), 0u);
    frames(3);  // no resume of a freed frame (the sanitizer build would catch it)
}

TEST_F(Routines, ARoutineThatStopsItselfEndsAtItsNextWait) {
    auto* r = engine.createObject("R")->addComponent<Runner>();
    r->startRoutine(r->stopsItself());
    frames(2);
    EXPECT_EQ(r->seen, (std::vector<std::string>{"before"}));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(Routines, StopOneByHandle) {
    auto* r = engine.createObject("R")->addComponent<Runner>();
    RoutineHandle first = r->startRoutine(r->endless());
    r->startRoutine(r->frameByFrame(10));
    r->stopRoutine(first);
    frame();
    EXPECT_EQ(engine.routineCount(), 1u);
}

TEST_F(Routines, AFailingRoutineIsLoggedAndEnds) {
    auto* r = engine.createObject("Thrower")->addComponent<Runner>();
    Log::mark();
    r->startRoutine(r->throws());
    frame();
    EXPECT_TRUE(Log::containsSinceMark("routine of Thrower failed: boom"));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(Routines, InactiveObjectsCannotStartRoutines) {
    GameObject* g = engine.createObject("R");
    auto* r = g->addComponent<Runner>();
    g->setActive(false);
    EXPECT_EQ(r->startRoutine(r->endless()), RoutineHandle{});
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST(Time, FixedStepsFollowScaledTimeAndStopAtScaleZero) {
    EngineFixture f;
    struct Counter : Component {
        int fixed = 0;
        float seenDelta = 0;
        void fixedUpdate() override {
            ++fixed;
            seenDelta = Time::deltaTime();
        }
    };
    auto* c = f.engine.createObject("C")->addComponent<Counter>();
    f.frame();  // start
    c->fixed = 0;
    f.frames(60);  // 1 s
    EXPECT_NEAR(c->fixed, 50, 1);
    EXPECT_FLOAT_EQ(c->seenDelta, Time::fixedDeltaTime);
    f.engine.setTimeScale(0);
    f.frames(60);
    EXPECT_NEAR(c->fixed, 50, 1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);
}

TEST(Time, ClocksAdvance) {
    EngineFixture f;
    f.frames(30);
    EXPECT_EQ(Time::frameCount(), 30);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.5, 1e-6);
    f.engine.setTimeScale(0.5f);
    f.frames(30);
    EXPECT_NEAR(Time::time(), 0.75, 1e-5);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-6);
}

}  // namespace
