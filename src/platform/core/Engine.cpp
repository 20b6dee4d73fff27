/*
 * Runs the game loop and keeps what it acts on: the scenes, the list of live components, the queue
 * of first starts and the queues of destroys. refreshComponent turns a component live or dead, and
 * runFrame then calls the live ones by index. Going dead only blanks a slot in live_, and destroy
 * only queues an id, so callbacks can switch off or destroy objects in the middle of a pass;
 * processDestroys and compactLive tidy up when the frame ends. Attached components also sit in
 * byType_ until they are deleted, which serves the lookups by type.
 */
#include "platform/core/Engine.h"

#include "platform/core/AssetRoot.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/MainThreadQueue.h"

#include <algorithm>
#include <cassert>

namespace {
Engine* currentEngine = nullptr;
constexpr int maxFixedStepsPerFrame = 8;  // beyond this a slow frame drops time instead of spiralling
}  // namespace

Engine::Engine(std::string assetDir) : assetDir_(assetDir.empty() ? AssetRoot::get() : std::move(assetDir)) {
    assert(!currentEngine && "one engine at a time");
    currentEngine = this;
    templates_ = std::make_unique<Scene>("Templates", -1);
    templates_->setHoldsTemplates(true);
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    ownedActive_ = std::make_unique<Scene>("Untitled", -1);
    activeScene_ = ownedActive_.get();
    sceneManager_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
    // Like quitting the app: live components hear onDisable and onDestroy, then everything goes.
    tearingDown_ = true;
    // Systems and routines still exist while these callbacks run. The roots are copied because
    // destroying objects can change the scene's own list.
    for (Scene* s : {activeScene_, persistent_.get()}) {
        std::vector<GameObject*> roots = s->roots();
        for (GameObject* r : roots) destroyNow(r, false);
    }
    sceneManager_.reset();
    for (auto& e : routines_)
        if (e && e->top) e->top.destroy();
    routines_.clear();
    // From here on, deleted components skip their removal from byType_, since the whole map is
    // about to go.
    shuttingDown_ = true;
    systems_.clear();
    ownedActive_.reset();
    persistent_.reset();
    templates_.reset();
    currentEngine = nullptr;
}

Engine& Engine::current() {
    assert(currentEngine && "no engine");
    return *currentEngine;
}

bool Engine::exists() { return currentEngine != nullptr; }

// ---- frame -------------------------------------------------------------------------------

void Engine::runFrame(float unscaledDt) {
    ++frameCount_;
    unscaledDeltaTime_ = unscaledDt;
    deltaTime_ = unscaledDt * timeScale_;
    realtime_ += unscaledDt;
    time_ += deltaTime_;

    MainThreadQueue::drain();
    for (auto& s : systems_) s->beginFrame();

    if (timeScale_ > 0) {
        fixedAccumulator_ += deltaTime_;
        int steps = 0;
        // The small tolerance lets a sum that rounding left just short of a step still count. A
        // 0.05 s frame at scale 1 runs two steps and carries about 0.01 s over.
        while (fixedAccumulator_ >= fixedStep_ - 1e-7) {
            // A 0.5 s frame is worth 25 steps; it runs 8 and the rest is thrown away.
            if (steps == maxFixedStepsPerFrame) {
                fixedAccumulator_ = 0;
                break;
            }
            runFixedStep();
            fixedAccumulator_ -= fixedStep_;
            ++steps;
        }
    }

    runStarts();
    // The count is taken once, so components that go live during the pass wait for the next one.
    // Indexing survives live_ growing, and blanked slots are skipped.
    size_t count = live_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = live_[i];
        if (c && c->started_) c->update();
    }
    resumeRoutines(WaitKind::NextFrame);
    for (auto& s : systems_) s->afterUpdate();
    count = live_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = live_[i];
        if (c && c->started_) c->lateUpdate();
    }
    for (auto& s : systems_) s->beforeRender();
    for (auto& s : systems_) s->render();
    resumeRoutines(WaitKind::EndOfFrame);
    for (auto& s : systems_) s->endFrame();
    processDestroys();
    sceneManager_->endOfFrame();
    compactLive();
}

void Engine::runFixedStep() {
    // Makes deltaTime() return the fixed step for everything called below.
    inFixedStep_ = true;
    ++fixedStepCount_;
    size_t count = live_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = live_[i];
        if (c && c->started_) c->fixedUpdate();
    }
    for (auto& s : systems_) s->fixedStep(fixedStep_);
    resumeRoutines(WaitKind::FixedStep);
    inFixedStep_ = false;
}

void Engine::runStarts() {
    // Starts may enable more components; those start in this same pass.
    while (!pendingStart_.empty()) {
        std::vector<ObjectId> batch;
        batch.swap(pendingStart_);
        for (ObjectId id : batch) {
            auto* c = static_cast<Component*>(ObjectTable::find(id));
            // A component switched off and on before its start is queued twice; started_ lets only
            // the first entry through. Setting it before the call also keeps start() from queueing
            // itself again by toggling.
            if (c && c->live_ && !c->started_) {
                c->started_ = true;
                c->start();
            }
        }
    }
}

