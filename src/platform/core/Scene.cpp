/*
 * Owns the objects of a scene, switches between scenes and keeps templates by resource path. A
 * scene switch parses its file first, at once or on a worker thread, and both ways end in
 * activate(), which replaces the active scene, builds the objects and wakes the roots. loadScene
 * and loadSceneAsync change nothing until endOfFrame() picks them up. Resources builds into the
 * engine's template store and caches a handle to the first root.
 */
#include "platform/core/Scene.h"

#include "platform/core/AssetFile.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/reflect/SceneIO.h"
#include "platform/tiled/TiledMap.h"


#include <algorithm>
#include <filesystem>
#include <cassert>
#include <fstream>
#include <thread>
#include <unordered_map>

Scene::~Scene() { destroyAll(); }

// The object remembers its slot in objects_, which lets release() find it without a search.
void Scene::adopt(std::unique_ptr<GameObject> object) {
    object->scene_ = this;
    object->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(object));
}

// Hands ownership back to the caller. The last object fills the gap, so the order of objects_ is
// not kept: releasing slot 1 of 5 moves the object from slot 4 into slot 1 and updates its index.
std::unique_ptr<GameObject> Scene::release(GameObject* object) {
    assert(object->scene_ == this && object->sceneIndex_ < objects_.size());
    size_t i = object->sceneIndex_;
    std::unique_ptr<GameObject> owned = std::move(objects_[i]);
    // When the object is itself the last, its slot is already empty and there is nothing to move
    // or renumber.
    if (i + 1 != objects_.size()) {
        objects_[i] = std::move(objects_.back());
        objects_[i]->sceneIndex_ = i;
    }
    objects_.pop_back();
    removeRoot(object);
    object->scene_ = nullptr;
    return owned;
}

// A negative index, or one at or past the end, appends.
void Scene::addRoot(GameObject* object, int index) {
    if (index < 0 || index >= static_cast<int>(roots_.size())) roots_.push_back(object);
    else roots_.insert(roots_.begin() + index, object);
}

// Does nothing when the object is not a root; release() relies on this, as it also calls it for
// children.
void Scene::removeRoot(GameObject* object) {
    auto it = std::find(roots_.begin(), roots_.end(), object);
    if (it != roots_.end()) roots_.erase(it);
}

void Scene::destroyAll() {
    // No callbacks here: the engine runs them (destroyNow) before a scene goes away.
    roots_.clear();
    // Each object leaves the list before it is destroyed, so objects_ never holds one whose
    // destructor is running. Its components are marked not live first.
    while (!objects_.empty()) {
        std::unique_ptr<GameObject> o = std::move(objects_.back());
        objects_.pop_back();
        for (auto& c : o->components_) c->live_ = false;
        o.reset();
    }
}

// ---- SceneManager ------------------------------------------------------------------------

namespace {
// Worker threads by the operation they fill. The workers never touch this map, so it needs no
// lock.
std::unordered_map<const AsyncOperation*, std::thread>& loaderThreads() {
    static std::unordered_map<const AsyncOperation*, std::thread> threads;
    return threads;
}
}  // namespace

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

// A worker writes through a raw pointer into its operation, so it must be joined while async_
// still holds that operation.
SceneManager::~SceneManager() {
    for (auto& op : async_) {
        auto it = loaderThreads().find(op.get());
        if (it != loaderThreads().end()) {
            if (it->second.joinable()) it->second.join();
            loaderThreads().erase(it);
        }
    }
}

int SceneManager::activeBuildIndex() const { return engine_.activeScene().buildIndex(); }

void SceneManager::loadScene(int index) { pendingLoad_ = index; }

// The file is parsed before anything is replaced, so a bad index or an unreadable file leaves the
// active scene as it was.
bool SceneManager::loadSceneNow(int index) {
    if (index < 0 || index >= sceneCount()) {
        Log::error(cat("scenes: no scene with build index ", index, " (", sceneCount(), " in the build list)"));
        return false;
    }
    std::string error;
    auto parsed = SceneIO::parseFile(engine_.assetDir() + "/" + buildList_[static_cast<size_t>(index)], error);
    if (!parsed) {
        Log::error(cat("scenes: cannot load scene ", index, ": ", error));
        return false;
    }
    return activate(index, parsed);
}

// A bad index returns an operation that is already done and is never queued, so a caller waiting
// on isDone() does not hang.
std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int index) {
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex_ = index;
    if (index < 0 || index >= sceneCount()) {
        Log::error(cat("scenes: no scene with build index ", index));
        op->failed_ = true;
        op->done_ = true;
        return op;
    }
    std::string path = engine_.assetDir() + "/" + buildList_[static_cast<size_t>(index)];
    AsyncOperation* raw = op.get();
    loaderThreads()[raw] = std::thread([raw, path] {
        raw->progress_ = 0.1f;
        std::string error;
        auto parsed = SceneIO::parseFile(path, error);
        raw->error_ = error;
        raw->parsed_ = parsed;
        raw->progress_ = 0.9f;
        // Set last: this atomic store publishes parsed_ and error_, which are plain fields that
        // endOfFrame() reads only after seeing the flag.
        raw->parsedReady_ = true;
    });
    async_.push_back(op);
    return op;
}

