// Music loads at once and renders when wanted, on the audio worker; every reader gets the same
// samples the synchronous render gives, whether it waits for the worker or renders the piece itself.

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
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
    later[0]->hurry();  // one on the worker too
    std::vector<std::thread> readers;
    std::vector<int> same(later.size() * 2, 0);
    for (size_t r = 0; r < same.size(); ++r)
        readers.emplace_back([&, r] { same[r] = later[r % later.size()]->samples() == now->samples(); });
    for (auto& t : readers) t.join();
    for (size_t r = 0; r < same.size(); ++r) EXPECT_TRUE(same[r]) << "reader " << r;
    for (auto& clip : later) EXPECT_TRUE(clip->ready());
}

TEST(BackgroundRender, MusicRendersOnTheWorkerOnlyOnceWantedAndEffectsRenderAtOnce) {
    auto clip = synth::loadText(readFile(CANOPY_ASSET_DIR "/audio/music/sublevel.music.json"), "sublevel");
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->length(), 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(clip->ready()) << "rendered, and held in memory, before anything played it";
    clip->hurry();
    clip->hurry();  // once is enough; asking again changes nothing
    for (int i = 0; i < 400 && !clip->ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_TRUE(clip->ready()) << "wanted, and the worker did not render it within 10 s";
    EXPECT_EQ(clip->samples().size(), clip->frames() * 2);

    auto coin = AudioClip::load("audio/sfx/coin.sfx.json");
    ASSERT_TRUE(coin);
    EXPECT_TRUE(coin->ready());
    // A broken music definition is refused at load, as before, not on a worker later.
    EXPECT_FALSE(synth::loadText(R"({"patterns": {}, "instruments": {}, "song": []})", "broken"));
}

using namespace std::chrono_literals;

// A stereo clip whose render, once wanted, holds until `go` is set (or 10 s pass).
std::shared_ptr<AudioClip> heldClip(std::shared_future<void> go, size_t frames = 4800) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "held";
    clip->channels = 2;
    clip->loops = true;
    AudioClip::renderLater(clip, frames, [go, frames] {
        go.wait_for(10s);
        return std::vector<int16_t>(frames * 2, 1000);
    });
    return clip;
}

bool becomesReady(const AudioClip& clip) {
    for (int i = 0; i < 400 && !clip.ready(); ++i) std::this_thread::sleep_for(25ms);
    return clip.ready();
}

TEST(BackgroundRender, TheMixerStartsAClipStillRenderingWithoutWaitingAndSoundsItWhenDone) {
    Log::setEcho(false);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<AudioBackend> b = makeMixerBackend();
    if (!b) GTEST_SKIP() << "no SDL audio driver here";
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    auto song = heldClip(released, 48000 * 5), other = heldClip(released), paused = heldClip(released);

    auto t0 = std::chrono::steady_clock::now();
    int voice = b->start(song, 1, true);
    int stopped = b->start(other, 1, false), held = b->start(paused, 0.5f, true);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s) << "start waited for the render";
    EXPECT_GT(voice, 0);
    EXPECT_NE(voice, stopped);
    b->stop(stopped);
    b->setPaused(held, true);
    b->update();
    EXPECT_FALSE(song->ready());
    EXPECT_FALSE(b->sounding(voice));

    go.set_value();
    ASSERT_TRUE(becomesReady(*song) && becomesReady(*other) && becomesReady(*paused));
    b->update();
    EXPECT_TRUE(b->sounding(voice));
    EXPECT_FALSE(b->sounding(stopped)) << "stopped while it waited, so it never starts";
    EXPECT_FALSE(b->sounding(held)) << "paused while it waited, so it starts paused";
    b->setPaused(held, false);
    EXPECT_TRUE(b->sounding(held));
    b->stop(voice);
    EXPECT_FALSE(b->sounding(voice));
    b.reset();
    Log::setEcho(true);
}

// The mixer notes a pause by the time it was made, so a pause in the first millisecond of the
// audio device (time 0) used to read as no pause at all; this runs in that millisecond when the
// test has its process to itself, as under ctest.
TEST(BackgroundRender, AVoicePausedAsSoonAsTheDeviceOpensStaysPaused) {
    Log::setEcho(false);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<AudioBackend> b = makeMixerBackend();
    if (!b) GTEST_SKIP() << "no SDL audio driver here";
    auto clip = std::make_shared<AudioClip>();
    clip->name = "ready";
    clip->channels = 2;
    clip->loops = true;
    clip->setSamples(std::vector<int16_t>(4800 * 2, 1000));
    int voice = b->start(clip, 1, true);
    b->setPaused(voice, true);
    EXPECT_FALSE(b->sounding(voice));
    b->setPaused(voice, false);
    EXPECT_TRUE(b->sounding(voice));
    b.reset();
    Log::setEcho(true);
}

}  // namespace