void Engine::compactLive() {
    if (!liveHoles_) return;
    size_t out = 0;
    // Closes gaps in place and in order: A, null, B becomes A, B, and B's liveIndex_ drops from 2
    // to 1. Running this inside a pass over live_ would make the pass miss components.
    for (size_t i = 0; i < live_.size(); ++i) {
        if (!live_[i]) continue;
        live_[i]->liveIndex_ = static_cast<int>(out);
        live_[out++] = live_[i];
    }
    live_.resize(out);
    liveHoles_ = false;
}

// ---- components --------------------------------------------------------------------------

void Engine::componentAttached(Component* c) {
    c->registeredAs_ = &typeid(*c);
    auto& list = byType_[*c->registeredAs_];
    c->typeIndex_ = list.size();
    list.push_back(c);
}

void Engine::unregisterComponentForDelete(Component* c) {
    if (shuttingDown_ || !c->registeredAs_) return;
    auto it = byType_.find(*c->registeredAs_);
    if (it == byType_.end()) return;
    auto& list = it->second;
    assert(c->typeIndex_ < list.size() && list[c->typeIndex_] == c);
    // The last entry fills the gap, so removal takes constant time but the list loses attachment
    // order. Removing A from A, B, C leaves C, B, with C's typeIndex_ now 0.
    list[c->typeIndex_] = list.back();
    list[c->typeIndex_]->typeIndex_ = c->typeIndex_;
    list.pop_back();
}

// The reference is to the list itself, which changes as components of that type are attached or
// deleted; copy it before a loop that may do either.
const std::vector<Component*>& Engine::componentsOfType(std::type_index type) const {
    static const std::vector<Component*> none;
    auto it = byType_.find(type);
    return it == byType_.end() ? none : it->second;
}

void Engine::makeLive(Component* c) {
    c->live_ = true;
    c->liveIndex_ = static_cast<int>(live_.size());
    live_.push_back(c);
    if (!c->started_) pendingStart_.push_back(c->id());
}

void Engine::makeDead(Component* c) {
    c->live_ = false;
    if (c->liveIndex_ >= 0) {
        live_[static_cast<size_t>(c->liveIndex_)] = nullptr;
        liveHoles_ = true;
    }
    c->liveIndex_ = -1;
}

void Engine::refreshComponent(Component* c) {
    GameObject* go = c->gameObject_;
    // awake runs once, at the first activation of the object, even for a component that is
    // switched off.
    if (go->activeInHierarchy_ && !c->awoken_ && !c->destroying_) {
        c->awoken_ = true;
        c->awake();
    }
    // Worked out after awake, which may have toggled the component or its object.
    bool shouldLive = c->enabled_ && go->activeInHierarchy_ && !c->destroying_;
    if (shouldLive && !c->live_) {
        // The state changes before the callback, so an onEnable that calls setEnabled(false) finds
        // a live component and gets its onDisable.
        makeLive(c);
        c->onEnable();
    } else if (!shouldLive && c->live_) {
        makeDead(c);
        c->onDisable();
        // Deactivating the object ends the component's routines; switching the component off does not.
        if (!go->activeInHierarchy_ || c->destroying_) stopAllRoutines(c);
    }
}

void Engine::awakeAndEnable(GameObject* root) {
    Transform* p = root->transform().parent();
    root->refreshActive(p ? p->gameObject()->activeInHierarchy() : true);
}

// ---- objects -----------------------------------------------------------------------------

GameObject* Engine::createObject(const std::string& name, Scene* scene) {
    Scene* target = scene ? scene : activeScene_;
    auto owned = std::make_unique<GameObject>(name);
    GameObject* raw = owned.get();
    target->adopt(std::move(owned));
    target->addRoot(raw);
    awakeAndEnable(raw);
    return raw;
}

void Engine::destroy(GameObject* object, float delay) {
    if (!object) return;
    // Ids are queued, not pointers, so a target deleted by then is passed over. The due time
    // follows scaled time, which stands still at scale 0.
    if (delay > 0) delayedDestroys_.push_back({object->id(), false, time_ + delay});
    else destroyQueue_.push_back(object->id());
}

void Engine::destroy(Component* component, float delay) {
    if (!component) return;
    assert(dynamic_cast<Transform*>(component) == nullptr && "a transform goes only with its object");
    if (delay > 0) delayedDestroys_.push_back({component->id(), true, time_ + delay});
    else destroyQueue_.push_back(component->id());
}

void Engine::destroyImmediate(GameObject* object) {
    if (object) destroyNow(object, false);
}

void Engine::processDestroys() {
    if (!delayedDestroys_.empty()) {
        // Keeps entries not yet due in front and moves the due ones, in their order, to the tail,
        // which is then queued and cut off.
        auto due = std::stable_partition(delayedDestroys_.begin(), delayedDestroys_.end(),
                                         [&](const PendingDestroy& d) { return d.due > time_ + 1e-9; });
        for (auto it = due; it != delayedDestroys_.end(); ++it) destroyQueue_.push_back(it->target);
        delayedDestroys_.erase(due, delayedDestroys_.end());
    }
    // onDestroy may destroy more; those go in this same pass.
    while (!destroyQueue_.empty()) {
        std::vector<ObjectId> batch;
        batch.swap(destroyQueue_);
        for (ObjectId id : batch) {
            Object* o = ObjectTable::find(id);
            if (!o) continue;
            if (auto* g = dynamic_cast<GameObject*>(o)) destroyNow(g, false);
            else if (auto* c = dynamic_cast<Component*>(o)) destroyComponentNow(c);
        }
    }
}

