#pragma once
// The engine: scenes of objects, the frame loop, time, routines, destruction and cloning.
//
// One frame, in order:
//   main-thread queue -> systems' beginFrame (input)
//   -> fixed steps (fixedUpdate, systems' fixedStep: physics and its notices, fixed-step routines;
//      0.02 s of scaled time each; none while the time scale is 0)
//   -> start (once, before a component's first update) -> update -> routines
//   -> systems' afterUpdate (animation) -> lateUpdate -> systems' beforeRender -> systems' render
//   -> end-of-frame routines
//   -> deferred destroys and scene switches

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

class Scene;
class SceneManager;

/// A part of the engine the frame calls at fixed points: input, physics, animation, rendering.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void beginFrame() {}
    virtual void fixedStep(float /*dt*/) {}
    virtual void afterUpdate() {}
    /// After lateUpdate (the camera has moved), before any system draws.
    virtual void beforeRender() {}
    virtual void render() {}
    virtual void endFrame() {}
    /// Called before the objects of a scene are destroyed on a scene switch.
    virtual void sceneUnloading(Scene&) {}
};

struct RoutineEntry;

class Engine {
public:
    /// Makes this the current engine (there is one at a time).
    explicit Engine(std::string assetDir = "");
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();
    /// The engine is being destroyed (the app quits): objects are going in no particular order.
    bool tearingDown() const { return tearingDown_; }

    const std::string& assetDir() const { return assetDir_; }

    /// Adds a system; systems run in the order they were added. Returns it for convenience.
    template <class S>
    S* addSystem(std::unique_ptr<S> system) {
        S* raw = system.get();
        systems_.push_back(std::move(system));
        return raw;
    }
    template <class S>
    S* system() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<S*>(s.get())) return t;
        return nullptr;
    }

    /// Runs one frame of `unscaledDt` seconds.
    void runFrame(float unscaledDt);

    // Objects
    /// A new empty active object, a root of the active scene (or of `scene`).
    GameObject* createObject(const std::string& name, Scene* scene = nullptr);
    /// Destroys at the end of the frame, or after `delay` scaled seconds; children go too.
    void destroy(GameObject* object, float delay = 0);
    void destroy(Component* component, float delay = 0);
    /// Destroys at once, calling onDisable and onDestroy. For engine use and tests.
    void destroyImmediate(GameObject* object);
    /// Clones `original` and its subtree; references inside the subtree point into the copy.
    GameObject* instantiate(const GameObject* original, Transform* parent = nullptr);
    GameObject* instantiate(const GameObject* original, glm::vec3 position, glm::quat rotation,
                            Transform* parent = nullptr);
    /// Clones like instantiate into `scene` (under `parent`, kept local) without waking the copy;
    /// the caller runs awakeAndEnable on it. Data-file loading builds prefab copies this way.
    GameObject* cloneInto(const GameObject* original, Scene& scene, Transform* parent = nullptr);
    /// Keeps a root object (and its subtree) across scene loads.
    void dontDestroyOnLoad(GameObject* object);

    // Lookup over active objects of every loaded scene.
    GameObject* find(const std::string& name) const;
    GameObject* findWithTag(const std::string& tag) const;
    std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
    template <class T>
    T* findObjectOfType() const {
        for (Component* c : componentsOfType(typeid(T)))
            if (c->isActiveAndEnabled()) return static_cast<T*>(c);
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : componentsOfType(typeid(T)))
            if (c->isActiveAndEnabled()) out.push_back(static_cast<T*>(c));
        return out;
    }
    /// Every component of exactly this type in loaded scenes, active or not.
    const std::vector<Component*>& componentsOfType(std::type_index type) const;

    /// Loaded scenes: the active one, then the persistent one.
    std::vector<Scene*> loadedScenes() const;
    Scene& activeScene() { return *activeScene_; }
    Scene& persistentScene() { return *persistent_; }
    /// Holder of templates (resources, prefabs): never updated, never found.
    Scene& templateStore() { return *templates_; }
    SceneManager& scenes() { return *sceneManager_; }

    // Time
    float deltaTime() const { return inFixedStep_ ? fixedStep_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    double time() const { return time_; }
    double realtime() const { return realtime_; }
    double timeSinceLevelLoad() const { return time_ - levelLoadTime_; }
    int64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }
    int64_t fixedStepCount() const { return fixedStepCount_; }

    // Routines (Component::startRoutine calls these)
    RoutineHandle startRoutine(Component* owner, Routine routine);
    void stopRoutine(Component* owner, RoutineHandle handle);
    void stopAllRoutines(Component* owner);
    size_t routineCount() const;

    /// Asks the app to end after this frame.
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Used by GameObject / Component / Scene; not for game code.
    void componentAttached(Component* c);
    void refreshComponent(Component* c);
    void setLevelLoadTime() { levelLoadTime_ = time_; }
    void awakeAndEnable(GameObject* root);
    void destroyNow(GameObject* object, bool fromParent);
    void destroyComponentNow(Component* c);
    void processDestroys();
    void unregisterComponentForDelete(Component* c);
    void replaceActiveScene(std::unique_ptr<Scene> scene);

private:
    friend class SceneManager;
    GameObject* instantiateImpl(const GameObject* original, Transform* parent, const glm::vec3* position,
                                const glm::quat* rotation);
    void runFixedStep();
    void runStarts();
    void resumeRoutines(WaitKind phase);
    void compactLive();
    void makeLive(Component* c);
    void makeDead(Component* c);
    void finishRoutine(RoutineEntry* e);

    std::string assetDir_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unique_ptr<Scene> templates_;
    std::unique_ptr<Scene> persistent_;
    Scene* activeScene_ = nullptr;
    std::unique_ptr<Scene> ownedActive_;
    std::unique_ptr<SceneManager> sceneManager_;

    std::vector<Component*> live_;
    std::vector<ObjectId> pendingStart_;  // ids, so a component deleted before its start is simply skipped
    bool liveHoles_ = false;
    std::unordered_map<std::type_index, std::vector<Component*>> byType_;

    struct PendingDestroy {
        ObjectId target;
        bool isComponent;
        double due;  // scaled time
    };
    std::vector<PendingDestroy> delayedDestroys_;
    std::vector<ObjectId> destroyQueue_;

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<RoutineEntry>> newRoutines_;
    uint64_t nextRoutineSerial_ = 1;
    bool resumingRoutines_ = false;

    float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
    const float fixedStep_ = 0.02f;
    double fixedAccumulator_ = 0;
    double time_ = 0, realtime_ = 0, levelLoadTime_ = 0;
    int64_t frameCount_ = 0;
    int64_t fixedStepCount_ = 0;
    bool shuttingDown_ = false;
    bool tearingDown_ = false;
    bool inFixedStep_ = false;
    bool quitRequested_ = false;
};

// Short forms for game code.
inline void Destroy(GameObject* object, float delay = 0) { Engine::current().destroy(object, delay); }
inline void Destroy(Component* component, float delay = 0) { Engine::current().destroy(component, delay); }
inline GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr) {
    return Engine::current().instantiate(original, parent);
}
inline GameObject* Instantiate(const GameObject* original, glm::vec3 position, glm::quat rotation,
                               Transform* parent = nullptr) {
    return Engine::current().instantiate(original, position, rotation, parent);
}
template <class T>
T* FindObjectOfType() {
    return Engine::current().findObjectOfType<T>();
}
