/*
 * Runs coroutines as routines owned by components. Starting one runs it at once to its first wait,
 * where WaitAwaiter notes in its entry what it waits for; resumeRoutines later checks those notes
 * in each phase and resumes the ones that are ready. An entry keeps both the outermost coroutine,
 * top, and the innermost suspended one, leaf, which is where execution continues. Entries are
 * freed through finishRoutine or by the sweep that ends resumeRoutines.
 */
#include "platform/core/Routine.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <algorithm>

// A nested routine that ends passes control straight to its parent, which becomes the leaf again.
// Without a parent, the no-op handle returns control to whoever called resume.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        if (p.entry) p.entry->leaf = p.parent;
        return p.parent;
    }
    return std::noop_coroutine();
}

void Routine::setLeaf(RoutineEntry* entry, std::coroutine_handle<> leaf) {
    if (entry) entry->leaf = leaf;
}

// An exception that ended the nested routine is thrown again inside the one awaiting it, which may
// catch it.
void Routine::await_resume() {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
    RoutineEntry* e = h.promise().entry;
    if (!e) return;
    Engine& engine = Engine::current();
    e->leaf = h;
    e->wait = kind;
    // The starting frame and step are noted so that a wait, even of zero seconds, can't end in the
    // frame or step it began in.
    e->frame = engine.frameCount();
    e->fixedStep = engine.fixedStepCount();
    if (kind == WaitKind::ScaledTime) e->deadline = engine.time() + seconds;
    else if (kind == WaitKind::RealTime) e->deadline = engine.realtime() + seconds;
}

namespace {
void resumeEntry(RoutineEntry* e) {
    // While this is set, finishRoutine won't destroy the coroutine, whose code is still on the
    // call stack.
    e->running = true;
    e->wait = WaitKind::None;
    e->leaf.resume();
    e->running = false;
    if (e->top.done()) {
        // Only errors that no routine in the chain caught arrive here; they are logged and go no
        // further.
        if (auto error = e->top.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& ex) {
                Log::error(cat("routine of ", e->owner ? e->owner->name() : "?", " failed: ", ex.what()));
            } catch (...) {
                Log::error(cat("routine of ", e->owner ? e->owner->name() : "?", " failed"));
            }
        }
        e->finished = true;
    }
}
}  // namespace

RoutineHandle Engine::startRoutine(Component* owner, Routine routine) {
    if (!routine.valid()) return {};
    if (!owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Log::error(cat("routine not started: ", owner->name(), " is inactive"));
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    RoutineEntry* e = entry.get();
    e->owner = owner;
    e->serial = nextRoutineSerial_++;
    e->top = routine.release();
    // Must be set before the first resume, because WaitAwaiter finds the entry through the
    // promise.
    e->top.promise().entry = e;
    e->leaf = e->top;
    // Listed before it runs, so the routine can be stopped from within its own first stretch. The
    // entry is on the heap, so e stays valid if the list grows.
    routines_.push_back(std::move(entry));
    resumeEntry(e);
    if (e->finished) {
        finishRoutine(e);
        return {};
    }
    return {e->serial};
}

void Engine::finishRoutine(RoutineEntry* e) {
    e->finished = true;
    if (e->running) return;  // it stops itself: freed once it suspends
    if (e->top) {
        e->top.destroy();
        e->top = {};
    }
    // During resumeRoutines the entry stays in the list, since erasing it would shift the indices
    // of that loop; the sweep there removes it.
    if (!resumingRoutines_) {
        auto it = std::find_if(routines_.begin(), routines_.end(), [e](auto& p) { return p.get() == e; });
        if (it != routines_.end()) routines_.erase(it);
    }
}

void Engine::stopRoutine(Component* owner, RoutineHandle handle) {
    for (auto& e : routines_)
        if (e && e->owner == owner && e->serial == handle.serial && !e->finished) {
            finishRoutine(e.get());
            return;
        }
}

void Engine::stopAllRoutines(Component* owner) {
    // Gathered first, because finishRoutine may erase from routines_ and break a loop over it.
    std::vector<RoutineEntry*> mine;
    for (auto& e : routines_)
        if (e && e->owner == owner && !(e->finished && !e->top)) mine.push_back(e.get());
    for (RoutineEntry* e : mine) finishRoutine(e);
}

size_t Engine::routineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return e && !e->finished; }));
}

void Engine::resumeRoutines(WaitKind phase) {
    // Only the outermost call clears the flag and sweeps; a nested one would erase entries under
    // the outer loop.
    bool outer = !resumingRoutines_;
    resumingRoutines_ = true;
    // Routines started while this runs have already run to their first wait; they wait their turn.
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->finished) continue;
        bool ready = false;
        switch (e->wait) {
        case WaitKind::NextFrame: ready = phase == WaitKind::NextFrame && frameCount_ > e->frame; break;
        case WaitKind::ScaledTime:
            // The small tolerance absorbs rounding in summed frame times: a deadline of 1.0 is met
            // at 0.9999999999 rather than one frame later.
            ready = phase == WaitKind::NextFrame && frameCount_ > e->frame && time_ >= e->deadline - 1e-9;
            break;
        case WaitKind::RealTime:
            ready = phase == WaitKind::NextFrame && frameCount_ > e->frame && realtime_ >= e->deadline - 1e-9;
            break;
        case WaitKind::EndOfFrame: ready = phase == WaitKind::EndOfFrame; break;
        case WaitKind::FixedStep: ready = phase == WaitKind::FixedStep && fixedStepCount_ > e->fixedStep; break;
        case WaitKind::None: break;
        }
        if (!ready) continue;
        resumeEntry(e);
        if (e->finished) finishRoutine(e);
    }
    if (outer) {
        resumingRoutines_ = false;
        // Frees the routines that finished while the list had to keep its shape; one still running
        // is left for a later pass.
        for (auto& e : routines_)
            if (e->finished && e->top && !e->running) {
                e->top.destroy();
                e->top = {};
            }
        std::erase_if(routines_, [](auto& e) { return e->finished && !e->top; });
    }
}
