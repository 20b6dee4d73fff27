// Music loads at once and renders on the audio worker; every reader gets the same samples the
// synchronous render gives, whether it waits for the worker or renders the piece itself.

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <vector>

namespace {

std::string readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BackgroundRender, MusicLoadsWithItsLengthAndReadersGetTheFullRender) {
    std::string text = readFile(CANOPY_ASSET_DIR "/audio/music/boss.music.json");
    auto now = synth::renderText(text, "boss");
    ASSERT_TRUE(now);
    // Several clips at once, read from several threads while the worker is busy with them.
    std::vector<std::shared_ptr<AudioClip>> later;
    for (int i = 0; i < 3; ++i) later.push_back(synth::loadText(text, "boss"));
    for (auto& clip : later) {
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->frames(), now->frames());  // known before the render
        EXPECT_EQ(clip->channels, now->channels);
        EXPECT_EQ(clip->loops, now->loops);
    }
    std::vector<std::thread> readers;
    std::vector<int> same(later.size() * 2, 0);
    for (size_t r = 0; r < same.size(); ++r)
        readers.emplace_back([&, r] { same[r] = later[r % later.size()]->samples() == now->samples(); });
    for (auto& t : readers) t.join();
    for (size_t r = 0; r < same.size(); ++r) EXPECT_TRUE(same[r]) << "reader " << r;
    for (auto& clip : later) EXPECT_TRUE(clip->ready());
}

TEST(BackgroundRender, TheWorkerFinishesUnreadClipsAndEffectsRenderAtOnce) {
    auto clip = AudioClip::load("audio/music/sublevel.music.json");
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->length(), 1.0f);
    for (int i = 0; i < 400 && !clip->ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_TRUE(clip->ready()) << "no reader, and the worker did not render it within 10 s";
    EXPECT_EQ(clip->samples().size(), clip->frames() * 2);

    auto coin = AudioClip::load("audio/sfx/coin.sfx.json");
    ASSERT_TRUE(coin);
    EXPECT_TRUE(coin->ready());
    // A broken music definition is refused at load, as before, not on a worker later.
    EXPECT_FALSE(synth::loadText(R"({"patterns": {}, "instruments": {}, "song": []})", "broken"));
}

}  // namespace
