// The realtime scenario command runs frames at their own length of wall-clock time, without
// making up for a slow frame by rushing the next ones.

#include "platform/core/ScenarioCommands.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct Context final : ScenarioContext {
    std::vector<std::string> words;
    int frames = 0;
    int slowFrame = -1;  // this frame takes 100 ms
    std::string failure;
    const std::vector<std::string>& args() const override { return words; }
    GameObject* object(const std::string&) override { return nullptr; }
    bool runFrames(int n) override {
        for (int i = 0; i < n; ++i)
            if (frames++ == slowFrame) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return true;
    }
    float frameSeconds() const override { return 1.0f / 60.0f; }
    std::string filePath(const std::string& name) const override { return name; }
    void fail(const std::string& what) override { failure = what; }
    bool failed() const override { return !failure.empty(); }
};

double secondsToRun(Context& ctx) {
    auto t0 = std::chrono::steady_clock::now();
    ScenarioCommands::find("realtime")->run(ctx);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST(RealtimeCommand, RunsFramesAtTheirOwnPace) {
    ASSERT_TRUE(ScenarioCommands::find("realtime"));
    Context paced;
    paced.words = {"0.5"};
    double took = secondsToRun(paced);
    EXPECT_FALSE(paced.failed()) << paced.failure;
    EXPECT_EQ(paced.frames, 30);
    EXPECT_GE(took, 0.48);
    EXPECT_LT(took, 1.5);

    // A 100 ms frame early on: the rest keep their pace, so the run ends that frame's overrun
    // (83 ms) late; rushing to catch up would end it 17 ms late.
    Context slow;
    slow.words = {"0.5"};
    slow.slowFrame = 2;
    took = secondsToRun(slow);
    EXPECT_EQ(slow.frames, 30);
    EXPECT_GE(took, 0.5 + 0.07);

    for (const char* bad : {"", "x", "-1", "0.5s", "9999"}) {
        Context ctx;
        ctx.words = {bad};
        secondsToRun(ctx);
        EXPECT_TRUE(ctx.failed()) << "\"" << bad << "\"";
        EXPECT_EQ(ctx.frames, 0);
    }
}

}  // namespace