// Finished background loads are applied first, then the loadScene() request, so when both fall in
// one frame the requested scene is the one left active.
void SceneManager::endOfFrame() {
    for (size_t i = 0; i < async_.size();) {
        auto op = async_[i];
        if (!op->parsedReady_ || !op->allowSceneActivation) {
            ++i;
            continue;
        }
        auto it = loaderThreads().find(op.get());
        if (it != loaderThreads().end()) {
            it->second.join();
            loaderThreads().erase(it);
        }
        // Removed before activation, because waking the new scene may start another load and
        // change async_. The index stays put, as the next operation slides into this place.
        async_.erase(async_.begin() + static_cast<long>(i));
        if (!op->parsed_) {
            Log::error(cat("scenes: cannot load scene ", op->buildIndex_, ": ", op->error_));
            op->failed_ = true;
        } else {
            activate(op->buildIndex_, op->parsed_);
            op->progress_ = 1.0f;
        }
        op->done_ = true;
    }
    if (pendingLoad_ >= 0) {
        int index = pendingLoad_;
        // Cleared before loading, so a loadScene() made while the new scene wakes is kept for the
        // next endOfFrame().
        pendingLoad_ = -1;
        loadSceneNow(index);
    }
}

bool SceneManager::activate(int index, const std::shared_ptr<void>& parsed) {
    auto* file = static_cast<const SceneIO::Parsed*>(parsed.get());
    std::string fileName = buildList_[static_cast<size_t>(index)];
    // Keeps what lies between the last slash and the first dot after it: "Levels/Level3.json"
    // gives "Level3". Without a slash, npos + 1 wraps to 0 and the whole name is used.
    std::string sceneName = fileName.substr(fileName.find_last_of('/') + 1);
    sceneName = sceneName.substr(0, sceneName.find('.'));
    // The new scene must be in place before build(), which fills whatever activeScene() returns.
    engine_.replaceActiveScene(std::make_unique<Scene>(sceneName, index));
    std::vector<GameObject*> roots = SceneIO::build(*file, engine_.activeScene());
    // Waking starts after build() has returned every root; a root that is in no scene by its turn
    // is skipped.
    for (GameObject* root : roots)
        if (root->scene()) engine_.awakeAndEnable(root);
    engine_.setLevelLoadTime();
    Log::info(cat("scenes: loaded scene ", index, " (", sceneName, ", ", engine_.activeScene().objectCount(), " objects)"));
    return true;
}

// ---- Resources ---------------------------------------------------------------------------

namespace {
// Handles, so that a template of an engine that has gone reads as none.
std::unordered_map<std::string, Ref<GameObject>>& resourceCache() {
    static std::unordered_map<std::string, Ref<GameObject>> cache;
    return cache;
}
}  // namespace

GameObject* Resources::load(const std::string& path) {
    auto& cache = resourceCache();
    if (auto it = cache.find(path); it != cache.end()) {
        if (GameObject* cached = it->second.get()) return cached;
        // The handle no longer leads to an object, so the entry is dropped and the template is
        // read again.
        cache.erase(it);
    }
    // Any ".." refuses the path, even inside a name such as "a..b". The cache is asked first, so a
    // preloaded template is found whatever its path.
    if (path.find("..") != std::string::npos) {
        Log::error(cat("resources: refusing path \"", path, "\" outside the resource folder"));
        return nullptr;
    }
    Engine& engine = Engine::current();
    // A level made in the map editor is read as it stands; everything else is a scene file.
    std::string map = engine.assetDir() + "/Resources/" + path + ".tmj";
    // (a folder in its place is reported as one, not skipped for the scene file)
    bool isMap = AssetFile::exists(map) || std::filesystem::is_directory(map);
    std::string file = isMap ? map : engine.assetDir() + "/Resources/" + path + ".json";
    std::string error;
    auto parsed = isMap ? TiledMap::parseFile(file, error) : SceneIO::parseFile(file, error);
    if (!parsed) {
        Log::error(cat("resources: cannot load \"", path, "\": ", error));
        return nullptr;
    }
    std::vector<GameObject*> roots =
        isMap ? TiledMap::build(*parsed, engine.templateStore()) : SceneIO::build(*parsed, engine.templateStore());
    if (roots.empty()) {
        Log::error(cat("resources: ", file, " holds no object"));
        return nullptr;
    }
    if (roots.size() > 1) Log::error(cat("resources: ", file, " holds ", roots.size(), " roots; the first is used"));
    // Cached only on success, so a failed load is tried again on the next call.
    cache[path] = roots.front();
    return roots.front();
}

// The cache entry is replaced at the very end; on failure the path keeps the template it had.
bool Resources::preload(const std::string& path, const std::string& file, std::string& error) {
    bool isMap = file.size() > 4 && file.compare(file.size() - 4, 4, ".tmj") == 0;
    auto parsed = isMap ? TiledMap::parseFile(file, error) : SceneIO::parseFile(file, error);
    if (!parsed) return false;
    Engine& engine = Engine::current();
    std::vector<GameObject*> roots =
        isMap ? TiledMap::build(*parsed, engine.templateStore()) : SceneIO::build(*parsed, engine.templateStore());
    if (roots.empty()) {
        error = cat(file, " holds no object");
        return false;
    }
    resourceCache()[path] = roots.front();
    return true;
}

bool Resources::exists(const std::string& path) {
    auto& cache = resourceCache();
    // An entry whose object has gone does not count, and the files decide instead.
    if (auto it = cache.find(path); it != cache.end() && it->second.get()) return true;
    if (path.find("..") != std::string::npos) return false;
    std::string base = Engine::current().assetDir() + "/Resources/" + path;
    return AssetFile::exists(base + ".tmj") || AssetFile::exists(base + ".json") ||
           std::filesystem::is_directory(base + ".tmj");
}

// Forgets the handles only. The built objects stay in the template store, and the next load()
// builds new ones.
void Resources::clearCache() { resourceCache().clear(); }
