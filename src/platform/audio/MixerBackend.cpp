// The SDL2_mixer back end: one mixer channel per voice, each clip made into a chunk once in the
// device's format and kept while the back end lives.

#include "platform/audio/AudioBackend.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

constexpr int startChannels = 32;
constexpr int gainSteps = 4;  // boosts above unity are made in quarter steps

class MixerBackend final : public AudioBackend {
public:
    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::error(cat("audio: no audio subsystem: ", SDL_GetError()));
            return false;
        }
        if (Mix_OpenAudio(AudioClip::sampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
            Log::error(cat("audio: cannot open the sound device: ", Mix_GetError()));
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_QuerySpec(&frequency_, &format_, &channels_);
        Mix_AllocateChannels(startChannels);
        owner_.assign(startChannels, -1);
        open_ = true;
        Log::info(cat("audio: device ", frequency_, " Hz, ", channels_, " channels, driver ", SDL_GetCurrentAudioDriver()));
        return true;
    }

    ~MixerBackend() override {
        if (!open_) return;
        Mix_HaltChannel(-1);
        for (auto& [key, entry] : chunks_) Mix_FreeChunk(entry.chunk);
        chunks_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int start(const std::shared_ptr<AudioClip>& clip, float gain, bool loop) override {
        if (!clip || clip->frames() == 0) return -1;
        if (!clip->ready()) {
            // Music still rendering on the worker: the voice starts once it is done (update), so
            // a frame never waits the tens of milliseconds a piece takes.
            clip->hurry();
            int id = next_++;
            waiting_[id] = {clip, gain, loop, false};
            return id;
        }
        return startNow(next_++, clip, gain, loop);
    }

    void update() override {
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            // A voice paused while it waited starts only when resumed: started and then paused,
            // the mixer could play a moment of it in between.
            if (!it->second.clip->ready() || it->second.paused) {
                ++it;
                continue;
            }
            Waiting w = std::move(it->second);
            int id = it->first;
            it = waiting_.erase(it);
            startNow(id, w.clip, w.gain, w.loop);
        }
    }

    bool sounding(int voice) const override {
        int ch = channelOf(voice);
        return ch >= 0 && Mix_Playing(ch) && !Mix_Paused(ch);
    }

private:
    int startNow(int id, const std::shared_ptr<AudioClip>& clip, float gain, bool loop) {
        gain = std::clamp(gain, 0.0f, maxGain);
        int step = gain > 1 ? static_cast<int>(std::ceil(gain * gainSteps)) : gainSteps;
        Mix_Chunk* chunk = chunkFor(clip, step);
        if (!chunk) return -1;
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0) {  // every channel busy: make more rather than drop the sound
            int more = static_cast<int>(owner_.size()) * 2;
            Mix_AllocateChannels(more);
            owner_.resize(static_cast<size_t>(more), -1);
            channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        }
        if (channel < 0) {
            Log::error(cat("audio: cannot play ", clip->name, ": ", Mix_GetError()));
            return -1;
        }
        float boost = static_cast<float>(step) / gainSteps;
        voices_[id] = {channel, boost};
        owner_[static_cast<size_t>(channel)] = id;
        Mix_Volume(channel, volumeOf(gain, boost));
        return id;
    }

public:
    void stop(int voice) override {
        if (int ch = channelOf(voice); ch >= 0) Mix_HaltChannel(ch);
        voices_.erase(voice);
        waiting_.erase(voice);
    }
    void release(int voice) override {
        voices_.erase(voice);
        waiting_.erase(voice);
    }
    void setPaused(int voice, bool paused) override {
        if (auto w = waiting_.find(voice); w != waiting_.end()) {
            w->second.paused = paused;
            if (!paused) update();
            return;
        }
        if (int ch = channelOf(voice); ch >= 0) paused ? pause(ch) : Mix_Resume(ch);
    }
    void setGain(int voice, float gain) override {
        if (auto w = waiting_.find(voice); w != waiting_.end()) w->second.gain = gain;
        if (int ch = channelOf(voice); ch >= 0) Mix_Volume(ch, volumeOf(gain, voices_[voice].boost));
    }
    bool audible() const override { return open_; }

