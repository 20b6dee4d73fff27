/*
 * Keeps a clock for one main voice and a list of one-shots, and mirrors them to the back end when
 * there is one. play() and playOneShot() fill a Voice and pass it to startVoice(); advance() then
 * moves the clocks and ends what has run its length, so a voice with id -1 keeps the same state
 * unheard. The main voice is live while its clip pointer is set, which is why endVoice() resets
 * the whole struct.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

REFLECT_COMPONENT(AudioSource) {
    t.field("clip", &AudioSource::clip);
    t.field("loop", &AudioSource::loop);
    t.field("volume", &AudioSource::volume);
    t.field("clipVolume", &AudioSource::clipVolume);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    // For checks and buttons; setting it plays or stops.
    t.property<bool>(
        "isPlaying", [](const AudioSource& s) { return s.isPlaying(); },
        [](AudioSource& s, const bool& on) {
            // A paused clip counts as not playing, so setting true reaches play(), which resumes
            // it if the clip is unchanged. Setting false silences the one-shots too.
            if (on && !s.isPlaying()) s.play();
            if (!on) s.stop();
        });
    t.property<int>(
        "oneShotCount", [](const AudioSource& s) { return s.oneShotCount(); }, [](AudioSource&, const int&) {});
    t.handler("play", &AudioSource::play);
    t.handler("pause", &AudioSource::pause);
    t.handler("unPause", &AudioSource::unPause);
    t.handler("stop", &AudioSource::stop);
}

namespace {
AudioBackend* backend() {
    AudioSystem* s = AudioSystem::current();
    return s ? &s->backend() : nullptr;
}
}  // namespace

AudioSource::~AudioSource() { stop(); }

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

float AudioSource::mainGain() const { return std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::startVoice(Voice& v, bool looping) {
    v.looping = looping;
    v.paused = false;
    v.id = backend() ? backend()->start(v.clip, v.gain * mainGain(), looping) : -1;
    sentVolume_ = volume;
}

// With cut the voice is halted at once. Without it the voice is only let go, so samples the device
// has not yet played can still sound after the clock has reached the end.
void AudioSource::endVoice(Voice& v, bool cut) {
    if (AudioBackend* b = backend(); b && v.id >= 0) {
        if (cut) b->stop(v.id);
        else b->release(v.id);
    }
    v = Voice{};
}

void AudioSource::setPaused(Voice& v, bool paused) {
    if (!v.clip || v.paused == paused) return;
    v.paused = paused;
    if (AudioBackend* b = backend(); b && v.id >= 0) b->setPaused(v.id, paused);
}

void AudioSource::play() {
    if (main_.clip && main_.paused && main_.clip == clip.ptr) {
        unPause();
        return;
    }
    if (main_.clip) endVoice(main_, true);
    // One-shots held by an earlier pause() go on, since starting the clip afresh ends the pause.
    for (Voice& s : shots_) setPaused(s, false);
    if (!clip) return;
    main_.clip = clip.ptr;
    main_.gain = std::clamp(clipVolume, 0.0f, 1.0f);
    sentClipVolume_ = clipVolume;
    main_.time = 0;
    startVoice(main_, loop);
}

void AudioSource::pause() {
    setPaused(main_, true);
    for (Voice& s : shots_) setPaused(s, true);
}

void AudioSource::unPause() {
    setPaused(main_, false);
    for (Voice& s : shots_) setPaused(s, false);
}

void AudioSource::stop() {
    if (main_.clip) endVoice(main_, true);
    for (Voice& s : shots_) endVoice(s, true);
    shots_.clear();
}

void AudioSource::playOneShot(const Asset<AudioClip>& shot, float volumeScale) { playOneShot(shot.ptr, volumeScale); }

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& shot, float volumeScale) {
    if (!shot || shot->frames() == 0 || !isActiveAndEnabled()) return;
    Voice v;
    v.clip = shot;
    v.gain = std::clamp(volumeScale, 0.0f, AudioBackend::maxGain);
    startVoice(v, false);
    shots_.push_back(std::move(v));
}

float AudioSource::time() const { return main_.clip ? static_cast<float>(main_.time) : 0.0f; }

void AudioSource::advance(float dt) {
    AudioBackend* b = backend();
    if (main_.clip && clipVolume != sentClipVolume_) {
        sentClipVolume_ = clipVolume;
        main_.gain = std::clamp(clipVolume, 0.0f, 1.0f);
        if (b && main_.id >= 0) b->setGain(main_.id, main_.gain * mainGain());
    }
    if (b && volume != sentVolume_) {
        sentVolume_ = volume;
        if (main_.id >= 0) b->setGain(main_.id, main_.gain * mainGain());
        for (Voice& s : shots_)
            if (s.id >= 0) b->setGain(s.id, s.gain * mainGain());
    }
    if (main_.clip && !main_.paused) {
        main_.time += dt;
        double length = main_.clip->length();
        if (main_.time >= length) {
            // Keeping the remainder stops a long frame from shifting the loop: 10.02 s into a 10 s
            // clip becomes 0.02 s. main_.looping is tested as well because the back end does not
            // repeat a voice that was started without looping, even if loop is switched on while
            // it plays.
            if (loop && main_.looping && length > 0) main_.time = std::fmod(main_.time, length);
            else endVoice(main_, main_.looping);  // a loop switched off ends with its round
        }
    }
    for (Voice& s : shots_)
        if (!s.paused) s.time += dt;
    // Finished shots are grouped at the back so that each can be released before the erase; the
    // order of the list is not kept.
    auto ended = std::partition(shots_.begin(), shots_.end(), [](const Voice& s) { return s.time < s.clip->length(); });
    for (auto it = ended; it != shots_.end(); ++it) endVoice(*it, false);
    shots_.erase(ended, shots_.end());
}
