/*
 * Renders short JSON sound definitions to clips and judges them by measuring the samples: peak
 * level, sign changes per second and frame count. Most tests use a fixture that silences the log's
 * echo and marks its place in the log, so that a test can look for the messages its own renders
 * caused. Music goes through the same synth::renderText as effects but comes out in stereo, and
 * its tests also check what happens at the loop point. The echo test stands outside the fixture
 * and switches the log echo itself.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

struct Synth : ::testing::Test {
    Synth() {
        Log::setEcho(false);
        // GoogleTest builds a new fixture for each test, so a message logged by an earlier test
        // lies before this mark.
        Log::mark();
    }
    ~Synth() override { Log::setEcho(true); }
    // The second argument is the source name, which the bad-definition cases expect to find at the
    // front of a logged message.
    static std::shared_ptr<AudioClip> render(const std::string& json) { return synth::renderText(json, "test.sfx.json"); }
};

// The bounds count samples, not frames, which is the same thing for the mono clips measured here.
// `to` is cut to the clip's size, so the default reads to the end, and an empty range gives 0.
int peakOf(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

// Sign changes per second of channel 0 over [from, to) seconds: twice the pitch of a clean tone.
double crossingsPerSecond(const AudioClip& c, double from, double to) {
    // Seconds become frame numbers: 0.1 s at 48000 Hz is frame 4800. Nothing cuts these to the
    // clip's length, so a caller must keep the window inside the clip.
    size_t a = static_cast<size_t>(from * AudioClip::sampleRate), b = static_cast<size_t>(to * AudioClip::sampleRate);
    int n = 0;
    // Samples are interleaved, so frame times channel count lands on channel 0 in mono and stereo
    // alike.
    auto at = [&](size_t f) { return c.samples()[f * static_cast<size_t>(c.channels)]; };
    // Starts one frame in because each step compares with the frame before. Zero counts as
    // positive, so a wave that touches zero from above and turns back adds nothing.
    for (size_t f = a + 1; f < b; ++f)
        if ((at(f - 1) < 0) != (at(f) < 0)) ++n;
    // A 440 Hz sine changes sign about 704 times in 0.8 s, which gives 880.
    return n / (to - from);
}

TEST_F(Synth, SameDefinitionSameSamplesAndTheSeedChangesNoise) {
    const char* def = R"({"seed": 7, "layers": [
        {"wave": "noise", "freq": 9000, "envelope": {"attack": 0.01, "decay": 0.05, "sustain": 0.5, "hold": 0.1, "release": 0.1},
         "filter": {"type": "bandpass", "cutoff": 3000, "cutoffEnd": 500, "resonance": 0.5}},
        {"wave": "square", "duty": 0.25, "freq": 300, "slideTo": 600, "vibrato": {"rate": 8, "depth": 0.5},
         "arpeggio": {"notes": [0, 4, 7], "step": 0.05}, "drive": 2, "start": 0.05}]})";
    auto a = render(def), b = render(def);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->samples(), b->samples());
    std::string other = def;
    // The 9 is the length of the text being replaced, so the two definitions differ in the seed
    // digit alone.
    other.replace(other.find("\"seed\": 7"), 9, "\"seed\": 8");
    auto c = render(other);
    ASSERT_TRUE(c);
    EXPECT_NE(a->samples(), c->samples());
    // Equal samples do not mean an equal id: two renders of one definition are still two clips.
    EXPECT_NE(a->id(), b->id());
}

TEST_F(Synth, LengthAndLoudnessFollowTheDefinition) {
    // 0.01 + 0.04 + 0.2 + 0.15 s = 0.4 s; the second layer ends at 0.1 + 0.2 = 0.3 s.
    auto clip = render(R"({"peak": 0.25, "layers": [
        {"wave": "sine", "freq": 1000, "envelope": {"attack": 0.01, "decay": 0.04, "sustain": 0.8, "hold": 0.2, "release": 0.15}},
        {"wave": "triangle", "freq": 250, "start": 0.1, "volume": 0.3, "envelope": {"attack": 0.01, "decay": 0, "sustain": 1, "hold": 0.09, "release": 0.1}}]})");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels, 1);
    // 0.4 s at 48000 frames a second; the layer that ends last sets the length.
    EXPECT_EQ(clip->frames(), 19200u);
    EXPECT_FLOAT_EQ(clip->length(), 0.4f);
    // "peak" sets the loudest sample of the finished mix: 0.25 * 32767 is 8191.75, and the
    // tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(peakOf(clip->samples()), 0.25 * 32767, 1);
    // The envelope: quiet at the very start, full in the hold, fading in the release, silent at the end.
    EXPECT_LT(peakOf(clip->samples(), 0, 48), 2000);
    // Frames 9600 to 10080 are 0.2 to 0.21 s, inside the first layer's hold, which lasts from 0.05
    // to 0.25 s.
    EXPECT_GT(peakOf(clip->samples(), 9600, 10080), 4000);
    // The last 100 frames are about 2 ms of a 0.15 s release, so the level has almost reached
    // zero.
    EXPECT_LT(peakOf(clip->samples(), 19100), 300);
}

TEST_F(Synth, PitchSlideVibratoAndFilterShapeTheSound) {
    auto sine = render(R"({"wave": "sine", "freq": 440, "envelope": {"attack": 0.001, "decay": 0, "sustain": 1, "hold": 1, "release": 0.01}})");
    ASSERT_TRUE(sine);
    // Two sign changes a cycle make 880 for 440 Hz. The window leaves out the attack and the
    // release.
    EXPECT_NEAR(crossingsPerSecond(*sine, 0.1, 0.9), 880, 5);

    auto slide = render(R"({"wave": "saw", "freq": 200, "slideTo": 800, "slideTime": 0.5,
                            "envelope": {"attack": 0.001, "decay": 0, "sustain": 1, "hold": 1, "release": 0.01}})");
    ASSERT_TRUE(slide);
    // The first window covers a tenth of the 0.5 s slide, and its tolerance admits an average
    // pitch of 190 to 230 Hz. The second starts after the slide has ended and stops before the
    // release.
    double early = crossingsPerSecond(*slide, 0.0, 0.05), late = crossingsPerSecond(*slide, 0.6, 0.9);
    EXPECT_NEAR(early, 2 * 210, 40);  // rising from 200 Hz
    EXPECT_NEAR(late, 2 * 800, 40);   // held at the target once the slide is over

    auto noise = render(R"({"wave": "noise", "freq": 48000, "envelope": {"attack": 0.001, "decay": 0, "sustain": 1, "hold": 0.5, "release": 0.01}})");
    auto dull = render(R"({"wave": "noise", "freq": 48000, "filter": {"type": "lowpass", "cutoff": 300},
                           "envelope": {"attack": 0.001, "decay": 0, "sustain": 1, "hold": 0.5, "release": 0.01}})");
    ASSERT_TRUE(noise && dull);
    // A 300 Hz lowpass takes out the fast changes of the noise, so the filtered clip must cross
    // zero far less often.
    EXPECT_GT(crossingsPerSecond(*noise, 0.1, 0.4), 5 * crossingsPerSecond(*dull, 0.1, 0.4));

    auto wobble = render(R"({"wave": "sine", "freq": 440, "vibrato": {"rate": 2, "depth": 2},
                             "envelope": {"attack": 0.001, "decay": 0, "sustain": 1, "hold": 1, "release": 0.01}})");
    ASSERT_TRUE(wobble);
    // Two semitones up at a quarter of the 2 Hz cycle, two down at three quarters.
    EXPECT_GT(crossingsPerSecond(*wobble, 0.08, 0.17), 2 * 440 * 1.09);
    // Two semitones are a factor of about 1.122. The looser 1.09 allows for the window averaging
    // over pitches around the extreme: the bound is about 807, while the lowest point itself would
    // give about 784.
    EXPECT_LT(crossingsPerSecond(*wobble, 0.33, 0.42), 2 * 440 / 1.09);
}

// The bound of 1000 crossings at the loop's start tells the two instruments apart: the kick begins
// at 150 Hz and falls, so it gives 300 a second at most, while A5 at 880 Hz gives about 1760.
TEST_F(Synth, MusicLoopsSeamlesslyWithTailsWrappedToTheStart) {
    // 120 bpm, four steps a beat: 0.125 s a step; 2 patterns of 8 steps = 2 s.
    const char* song = R"({"tempo": 120, "stepsPerBeat": 4, "peak": 0.4,
      "instruments": {
        "lead": {"wave": "square", "duty": 0.5, "volume": 0.5, "pan": -0.5, "envelope": {"attack": 0.005, "decay": 0.05, "sustain": 0.6, "release": 0.4}},
        "kick": {"wave": "sine", "freq": 150, "slideTo": 50, "slideTime": 0.1, "fixedPitch": true, "envelope": {"attack": 0.001, "decay": 0.1, "sustain": 0, "release": 0.05}}},
      "patterns": {
        "A": [{"instrument": "lead", "notes": ". . C5 - E5:0.5 . G4+B4 -"}, {"instrument": "kick", "notes": "x . . . x . . ."}],
        "B": [{"instrument": "lead", "notes": ". . . . . . . A5"}]},
      "song": ["A", "B"]})";
    auto clip = synth::renderText(song, "test.music.json");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_TRUE(clip->loops);
    // 2 s at 48000 Hz exactly: a looping song gets no extra frames for its tails.
    EXPECT_EQ(clip->frames(), 96000u);
    EXPECT_NEAR(peakOf(clip->samples()), 0.4 * 32767, 1);
    // The last step's A5 rings on (release 0.4 s) into the first steps, where only the kick plays:
    // its square wave shows as a fast sign-changing signal on the left side at the loop's start.
    EXPECT_GT(crossingsPerSecond(*clip, 0.02, 0.1), 1000);
    // The source name differs here, so it must have no effect on the samples.
    EXPECT_EQ(synth::renderText(song, "again")->samples(), clip->samples());
    // Panned left: the lead is louder on the left channel during its notes.
    long left = 0, right = 0;
    // A step is 6000 frames. C5 starts at step 2, frame 12000, and is held through step 3 to frame
    // 24000, where the next kick falls; the window stays 500 frames inside both ends.
    for (size_t f = 12500; f < 23500; ++f) {  // the held C5, no kick
        left += std::abs(clip->samples()[f * 2]);
        right += std::abs(clip->samples()[f * 2 + 1]);
    }
    EXPECT_GT(left, right * 2);

    std::string once = song;
    // Goes in just before the last character, so `song` must end with its closing brace.
    once.insert(once.size() - 1, R"(, "loop": false)");
    auto ending = synth::renderText(once, "test.music.json");
    ASSERT_TRUE(ending);
    EXPECT_FALSE(ending->loops);
    // With no loop to wrap into, the tail is added after the song: the lead's 0.4 s release is
    // 19200 frames, longer than the kick's 0.05 s.
    EXPECT_EQ(ending->frames(), 96000u + 19200u);  // the song and the longest release
}

TEST_F(Synth, BadDefinitionsNameTheSourceAndPlace) {
    // `expected` is a piece of text to find in the log, and `renders` says whether a clip still
    // comes out. A bad value in one field, or an unknown pattern beside a good one, is reported
    // and the rest still renders; the other cases give no clip.
    struct Case {
        const char* json;
        const char* expected;
        bool renders;
    };
    const Case cases[] = {
        {R"({"wave": "sine", "volume": 0})", "/: the definition makes no sound", false},
        {R"({"wave": "buzz"})", "test.sfx.json: /wave: expected square", true},
        {R"({"layers": [{"freq": -5}]})", "/layers/0/freq: expected a number in 1..96000", true},
        {R"({"layers": []})", "/layers: expected a non-empty list", false},
        {R"({"envelope": {"sustain": 3}})", "/envelope/sustain", true},
        {R"({"filter": {"type": "comb"}})", "/filter/type", true},
        {R"({"patterns": {}, "instruments": {}, "song": []})", "/song: expected a list", false},
        {R"({"instruments": {"a": {}}, "patterns": {"P": [{"instrument": "b", "notes": "C4"}]}, "song": ["P"]})",
         "/patterns/P/0/instrument: no instrument \"b\"", false},
        {R"({"instruments": {"a": {}}, "patterns": {"P": [{"instrument": "a", "notes": "C4 H2"}]}, "song": ["P"]})",
         "/patterns/P/0/notes: step 1: \"H2\" is not a note", false},
        {R"({"instruments": {"a": {}}, "patterns": {"P": [{"instrument": "a", "notes": "C4 - ."}]}, "song": ["P", "Q"]})",
         "/song/1: no pattern \"Q\"", true},
        {R"([1, 2])", "a sound definition is an object", false},
        {R"({"wave": )", "test.sfx.json: [json.exception.parse_error", false},
    };
    for (const Case& c : cases) {
        // Marks afresh for each case, or a message from an earlier definition could satisfy a
        // later one.
        Log::mark();
        auto clip = render(c.json);
        EXPECT_EQ(clip != nullptr, c.renders) << c.json;
        EXPECT_TRUE(Log::containsSinceMark(c.expected)) << c.json << "\n got: "
                                                        << (Log::linesSinceMark().empty() ? "" : Log::linesSinceMark()[0]);
    }
}

TEST_F(Synth, WavFileHoldsTheSamples) {
    auto clip = render(R"({"wave": "triangle", "freq": 500, "envelope": {"hold": 0.05}})");
    ASSERT_TRUE(clip);
    std::string file = (std::filesystem::temp_directory_path() / "canopy-synth-test.wav").string();
    ASSERT_TRUE(synth::writeWav(*clip, file));
    std::ifstream in(file, std::ios::binary);
    // The empty braces make the end-of-stream iterator, so this reads the whole file.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // A 44-byte header, then two bytes a sample.
    ASSERT_EQ(bytes.size(), 44 + clip->samples().size() * 2);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    // Bytes 4 to 7 hold a size and are skipped; "WAVE" and "fmt " follow each other from byte 8.
    EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
    // WAV numbers are little-endian. Each byte goes through unsigned char first, since 48000 is
    // stored as 80 BB 00 00 in hex and a signed 80 would fill the upper bits with ones.
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) | static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    // The sample rate is at byte 24, and the size of the sample data in bytes is at byte 40.
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(u32(40), clip->samples().size() * 2);
    int16_t mid;
    // Copies sample 1000 out of the byte buffer in the machine's own byte order, which matches the
    // file on a little-endian machine.
    std::memcpy(&mid, bytes.data() + 44 + 2 * 1000, 2);
    EXPECT_EQ(mid, clip->samples()[1000]);
    std::filesystem::remove(file);
    // The directory does not exist, so opening the file fails and the writer must report it by
    // returning false.
    EXPECT_FALSE(synth::writeWav(*clip, "/nonexistent-dir/x.wav"));
}

}  // namespace

namespace {

// One click, hard left, in a 4 s loop with a 1.5 s ping-pong echo: heard right at 1.5 s, left at
// 3 s, and right again at 4.5 s, which the loop plays at 0.5 s.
TEST(SynthEcho, BouncesBetweenTheSidesFadingByTheFeedbackAndWrapsRoundTheLoop) {
    Log::setEcho(false);
    auto clip = synth::renderText(R"({"tempo": 60, "stepsPerBeat": 1, "loop": true,
        "echo": {"beats": 1.5, "feedback": 0.5, "mix": 0.6},
        "instruments": {"click": {"wave": "sine", "freq": 880, "pan": -1,
                                  "envelope": {"attack": 0.002, "decay": 0.05, "sustain": 0, "release": 0.01}}},
        "patterns": {"P": [{"instrument": "click", "notes": "A4 . . ."}]}, "song": ["P"]})",
                                  "echo");
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->channels, 2);
    const std::vector<int16_t>& s = clip->samples();
    // The 0.1 s window holds the whole click, whose envelope lasts about 0.06 s.
    auto level = [&](double at, int side) {  // peak of one side over 0.1 s from `at`
        int peak = 0;
        for (size_t f = size_t(at * AudioClip::sampleRate); f < size_t((at + 0.1) * AudioClip::sampleRate); ++f)
            peak = std::max(peak, std::abs(int(s[f * 2 + size_t(side)])));
        return double(peak);
    };
    const int left = 0, right = 1;
    // Later levels are compared with this one, so the test does not depend on how loud the whole
    // mix is made.
    double dry = level(0, left);
    ASSERT_GT(dry, 1000);
    // The first echo is scaled by the mix alone, 0.6; each further bounce halves it, giving 0.3 at
    // 3 s and 0.15 at 4.5 s.
    EXPECT_NEAR(level(1.5, right), 0.6 * dry, 0.05 * dry);
    EXPECT_NEAR(level(3.0, left), 0.6 * 0.5 * dry, 0.05 * dry);
    EXPECT_NEAR(level(0.5, right), 0.6 * 0.25 * dry, 0.05 * dry) << "the echo past the end comes round to the start";
    EXPECT_LT(level(1.5, left), 0.02 * dry);
    EXPECT_LT(level(0.0, right), 0.02 * dry);
    // 2.2 s lies between echoes, so both sides must be almost silent.
    EXPECT_LT(level(2.2, left) + level(2.2, right), 0.02 * dry);
    Log::setEcho(true);
}

}  // namespace
