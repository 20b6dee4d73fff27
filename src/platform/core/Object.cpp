/*
 * Hands out and takes back the slots behind object ids, reusing the most recently freed slot
 * first.
 */
#include "platform/core/Object.h"

#include <cassert>

ObjectId ObjectTable::add(Object* object) {
    if (slots_.empty()) slots_.resize(1);
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[slot].object = object;
    return {slot, slots_[slot].generation};
}

void ObjectTable::remove(ObjectId id) {
    assert(find(id) != nullptr && "object removed twice");
    Slot& s = slots_[id.slot];
    s.object = nullptr;
    // Outdates the ids already handed out: {3, 0} finds nothing once slot 3 is at generation 1.
    ++s.generation;
    free_.push_back(id.slot);
}
