/*
 * Turns the pickup count and the current level's need into the label's text. The pair last written
 * is remembered, so frames without a change leave the label alone.
 */
#include "level/ObjectiveCounter.h"

#include "hero/Initialization.h"
#include "level/LevelManeger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Text.h"

#include <algorithm>

REFLECT_COMPONENT(ObjectiveCounter) {
    t.field("Label", &ObjectiveCounter::Label);
}

void ObjectiveCounter::update() {
    Text* label = Label.get();
    if (!label) label = getComponent<Text>();
    if (!label) return;
    int need = 0;
    if (LevelManeger* level = LevelManeger::instance.get()) {
        const int index = LevelManeger::CurrentLevel;
        // With no level controller or an index outside the list, need stays 0 and the label is
        // emptied.
        if (index >= 0 && index < int(level->ObjectiveNumber.size())) need = level->ObjectiveNumber[size_t(index)];
    }
    // Items beyond the need change nothing more, so the count stops at it.
    const int have = std::clamp(Initialization::ObjectiveCompleted, 0, std::max(need, 0));
    // Neither stored number starts as a possible count (-1), so the first update that has a label
    // writes it.
    if (have == shownHave_ && need == shownNeed_) return;
    shownHave_ = have;
    shownNeed_ = need;
    label->text = need > 0 ? cat(have, "/", need) : std::string();
}