private:
    struct Waiting {
        std::shared_ptr<AudioClip> clip;
        float gain;
        bool loop, paused;
    };
    struct Voice {
        int channel;
        float boost;  // the gain baked into its chunk
    };
    struct Chunk {
        std::shared_ptr<AudioClip> clip;  // keeps the samples a direct chunk points into
        std::vector<Uint8> bytes;         // or the converted copy
        Mix_Chunk* chunk = nullptr;
    };

    // SDL_mixer keeps a pause as the tick it was made at and reads tick 0 as "not paused", so a
    // pause in the first millisecond after the audio subsystem started was lost: wait for the
    // clock to leave 0 first (at most a millisecond, once).
    static void pause(int channel) {
        while (SDL_GetTicks() == 0)
            SDL_Delay(1);
        Mix_Pause(channel);
    }

    static int volumeOf(float gain, float boost) {
        return static_cast<int>(std::lround(std::clamp(gain / boost, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }

    // The voice's channel while that channel still plays it (channels are reused once free).
    int channelOf(int voice) const {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return -1;
        return owner_[static_cast<size_t>(it->second.channel)] == voice ? it->second.channel : -1;
    }

    Mix_Chunk* chunkFor(const std::shared_ptr<AudioClip>& clip, int step) {
        auto key = std::make_pair(clip->id(), step);
        if (auto it = chunks_.find(key); it != chunks_.end()) return it->second.chunk;
        Chunk entry;
        entry.clip = clip;
        bool direct = step == gainSteps && clip->channels == 2 && frequency_ == AudioClip::sampleRate &&
                      format_ == AUDIO_S16SYS && channels_ == 2;
        if (direct) {
            // The mixer reads without writing; the clip owns the samples for the run.
            const std::vector<int16_t>& samples = clip->samples();
            entry.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(samples.data())),
                                            static_cast<Uint32>(samples.size() * sizeof(int16_t)));
        } else {
            // To 16-bit stereo at our rate with the boost (clipped), then to the device's format.
            float boost = static_cast<float>(step) / gainSteps;
            size_t frames = clip->frames();
            const std::vector<int16_t>& samples = clip->samples();
            std::vector<int16_t> stereo(frames * 2);
            for (size_t f = 0; f < frames; ++f)
                for (size_t c = 0; c < 2; ++c) {
                    int16_t s = samples[f * static_cast<size_t>(clip->channels) + (clip->channels == 2 ? c : 0)];
                    stereo[f * 2 + c] = static_cast<int16_t>(std::clamp(std::lround(s * boost), -32768L, 32767L));
                }
            SDL_AudioCVT cvt;
            if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 2, AudioClip::sampleRate, format_, static_cast<Uint8>(channels_),
                                  frequency_) < 0) {
                Log::error(cat("audio: cannot convert ", clip->name, " for the device: ", SDL_GetError()));
                return nullptr;
            }
            size_t bytes = stereo.size() * sizeof(int16_t);
            entry.bytes.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
            std::memcpy(entry.bytes.data(), stereo.data(), bytes);
            if (cvt.needed) {
                cvt.buf = entry.bytes.data();
                cvt.len = static_cast<int>(bytes);
                SDL_ConvertAudio(&cvt);
                bytes = static_cast<size_t>(cvt.len_cvt);
            }
            entry.chunk = Mix_QuickLoad_RAW(entry.bytes.data(), static_cast<Uint32>(bytes));
        }
        if (!entry.chunk) {
            Log::error(cat("audio: cannot make a chunk of ", clip->name, ": ", Mix_GetError()));
            return nullptr;
        }
        Mix_Chunk* chunk = entry.chunk;
        chunks_.emplace(key, std::move(entry));
        return chunk;
    }

    bool open_ = false;
    int frequency_ = 0, channels_ = 0;
    Uint16 format_ = 0;
    int next_ = 1;
    std::unordered_map<int, Voice> voices_;
    std::map<int, Waiting> waiting_;  // started before their clip was rendered
    std::vector<int> owner_;  // per channel: the voice last started on it
    std::map<std::pair<uint64_t, int>, Chunk> chunks_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeMixerBackend() {
    auto backend = std::make_unique<MixerBackend>();
    if (!backend->open()) return nullptr;
    return backend;
}
