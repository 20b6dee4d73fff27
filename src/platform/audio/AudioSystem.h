#pragma once
// Owns the audio back end and moves every audio source's clock on by the frame's real time
// (sound goes on while the game is paused, as players expect of music).

#include "platform/audio/AudioBackend.h"
#include "platform/core/Engine.h"

#include <memory>
#include <vector>

class AudioSource;

class AudioSystem : public EngineSystem {
public:
    AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    /// The current engine's audio system, or null when none is installed.
    static AudioSystem* current();
    AudioBackend& backend() { return *backend_; }

    void beginFrame() override;

private:
    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> batch_;
};