void Engine::destroyComponentNow(Component* c) {
    // Guards against a second request, including one from this component's own callbacks.
    if (c->destroying_) return;
    c->destroying_ = true;
    if (c->live_) {
        makeDead(c);
        c->onDisable();
    }
    stopAllRoutines(c);
    if (c->awoken_) c->onDestroy();
    GameObject* go = c->gameObject_;
    auto& list = go->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    // Deletes the component, whose destructor takes it off the type list; c must not be used after
    // this.
    if (it != list.end()) list.erase(it);
}

void Engine::destroyNow(GameObject* object, bool fromParent) {
    if (object->destroyPending_ && !fromParent) return;
    std::vector<GameObject*> subtree;
    auto collect = [&](auto& self, GameObject* g) -> void {
        subtree.push_back(g);
        for (Transform* t : g->transform().children_) self(self, t->gameObject());
    };
    collect(collect, object);

    // The whole subtree is marked before any callback, so a callback that tries to destroy an
    // object in it at once is turned away by the check at the top.
    for (GameObject* g : subtree) g->destroyPending_ = true;
    for (GameObject* g : subtree) {
        for (auto& c : g->components_) {
            c->destroying_ = true;
            if (c->live_) {
                makeDead(c.get());
                c->onDisable();
            }
        }
        g->activeInHierarchy_ = false;
    }
    for (GameObject* g : subtree)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            stopAllRoutines(c);
            if (c->awoken_) c->onDestroy();
        }

    Transform& t = object->transform();
    // Only the top object is unlinked, since its parent outlives it and would keep a dangling
    // child.
    if (t.parent_) {
        auto& s = t.parent_->children_;
        s.erase(std::find(s.begin(), s.end(), &t));
        t.parent_ = nullptr;
    }
    // Children first, so no object outlives its parent even for a moment.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        if (Scene* s = g->scene()) s->release(g).reset();
        else delete g;
    }
}

void Engine::dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Any object will do: the whole tree it belongs to moves.
    GameObject* root = object->transform().root()->gameObject();
    Scene* from = root->scene();
    if (!from || from == persistent_.get() || from->holdsTemplates()) return;
    std::vector<GameObject*> subtree;
    auto collect = [&](auto& self, GameObject* g) -> void {
        subtree.push_back(g);
        for (Transform* t : g->transform().children_) self(self, t->gameObject());
    };
    collect(collect, root);
    // A scene owns each object separately, so children must be handed over too, or they would stay
    // with the old scene.
    for (GameObject* g : subtree) persistent_->adopt(from->release(g));
    persistent_->addRoot(root);
}

void Engine::replaceActiveScene(std::unique_ptr<Scene> scene) {
    for (auto& s : systems_) s->sceneUnloading(*activeScene_);
    std::vector<GameObject*> roots = activeScene_->roots();
    for (GameObject* r : roots) destroyNow(r, false);
    // Pending destroys of the old scene are moot; delayed ones of persistent objects stay.
    ownedActive_ = std::move(scene);
    // The raw pointer dangles from the assignment above until this line. The new scene must not be
    // null, as activeScene() dereferences it.
    activeScene_ = ownedActive_.get();
    compactLive();
}

// ---- lookup ------------------------------------------------------------------------------

std::vector<Scene*> Engine::loadedScenes() const { return {activeScene_, persistent_.get()}; }

namespace {
template <class Match>
GameObject* findFirst(const std::vector<Scene*>& scenes, Match match) {
    for (Scene* s : scenes) {
        for (GameObject* root : s->roots()) {
            std::vector<GameObject*> stack{root};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                // Skips the object and, as its children are not pushed, everything under it.
                if (!g->activeInHierarchy()) continue;
                if (match(g)) return g;
                Transform& t = g->transform();
                // Pushed last to first, so that child 0 is popped next and the search runs in
                // hierarchy order.
                for (int i = t.childCount() - 1; i >= 0; --i) stack.push_back(t.getChild(i)->gameObject());
            }
        }
    }
    return nullptr;
}
}  // namespace

GameObject* Engine::find(const std::string& name) const {
    return findFirst(loadedScenes(), [&](GameObject* g) { return g->name == name; });
}

GameObject* Engine::findWithTag(const std::string& tag) const {
    return findFirst(loadedScenes(), [&](GameObject* g) { return g->tag == tag; });
}

std::vector<GameObject*> Engine::findAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    findFirst(loadedScenes(), [&](GameObject* g) {
        if (g->tag == tag) out.push_back(g);
        // Never matching makes the walk cover every active object.
        return false;
    });
    return out;
}
