#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

// Remembers what the sources asked for, to check that the device hears the same as the state says.
class RecordingBackend final : public AudioBackend {
public:
    struct Voice {
        std::string clip;
        float gain;
        bool loop, paused = false, stopped = false, released = false;
    };
    std::map<int, Voice> voices;
    int start(const std::shared_ptr<AudioClip>& clip, float gain, bool loop) override {
        voices[next] = {clip->name, gain, loop};
        return next++;
    }
    void stop(int v) override { voices.at(v).stopped = true; }
    void release(int v) override { voices.at(v).released = true; }
    void setPaused(int v, bool p) override { voices.at(v).paused = p; }
    void setGain(int v, float g) override { voices.at(v).gain = g; }
    bool audible() const override { return false; }
    bool sounding(int v) const override {
        const Voice& x = voices.at(v);
        return !x.stopped && !x.released && !x.paused;
    }
    int sounding() const {
        int n = 0;
        for (auto& [id, v] : voices) n += !v.stopped && !v.released && !v.paused;
        return n;
    }
    int next = 1;
};

// A clip of exactly `seconds` (the envelope's hold fills it).
std::shared_ptr<AudioClip> clipOf(float seconds, const std::string& name) {
    auto c = synth::renderText(cat(R"({"wave": "sine", "envelope": {"attack": 0.001, "decay": 0, "sustain": 1, "hold": )",
                                   seconds - 0.004f, R"(, "release": 0.003}})"),
                               name);
    c->name = name;
    return c;
}

struct Sources : ::testing::Test {
    Sources() {
        Log::setEcho(false);
        auto b = std::make_unique<RecordingBackend>();
        rec = b.get();
        engine.addSystem(std::make_unique<AudioSystem>(engine, std::move(b)));
        music = clipOf(1.0f, "music");
        blip = clipOf(0.25f, "blip");
    }
    ~Sources() override { Log::setEcho(true); }
    AudioSource* source(bool playOnAwake = false) {
        GameObject* g = engine.createObject("Main Camera");
        auto* s = g->addComponent<AudioSource>();
        s->playOnAwake = playOnAwake;
        s->clip = {"music", music};
        return s;
    }
    void frames(int n, float dt = 0.125f) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
    Engine engine;
    RecordingBackend* rec = nullptr;
    std::shared_ptr<AudioClip> music, blip;
};

TEST_F(Sources, ClipPlaysForItsLengthInRealTimeThenStops) {
    AudioSource* s = source();
    EXPECT_FALSE(s->isPlaying());
    s->play();
    EXPECT_TRUE(s->isPlaying());
    ASSERT_EQ(rec->voices.size(), 1u);
    EXPECT_FALSE(rec->voices[1].loop);
    engine.setTimeScale(0);  // the game's pause does not hold sound
    frames(4);
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    frames(3);
    EXPECT_TRUE(s->isPlaying());
    frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(rec->voices[1].released);  // ended by itself, not cut
    EXPECT_FALSE(rec->voices[1].stopped);
}

TEST_F(Sources, LoopingClipWrapsAndPlayRestarts) {
    AudioSource* s = source();
    s->loop = true;
    s->play();
    frames(10);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    EXPECT_TRUE(rec->voices[1].loop);
    s->play();  // again while playing: from the start, on a new voice
    EXPECT_FLOAT_EQ(s->time(), 0);
    EXPECT_TRUE(rec->voices[1].stopped);
    EXPECT_EQ(rec->sounding(), 1);
    // A loop switched off ends with the round it is in.
    s->loop = false;
    frames(7);
    EXPECT_TRUE(s->isPlaying());
    frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(rec->voices[2].stopped);
}

TEST_F(Sources, PauseHoldsClipAndOneShotsAndPlayResumes) {
    AudioSource* s = source();
    s->play();
    s->playOneShot(blip);
    frames(1);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    EXPECT_TRUE(rec->voices[1].paused && rec->voices[2].paused);
    frames(10);
    EXPECT_FLOAT_EQ(s->time(), 0.125f);
    EXPECT_EQ(s->oneShotCount(), 1);
    // A one-shot started during the pause plays (a button click in a pause menu).
    s->playOneShot(blip);
    EXPECT_FALSE(rec->voices[3].paused);
    frames(2);
    EXPECT_EQ(s->oneShotCount(), 1);
    s->unPause();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(rec->sounding(), 2);
    s->pause();
    s->play();  // play on a paused source goes on from where it was
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.125f);
    EXPECT_EQ(rec->voices.size(), 3u);
}

