#pragma once
// Identity of everything that can be destroyed: game objects and components. An id is a slot
// and a generation; a slot is reused only with a new generation, so a stale id finds nothing.

#include <cstdint>
#include <string>
#include <vector>

struct ObjectId {
    uint32_t slot = 0;       // 0 is never used: a default id is none
    uint32_t generation = 0;

    bool isNone() const { return slot == 0; }
    bool operator==(const ObjectId&) const = default;
};

class Object;

/// Slot table behind every handle. One per process; slots outlive engines, so a handle made in
/// one test never finds an object of the next.
class ObjectTable {
public:
    static ObjectId add(Object* object);
    static void remove(ObjectId id);
    static Object* find(ObjectId id) {
        if (id.slot == 0 || id.slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.slot];
        return s.generation == id.generation ? s.object : nullptr;
    }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 0;
    };
    static inline std::vector<Slot> slots_;  // slot 0 is reserved on first use
    static inline std::vector<uint32_t> free_;
};

/// Base of game objects and components: an id that handles hold.
class Object {
public:
    Object() : id_(ObjectTable::add(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { ObjectTable::remove(id_); }

    ObjectId id() const { return id_; }

private:
    ObjectId id_;
};

/// A handle to a game object or component that reads as none once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? target->id() : ObjectId{}) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : id_(other.get() ? other.id() : ObjectId{}) {}

    static Ref fromId(ObjectId id) {
        Ref r;
        r.id_ = id;
        return r;
    }

    T* get() const { return static_cast<T*>(ObjectTable::find(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    /// Two handles are equal when they reach the same live target (two dead handles are equal).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(ObjectTable::find(id_)) == static_cast<const void*>(ObjectTable::find(other.id()));
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    ObjectId id_;
};
