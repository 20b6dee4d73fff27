#pragma once
// A sound held as 16-bit samples at 48 kHz, mono or stereo (interleaved). Clips come from
// synthesiser definitions under assets/audio/ (docs/audio-format.md): rendered once and kept for
// the life of the process. Music is long to render and large to hold (5-8 MB a piece), so a
// loaded piece is only planned: its length is known at once, and it is rendered on a worker
// thread when it is first wanted for playing (hurry), or by whoever reads its samples first.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    static constexpr int sampleRate = 48000;  // Hz

    std::string name;               // the asset path, or what made it
    int channels = 1;               // 1 or 2
    bool loops = false;             // made to loop seamlessly (music)

    AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// A number no other clip of this run has, for back-end caches.
    uint64_t id() const { return id_; }
    /// The interleaved frames; waits while a background render is filling them.
    const std::vector<int16_t>& samples() const;
    /// Replaces the samples (clips made in code, tests).
    void setSamples(std::vector<int16_t> samples);
    /// Known without waiting for a background render.
    size_t frames() const;
    /// s
    float length() const { return static_cast<float>(frames()) / sampleRate; }
    /// False while a background render has not finished.
    bool ready() const;
    /// Starts this clip's render on the audio worker (someone is about to play it); does not
    /// wait. Nothing to do for a clip that is rendered or on its way.
    void hurry() const;
    /// Makes this a clip of `frames` frames that `render` fills (with exactly frames * channels
    /// samples) once wanted: on the audio worker after hurry(), or on the first reader's thread.
    static void renderLater(const std::shared_ptr<AudioClip>& clip, size_t frames,
                            std::function<std::vector<int16_t>()> render);

    /// The clip of an asset path ("audio/sfx/coin.sfx.json"): rendered on the first call,
    /// the same clip after. Null (and an error line) when the file is missing or not a sound.
    static std::shared_ptr<AudioClip> load(const std::string& path);
    /// An asset path for a short name: "coin" -> "audio/sfx/coin.sfx.json" or
    /// "audio/music/coin.music.json", whichever exists; a path is returned as it is; "" if none.
    static std::string findAsset(const std::string& name);

private:
    enum class State { Ready, Pending, Rendering };
    /// Renders now if nobody has started, else waits for whoever has.
    void settle() const;

    uint64_t id_;
    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    mutable State state_ = State::Ready;
    mutable std::function<std::vector<int16_t>()> render_;
    mutable std::vector<int16_t> samples_;
    size_t pendingFrames_ = 0;
    mutable bool queued_ = false;  // hurry() has handed it to the worker
};
