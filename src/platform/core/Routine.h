#pragma once
// Timed routines: C++20 coroutines owned by the component that starts them.
//
//   Routine Blink() {
//       for (int i = 0; i < 3; ++i) { hide(); co_await WaitForSeconds(0.1f); show(); co_await nextFrame(); }
//   }
//   startRoutine(Blink());
//
// A routine runs at once up to its first wait. It ends when it returns, when its component is
// destroyed or disabled with its object deactivated, or on stopRoutine / stopAllRoutines.
// A routine may co_await another Routine: the child runs to completion first.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

class Component;
struct RoutineEntry;

enum class WaitKind : uint8_t { None, ScaledTime, RealTime, NextFrame, EndOfFrame, FixedStep };

class Routine {
public:
    struct promise_type {
        RoutineEntry* entry = nullptr;           // the scheduler entry this chain runs under
        std::coroutine_handle<> parent;          // resumed when this routine finishes
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return bool(handle_); }

    // Awaiting a child routine runs it in place of the parent until it finishes.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        handle_.promise().entry = parent.promise().entry;
        handle_.promise().parent = parent;
        setLeaf(handle_.promise().entry, handle_);
        return handle_;
    }
    void await_resume();

private:
    static void setLeaf(RoutineEntry* entry, std::coroutine_handle<> leaf);
    Handle handle_;
};

/// Identifies a started routine, for stopRoutine. Reads as finished once it is gone.
struct RoutineHandle {
    uint64_t serial = 0;
    bool operator==(const RoutineHandle&) const = default;
};

// Awaitables. Each records what the routine waits for in its scheduler entry.
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};

/// Waits `seconds` of scaled game time; frozen while the time scale is 0.
inline WaitAwaiter WaitForSeconds(double seconds) { return {WaitKind::ScaledTime, seconds}; }
/// Waits `seconds` of real (unscaled) time; runs on while the game is paused.
inline WaitAwaiter WaitForSecondsRealtime(double seconds) { return {WaitKind::RealTime, seconds}; }
/// Resumes in the next frame's routine phase.
inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0}; }
/// Resumes after this frame has been drawn.
inline WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0}; }
/// Resumes after the next fixed step's physics.
inline WaitAwaiter nextFixedStep() { return {WaitKind::FixedStep, 0}; }

/// The scheduler's record of one started routine (engine internal).
struct RoutineEntry {
    Component* owner = nullptr;
    uint64_t serial = 0;
    Routine::Handle top;               // the routine that was started
    std::coroutine_handle<> leaf;      // the innermost routine now waiting
    WaitKind wait = WaitKind::None;
    double deadline = 0;               // for timed waits, in the clock the wait uses
    int64_t frame = 0;                 // frame in which it last suspended
    int64_t fixedStep = 0;             // fixed step count when it last suspended
    bool running = false;
    bool finished = false;
};
