#include "Probe.h"

REFLECT_COMPONENT(Probe) {
    t.field("label", &Probe::label);
    t.field("target", &Probe::target);
    t.field("peer", &Probe::peer);
    t.field("targets", &Probe::targets);
    t.field("counter", &Probe::counter);
}