TEST_F(Sources, StopSilencesClipAndOneShots) {
    AudioSource* s = source();
    s->play();
    s->playOneShot(blip);
    s->playOneShot(blip, 0.5f);
    EXPECT_EQ(s->oneShotCount(), 2);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->isPaused());
    EXPECT_EQ(s->oneShotCount(), 0);
    EXPECT_EQ(rec->sounding(), 0);
    for (auto& [id, v] : rec->voices) EXPECT_TRUE(v.stopped) << id;
    s->stop();  // twice is harmless
    // Clearing the clip and playing plays nothing (the music switched off).
    s->clip = {};
    s->play();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Sources, OneShotsOverlapEndOnTheirOwnAndTakeTheVolume) {
    AudioSource* s = source();
    s->volume = 0.5f;
    s->playOneShot(blip, 0.8f);
    frames(1);
    s->playOneShot(blip, 6.0f);  // a louder cue: capped at +6 dB
    EXPECT_FALSE(s->isPlaying());  // one-shots are not the clip
    EXPECT_FLOAT_EQ(rec->voices[1].gain, 0.4f);
    EXPECT_FLOAT_EQ(rec->voices[2].gain, 1.0f);  // 2 x 0.5
    EXPECT_EQ(s->oneShotCount(), 2);
    frames(1);  // the first one's 0.25 s are over
    EXPECT_EQ(s->oneShotCount(), 1);
    EXPECT_TRUE(rec->voices[1].released);
    s->volume = 1;
    frames(1);
    EXPECT_FLOAT_EQ(rec->voices[2].gain, 2.0f);  // a volume change reaches voices already sounding
    EXPECT_EQ(s->oneShotCount(), 0);
    s->playOneShot(std::shared_ptr<AudioClip>{});  // no clip, no sound
    EXPECT_EQ(s->oneShotCount(), 0);
}

TEST_F(Sources, PlayOnAwakeAndSwitchingOff) {
    AudioSource* s = source(true);  // the clip is set after the component woke
    EXPECT_FALSE(s->isPlaying());
    s->gameObject()->setActive(false);
    s->gameObject()->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(rec->sounding(), 0);
    s->playOneShot(blip);  // a switched-off source plays nothing
    EXPECT_EQ(s->oneShotCount(), 0);
    s->setEnabled(true);
    EXPECT_TRUE(s->isPlaying());
    engine.destroyImmediate(s->gameObject());
    EXPECT_EQ(rec->sounding(), 0);
}

TEST_F(Sources, ReflectedFieldsHandlersAndAssets) {
    const TypeInfo* t = Registry::byName("AudioSource");
    ASSERT_NE(t, nullptr);
    for (const char* f : {"clip", "loop", "volume", "playOnAwake", "isPlaying"}) EXPECT_NE(t->field(f), nullptr) << f;
    AudioSource* s = source();
    t->handler("play")->call(*s, 0);
    EXPECT_TRUE(s->isPlaying());
    t->handler("stop")->call(*s, 0);
    EXPECT_FALSE(s->isPlaying());
    // Clips load through the asset registry from the definitions, once.
    Asset<AudioClip> coin = AssetLoaders::get<AudioClip>("audio/sfx/coin.sfx.json");
    ASSERT_TRUE(coin);
    EXPECT_EQ(AssetLoaders::get<AudioClip>("audio/sfx/coin.sfx.json").get(), coin.get());
    EXPECT_EQ(AudioClip::load("audio/sfx/coin.sfx.json").get(), coin.get());
    Log::mark();
    EXPECT_EQ(AudioClip::load("../../etc/passwd"), nullptr);
    EXPECT_TRUE(Log::containsSinceMark("leaves the asset folder"));
    EXPECT_EQ(AudioClip::findAsset("coin"), "audio/sfx/coin.sfx.json");
    EXPECT_EQ(AudioClip::findAsset("menu"), "audio/music/menu.music.json");
    EXPECT_EQ(AudioClip::findAsset("../coin"), "");
    EXPECT_EQ(AudioClip::findAsset("nothing"), "");
}

