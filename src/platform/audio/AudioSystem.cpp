/*
 * Once a frame lets the back end update and then advances the enabled audio sources by unscaled
 * time. The module entry at the end picks a back end and hands the system to the engine. The
 * constructor publishes the system through current(), which is how sources find the back end, and
 * the destructor withdraws it.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"

namespace {
AudioSystem* currentSystem = nullptr;
}  // namespace

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : engine_(engine), backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {
    currentSystem = this;
}

AudioSystem::~AudioSystem() {
    // Sources outliving the system (the engine's templates) must not reach a closed device.
    for (Component* c : engine_.componentsOfType(typeid(AudioSource))) static_cast<AudioSource*>(c)->stop();
    // A newer system may already have taken the slot and must stay reachable.
    if (currentSystem == this) currentSystem = nullptr;
}

AudioSystem* AudioSystem::current() { return currentSystem; }

void AudioSystem::beginFrame() {
    backend_->update();
    batch_.clear();
    for (Component* c : engine_.componentsOfType(typeid(AudioSource))) batch_.push_back(static_cast<AudioSource*>(c));
    float dt = engine_.unscaledDeltaTime();
    for (AudioSource* s : batch_)
        if (s->isActiveAndEnabled()) s->advance(dt);
}

namespace {
[[maybe_unused]] const bool installed = registerModule("audio", Phase::Audio, [](Engine& engine, const AppConfig& config) {
    std::unique_ptr<AudioBackend> backend;
    if (!config.headless) backend = makeMixerBackend();
    // makeMixerBackend() gives null when the device cannot be opened, and the game then runs
    // silent.
    if (!backend) backend = std::make_unique<NullAudioBackend>();
    Log::info(cat("audio: ", backend->audible() ? "SDL2_mixer" : "silent", " back end"));
    engine.addSystem(std::make_unique<AudioSystem>(engine, std::move(backend)));
});
}  // namespace
