// Every cue of the game has its own definition under assets/audio, and each renders as its file
// says: not silent, at its peak, as long as its envelope, music looping without a seam.

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace {

struct Cue {
    const char* name;
    // Both limits are inclusive and in seconds.
    float minSeconds, maxSeconds;
};

// Effects are short; the jingles (dying, game over, level complete) are allowed longer.
const Cue effects[] = {
    {"jump", 0.05f, 0.6f},          {"hammer_shot", 0.05f, 0.6f},   {"hurt", 0.05f, 0.6f},
    {"dying", 0.6f, 1.2f},          {"game_over", 1.0f, 2.5f},      {"level_complete", 1.0f, 2.5f},
    {"weapon_pickup", 0.05f, 0.6f}, {"coin", 0.05f, 0.6f},          {"bomb", 0.05f, 0.61f},
    {"animal_rescue", 0.05f, 0.6f}, {"sublevel_entry", 0.05f, 0.6f}, {"sublevel_exit", 0.05f, 0.6f},
    {"button_click", 0.05f, 0.6f},  {"checkpoint", 0.05f, 0.61f},   {"fire_shot", 0.05f, 0.6f},
    {"health_pickup", 0.05f, 0.6f}, {"objective_item", 0.05f, 0.6f}, {"mushroom_jump", 0.05f, 0.6f},
    {"spring_jump", 0.05f, 0.6f},   {"enemy_die", 0.05f, 0.6f},     {"power_up", 0.05f, 0.6f},
};
// A definition added under assets/audio must be listed here or among the effects, or the file
// count at the end of the music test no longer matches.
const char* music[] = {"menu", "level", "shop", "sublevel", "bonus", "story", "boss", "forest", "ruins", "boss-orc", "boss-final"};

// The largest distance from zero over the samples of all channels, or 0 for an empty clip. It is
// an int because -32768 gives 32768, which does not fit in 16 bits.
int peakOf(const AudioClip& c) {
    int peak = 0;
    for (int16_t s : c.samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// A rough signature: length, loudness and brightness, to tell two sounds apart.
struct Signature {
    // Crossings are changes of sign per second, not a plain count, so the figure does not grow
    // with the length of the clip.
    float length, rms, crossings;
};
// Reads the first channel only, and gives rms in sample units. The clip needs at least one frame,
// since the sums are divided by the frame count and the length.
Signature signatureOf(const AudioClip& c) {
    double sum = 0;
    int crossings = 0;
    size_t ch = static_cast<size_t>(c.channels);
    for (size_t f = 0; f < c.frames(); ++f) {
        double v = c.samples()[f * ch];
        sum += v * v;
        // The first frame has none before it to compare with. Zero counts as positive, so -1, 0,
        // -1 makes two crossings and 1, 0, 1 none.
        if (f && (c.samples()[(f - 1) * ch] < 0) != (v < 0)) ++crossings;
    }
    return {c.length(), static_cast<float>(std::sqrt(sum / c.frames())), crossings / c.length()};
}
// Within 5% of the larger of the two: 100 and 96 are close, 100 and 94 are not. Two zeros are
// close as well.
bool close(float a, float b) { return std::abs(a - b) <= 0.05f * std::max(std::abs(a), std::abs(b)); }

TEST(AudioAssets, EveryEffectRendersAtItsPeakAndLength) {
    Log::setEcho(false);
    Log::mark();
    std::vector<Signature> seen;
    for (const Cue& cue : effects) {
        std::string path = AudioClip::findAsset(cue.name);
        ASSERT_EQ(path, cat("audio/sfx/", cue.name, ".sfx.json"));
        auto clip = AudioClip::load(path);
        ASSERT_TRUE(clip) << cue.name;
        EXPECT_EQ(clip->channels, 1);
        EXPECT_GE(clip->length(), cue.minSeconds) << cue.name;
        EXPECT_LE(clip->length(), cue.maxSeconds) << cue.name;
        // Half of full scale is 16383.5, so a peak of 16383 or 16384 passes.
        EXPECT_NEAR(peakOf(*clip), 0.5 * 32767, 1) << cue.name;
        // It starts and ends quietly: no click.
        EXPECT_LT(std::abs(clip->samples().front()), 2000) << cue.name;
        EXPECT_LT(std::abs(clip->samples().back()), 600) << cue.name;
        Signature s = signatureOf(*clip);
        // Entry i of seen belongs to effects[i]. Two sounds count as alike only when all three
        // measures are close, so one clear difference is enough.
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_FALSE(close(s.length, seen[i].length) && close(s.rms, seen[i].rms) && close(s.crossings, seen[i].crossings))
                << cue.name << " sounds like " << effects[i].name;
        // Added after the comparison, or the sound would be found to match itself.
        seen.push_back(s);
    }
    EXPECT_TRUE(Log::linesSinceMark().empty()) << Log::linesSinceMark()[0];
    Log::setEcho(true);
}

TEST(AudioAssets, EveryPieceOfMusicLoopsSeamlessly) {
    Log::setEcho(false);
    Log::mark();
    std::set<size_t> lengths;
    for (const char* name : music) {
        auto clip = AudioClip::load(AudioClip::findAsset(name));
        ASSERT_TRUE(clip) << name;
        EXPECT_TRUE(clip->loops);
        EXPECT_EQ(clip->channels, 2);
        EXPECT_GT(clip->length(), 15) << name;
        EXPECT_LT(clip->length(), 45) << name;
        std::ifstream file(cat(CANOPY_ASSET_DIR, "/", AudioClip::findAsset(name)));
        // The expected peak is read from the definition itself, with 0.35 where the file names
        // none, which gives about 11468.
        float peak = nlohmann::json::parse(file).value("peak", 0.35f);
        EXPECT_NEAR(peakOf(*clip), peak * 32767, 1) << name;
        // The jump from the last frame to the first is no bigger than the steps inside the piece.
        int inside = 0;
        // Stereo samples alternate between the channels, so two back is the same channel one frame
        // earlier. The result is the largest step in either channel.
        for (size_t i = 2; i < clip->samples().size(); ++i)
            inside = std::max(inside, std::abs(clip->samples()[i] - clip->samples()[i - 2]));
        // Index size - 2 + c is channel c of the last frame, so each channel is compared with
        // itself across the seam.
        for (size_t c = 0; c < 2; ++c)
            EXPECT_LE(std::abs(clip->samples()[c] - clip->samples()[clip->samples().size() - 2 + c]), inside) << name;
        lengths.insert(clip->frames());
    }
    // The set drops duplicates, so two pieces with the same number of frames fail here even if
    // their notes differ.
    EXPECT_EQ(lengths.size(), std::size(music));  // every piece its own
    EXPECT_TRUE(Log::linesSinceMark().empty()) << Log::linesSinceMark()[0];
    // Nothing under assets/audio is left out of the cue lists.
    size_t files = 0;
    // Searches subfolders too, and each comparison adds 0 or 1 to the count.
    for (auto& e : std::filesystem::recursive_directory_iterator(cat(CANOPY_ASSET_DIR, "/audio")))
        files += e.path().extension() == ".json";
    EXPECT_EQ(files, std::size(effects) + std::size(music));
    Log::setEcho(true);
}

TEST(AudioAssets, RenderAudioFlagWritesAWav) {
    // The process id keeps test runs going on at the same time from writing to the same file.
    std::string out = (std::filesystem::temp_directory_path() /
                       ("canopy-render-audio-test-" + std::to_string(getpid()) + ".wav"))
                          .string();
    std::string cmd = cat(CANOPY_BINARY, " --render-audio coin ", out, " 2>/dev/null");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // A WAV header of 44 bytes, then two bytes for each 16-bit sample.
    EXPECT_EQ(std::filesystem::file_size(out), 44 + 2 * AudioClip::load("audio/sfx/coin.sfx.json")->samples().size());
    // Removed before the second command, so that a file found afterwards could only come from the
    // failed run.
    std::filesystem::remove(out);
    EXPECT_NE(std::system(cat(CANOPY_BINARY, " --render-audio no_such_sound ", out, " 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
