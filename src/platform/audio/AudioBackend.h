#pragma once
// What makes sound: voices started, paused, stopped and turned up or down. The audio sources
// keep all state (playing, paused, time) themselves, so every back end shows the same state;
// a back end only has to make the noise.

#include "platform/audio/AudioClip.h"

#include <memory>

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts a clip at `gain` (0..maxGain); returns a voice id, or -1 when it cannot play.
    virtual int start(const std::shared_ptr<AudioClip>& clip, float gain, bool loop) = 0;
    /// Silences a voice at once.
    virtual void stop(int voice) = 0;
    /// Forgets a voice that came to its end by itself.
    virtual void release(int voice) = 0;
    virtual void setPaused(int voice, bool paused) = 0;
    virtual void setGain(int voice, float gain) = 0;
    /// True when sound really reaches a device.
    virtual bool audible() const = 0;
    /// True while the voice is heard: on the device, not paused, not waiting for its clip.
    virtual bool sounding(int voice) const = 0;
    /// Once a frame: starts the voices whose clips were still rendering when they were started.
    virtual void update() {}

    static constexpr float maxGain = 2;  // +6 dB: a louder cue, still without clipping (clips peak at -6 dBFS)
};

/// Plays nothing; for headless runs and machines without a sound device.
class NullAudioBackend final : public AudioBackend {
public:
    int start(const std::shared_ptr<AudioClip>&, float, bool) override { return next_++; }
    void stop(int) override {}
    void release(int) override {}
    void setPaused(int, bool) override {}
    void setGain(int, float) override {}
    bool audible() const override { return false; }
    bool sounding(int) const override { return false; }

private:
    int next_ = 1;
};

/// SDL2_mixer on the default device; null when no device can be opened (with an error line).
std::unique_ptr<AudioBackend> makeMixerBackend();
