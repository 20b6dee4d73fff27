#include "hero/PlayEvents.h"

namespace PlayEvents {

// Never destroyed: a listener still connected at exit disconnects from a live list.
Signal& enemyKilled() {
    static auto* s = new Signal;
    return *s;
}

Signal& coinTaken() {
    static auto* s = new Signal;
    return *s;
}

Signal& heroDefeated() {
    static auto* s = new Signal;
    return *s;
}

} // namespace PlayEvents
