#pragma once
// A sound held as 16-bit samples at 48 kHz, mono or stereo (interleaved). Clips come from
// synthesiser definitions under assets/audio/ (docs/audio-format.md): rendered once, at load,
// and kept for the life of the process.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AudioClip {
public:
    static constexpr int sampleRate = 48000;  // Hz

    std::string name;               // the asset path, or what made it
    int channels = 1;               // 1 or 2
    std::vector<int16_t> samples;   // interleaved frames
    bool loops = false;             // made to loop seamlessly (music)

    AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// A number no other clip of this run has, for back-end caches.
    uint64_t id() const { return id_; }
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    /// s
    float length() const { return static_cast<float>(frames()) / sampleRate; }

    /// The clip of an asset path ("audio/sfx/coin.sfx.json"): rendered on the first call,
    /// the same clip after. Null (and an error line) when the file is missing or not a sound.
    static std::shared_ptr<AudioClip> load(const std::string& path);
    /// An asset path for a short name: "coin" -> "audio/sfx/coin.sfx.json" or
    /// "audio/music/coin.music.json", whichever exists; a path is returned as it is; "" if none.
    static std::string findAsset(const std::string& name);

private:
    uint64_t id_;
};
