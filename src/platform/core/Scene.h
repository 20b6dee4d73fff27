#pragma once
// Scenes by build index, loaded at once or in the background, and templates by resource path.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class GameObject;
class Engine;

/// A set of root objects. Owns every object under its roots.
class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<GameObject*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }
    /// A template store's objects are never active in the hierarchy.
    bool holdsTemplates() const { return holdsTemplates_; }

    // Used by the engine.
    void adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> release(GameObject* object);
    void addRoot(GameObject* object, int index = -1);
    void removeRoot(GameObject* object);
    void setHoldsTemplates(bool on) { holdsTemplates_ = on; }
    void destroyAll();

private:
    std::string name_;
    int buildIndex_;
    bool holdsTemplates_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
};

/// Progress of a background scene load. The scene appears at the end of the first frame in
/// which it has finished loading and allowSceneActivation is true.
class AsyncOperation {
public:
    /// 0..0.9 while loading; 0.9 while held at the gate; 1 once active.
    float progress() const { return progress_.load(); }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    std::atomic<float> progress_{0};
    bool done_ = false;
    bool failed_ = false;
    int buildIndex_ = -1;
    std::shared_ptr<void> parsed_;  // the parsed scene file, filled on the loader thread
    std::string error_;
    std::atomic<bool> parsedReady_{false};
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    /// Scene files by build index, from the project settings (assets/project.json).
    void setBuildList(std::vector<std::string> files) { buildList_ = std::move(files); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    int sceneCount() const { return static_cast<int>(buildList_.size()); }

    /// Loads scene `index` at the end of this frame, replacing the active scene.
    void loadScene(int index);
    /// Loads scene `index` now (between frames: tests, the scenario runner, start-up).
    bool loadSceneNow(int index);
    /// Reads and parses scene `index` on a worker thread; see AsyncOperation.
    std::shared_ptr<AsyncOperation> loadSceneAsync(int index);
    int activeBuildIndex() const;

    /// Applies pending scene switches; the engine calls this at the end of each frame.
    void endOfFrame();

private:
    bool activate(int index, const std::shared_ptr<void>& parsed);
    Engine& engine_;
    std::vector<std::string> buildList_;
    int pendingLoad_ = -1;
    std::vector<std::shared_ptr<AsyncOperation>> async_;
};

/// Templates by resource path: Resources::load("Levels/Level3") reads
/// assets/Resources/Levels/Level3.tmj (a map of the level editor) or, when there is none,
/// Level3.json (the scene format) once and keeps the template for the engine's life.
class Resources {
public:
    static GameObject* load(const std::string& path);
    /// Reads `file` (a .tmj map or a scene-format file, anywhere) and keeps it as the template of
    /// `path`, in place of the shipped one; false and `error` set when it cannot be read.
    static bool preload(const std::string& path, const std::string& file, std::string& error);
    /// True when `path` has a template: loaded or preloaded already, or a file (or a folder in a
    /// file's place, which load() reports) in the resource folder.
    static bool exists(const std::string& path);
    static void clearCache();
};
