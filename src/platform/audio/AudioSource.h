#pragma once
// Plays a clip on its object (music: a looping clip) and any number of one-shots over it
// (sound effects). Its state is the same with or without a sound device: a clip plays for its
// length in real time, then stops, unless it loops.

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/reflect/Reflect.h"

#include <memory>
#include <vector>

class AudioSource final : public Component {
public:
    Asset<AudioClip> clip;
    bool loop = false;
    float volume = 1;         // 0..1
    float clipVolume = 1;     // 0..1: the clip's own (the music's), under volume; one-shots keep theirs
    bool playOnAwake = true;  // plays the clip whenever the source is switched on

    ~AudioSource() override;
    void onEnable() override;
    void onDisable() override;

    /// Plays the clip from its start, or on from where it was paused.
    void play();
    /// Holds the clip and the one-shots sounding now where they are (a later one-shot plays).
    void pause();
    void unPause();
    /// Silences the clip and every one-shot.
    void stop();
    /// Plays a clip once over whatever plays, at volume x volumeScale (capped at +6 dB).
    void playOneShot(const Asset<AudioClip>& shot, float volumeScale = 1);
    void playOneShot(const std::shared_ptr<AudioClip>& shot, float volumeScale = 1);

    /// The clip is playing (not paused, not stopped, not ended); one-shots do not count.
    bool isPlaying() const { return main_.clip && !main_.paused; }
    bool isPaused() const { return main_.clip && main_.paused; }
    /// s into the clip (within the current loop)
    float time() const;
    /// One-shots still sounding.
    int oneShotCount() const { return static_cast<int>(shots_.size()); }

    /// Moves playback on by `dt` real seconds; the audio system calls it each frame.
    void advance(float dt);

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double time = 0;  // s played
        float gain = 1;   // of the voice alone; the source's volume multiplies it
        int id = -1;      // the back end's voice
        bool looping = false;  // the back end loops it
        bool paused = false;
    };
    void startVoice(Voice& v, bool looping);
    void endVoice(Voice& v, bool cut);
    void setPaused(Voice& v, bool paused);
    float mainGain() const;

    Voice main_;
    std::vector<Voice> shots_;
    float sentVolume_ = -1;  // the volume the back end last heard
    float sentClipVolume_ = 1;
};