TEST(AudioModule, HeadlessInstallsTheSilentBackEndWithTheSameState) {
    Log::setEcho(false);
    {
        Engine engine;
        AppConfig config;
        config.headless = true;
        installModules(engine, config);
        ASSERT_NE(AudioSystem::current(), nullptr);
        EXPECT_FALSE(AudioSystem::current()->backend().audible());
        auto* s = engine.createObject("Main Camera")->addComponent<AudioSource>();
        s->clip = {"blip", clipOf(0.25f, "blip")};
        s->play();
        engine.runFrame(0.125f);
        EXPECT_TRUE(s->isPlaying());
        engine.runFrame(0.125f);
        EXPECT_FALSE(s->isPlaying());
    }
    EXPECT_EQ(AudioSystem::current(), nullptr);
    Log::setEcho(true);
}

TEST(AudioModule, MixerBackEndPlaysOnTheDummyDriver) {
    Log::setEcho(false);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<AudioBackend> b = makeMixerBackend();
    if (!b) GTEST_SKIP() << "no SDL audio driver here";
    EXPECT_TRUE(b->audible());
    auto mono = clipOf(0.1f, "mono");
    auto stereo = synth::renderText(R"({"tempo": 240, "instruments": {"a": {}}, "patterns": {"P": [{"instrument": "a", "notes": "C4 E4"}]}, "song": ["P"]})", "s");
    ASSERT_TRUE(stereo);
    std::vector<int> voices;
    for (int i = 0; i < 40; ++i) voices.push_back(b->start(i % 2 ? mono : stereo, i % 3 ? 0.7f : 1.8f, i % 5 == 0));
    for (int v : voices) EXPECT_GT(v, 0);  // more voices than the first channels: more are made
    b->setPaused(voices[0], true);
    b->setGain(voices[0], 0.2f);
    b->setPaused(voices[0], false);
    for (int v : voices) b->stop(v);
    b->stop(12345);  // unknown voices are ignored
    b.reset();
    Log::setEcho(true);
}

TEST(AudioModule, MixerBackEndReallyMixesOnTheDiskDriver) {
    // SDL's disk driver writes what the device would hear to a file, in real time.
    Log::setEcho(false);
    std::string raw = (std::filesystem::temp_directory_path() /
                       ("canopy-mixer-test-" + std::to_string(getpid()) + ".raw"))
                          .string();
    std::string before = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    std::unique_ptr<AudioBackend> b = makeMixerBackend();
    if (before.empty()) unsetenv("SDL_AUDIODRIVER");
    else setenv("SDL_AUDIODRIVER", before.c_str(), 1);
    if (!b) GTEST_SKIP() << "no disk audio driver";
    auto tone = synth::renderText(R"({"wave": "square", "freq": 1000, "peak": 0.5, "envelope": {"attack": 0.001, "decay": 0, "sustain": 1, "hold": 0.3, "release": 0.01}})", "tone");
    ASSERT_TRUE(tone);
    // The driver keeps real time only as far as the machine lets it: wait for 0.2 s more of its
    // output (16-bit stereo at 48 kHz), not for 0.2 s.
    auto written = [&] {
        std::error_code ec;
        auto n = std::filesystem::file_size(raw, ec);
        return ec ? std::uintmax_t(0) : n;
    };
    auto play = [&](float gain) {
        std::uintmax_t target = written() + 48000 * 4 / 5;
        int voice = b->start(tone, gain, false);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (written() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        b->stop(voice);
    };
    play(0.5f); // half volume: a 0.25 peak reaches the device
    play(2.0f); // twice as loud: full scale
    b.reset();
    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> samples;
    for (int16_t s; in.read(reinterpret_cast<char*>(&s), 2);) samples.push_back(s);
    std::filesystem::remove(raw);
    ASSERT_GT(samples.size(), 48000u / 2);
    // The device runs in real time, so under load the two tones need not split the file in halves:
    // look for the quiet tone's level anywhere, and the loud one's peak.
    int peak = 0;
    size_t atQuarter = 0;
    for (int16_t s : samples) {
        int a = std::abs(int(s));
        peak = std::max(peak, a);
        if (std::abs(a - int(0.25 * 32767)) <= 200) ++atQuarter;
    }
    EXPECT_GT(atQuarter, 2000u) << "the half-volume tone peaks at a quarter of full scale";
    EXPECT_NEAR(peak, 32767, 200);
    Log::setEcho(true);
}

}  // namespace
