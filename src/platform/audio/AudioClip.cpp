#include "platform/audio/AudioClip.h"

#include "platform/audio/Synth.h"
#include "platform/core/AssetFile.h"
#include "platform/core/AssetRoot.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <sstream>
#include <thread>

namespace {
std::atomic<uint64_t> nextClipId{1};

struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<AudioClip>> clips;  // by asset path, for the whole run
};
Cache& cache() {
    static Cache c;
    return c;
}

std::string assetDir() { return Engine::exists() ? Engine::current().assetDir() : AssetRoot::get(); }

// Asset paths stay inside the asset folder.
bool safePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "..") return false;
    return true;
}

bool fileExists(const std::string& file) { return AssetFile::exists(file); }

// A piece's render frees 20-35 MB of scratch floats into the malloc arenas of the threads that
// made it, where glibc keeps them for later use; resident memory would keep them for the run.
void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// One thread renders the clips wanted for playing, in the order they were wanted (the
// synthesiser spreads each piece over the cores itself). It starts with the first such clip; at
// exit it finishes the piece in hand and drops the rest.
class RenderQueue {
public:
    static RenderQueue& get() {
        static RenderQueue q;
        return q;
    }
    void push(std::weak_ptr<AudioClip> clip, std::function<void(AudioClip&)> settle) {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(clip), std::move(settle)});
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        wake_.notify_one();
    }
    ~RenderQueue() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            jobs_.clear();
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    struct Job {
        std::weak_ptr<AudioClip> clip;
        std::function<void(AudioClip&)> settle;
    };
    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
                if (stop_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            if (std::shared_ptr<AudioClip> clip = job.clip.lock()) job.settle(*clip);
            returnFreedMemory();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    std::thread thread_;
};
}  // namespace

AudioClip::AudioClip() : id_(nextClipId++) {}

const std::vector<int16_t>& AudioClip::samples() const {
    settle();
    return samples_;
}

void AudioClip::setSamples(std::vector<int16_t> samples) {
    settle();
    std::lock_guard lock(mutex_);
    samples_ = std::move(samples);
}

size_t AudioClip::frames() const {
    if (channels <= 0) return 0;
    std::lock_guard lock(mutex_);
    return state_ == State::Ready ? samples_.size() / static_cast<size_t>(channels) : pendingFrames_;
}

bool AudioClip::ready() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Ready;
}

void AudioClip::hurry() const {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Pending || queued_) return;
        queued_ = true;
    }
    // The queue keeps a weak hold: a clip dropped before its turn is not rendered.
    RenderQueue::get().push(std::const_pointer_cast<AudioClip>(shared_from_this()), [](AudioClip& c) { c.settle(); });
}

void AudioClip::renderLater(const std::shared_ptr<AudioClip>& clip, size_t frames, std::function<std::vector<int16_t>()> render) {
    {
        std::lock_guard lock(clip->mutex_);
        clip->state_ = State::Pending;
        clip->pendingFrames_ = frames;
        clip->render_ = std::move(render);
        clip->queued_ = false;
    }
}

void AudioClip::settle() const {
    std::unique_lock lock(mutex_);
    if (state_ == State::Ready) return;
    if (state_ == State::Rendering) {
        done_.wait(lock, [&] { return state_ == State::Ready; });
        return;
    }
    state_ = State::Rendering;
    std::function<std::vector<int16_t>()> render = std::move(render_);
    lock.unlock();
    std::vector<int16_t> out = render();
    // The length was promised at load; a render must keep it.
    out.resize(pendingFrames_ * static_cast<size_t>(std::max(channels, 1)));
    lock.lock();
    samples_ = std::move(out);
    state_ = State::Ready;
    done_.notify_all();
}

std::string AudioClip::findAsset(const std::string& name) {
    if (!safePath(name)) return "";
    if (name.find('/') != std::string::npos || name.ends_with(".json")) return fileExists(assetDir() + "/" + name) ? name : "";
    for (const std::string& candidate : {"audio/sfx/" + name + ".sfx.json", "audio/music/" + name + ".music.json"})
        if (fileExists(assetDir() + "/" + candidate)) return candidate;
    return "";
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path) {
    if (!safePath(path)) {
        Log::error(cat("audio: clip path \"", path, "\" leaves the asset folder"));
        return nullptr;
    }
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.clips.find(path); it != c.clips.end()) return it->second;
    }
    std::string file = assetDir() + "/" + path;
    std::string text, error;
    if (!AssetFile::read(file, text, error)) {
        Log::error(error);
        return nullptr;
    }
    // Read outside the lock: a sound must not hold up other loads. Music renders later.
    std::shared_ptr<AudioClip> clip = synth::loadText(text, path);
    if (!clip) return nullptr;
    std::lock_guard lock(c.mutex);
    return c.clips.emplace(path, clip).first->second;  // a clip another thread rendered first wins
}

namespace {
[[maybe_unused]] const bool clipLoader = [] {
    AssetLoaders::add<AudioClip>("audio clip", [](const std::string& p) { return AudioClip::load(p); });
    return true;
}();
}  // namespace
