/*
 * Enabling the object starts a routine that writes the label, waits and switches the object off.
 * Enabling it again therefore repeats the whole cycle, with the level index read afresh.
 */
#include "level/ObjectiveDisplay.h"

#include "level/LevelManeger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Text.h"

REFLECT_COMPONENT(ObjectiveDisplay) {
    t.field("DisplayTime", &ObjectiveDisplay::DisplayTime);
    t.field("LevelObjective", &ObjectiveDisplay::LevelObjective);
}

void ObjectiveDisplay::onEnable() {
    startRoutine(show());
}

Routine ObjectiveDisplay::show() {
    int level = LevelManeger::CurrentLevel;
    if (Text* label = gameObject()->getComponentInChildren<Text>(true)) {
        if (level >= 0 && level < int(LevelObjective.size())) {
            label->text = LevelObjective[size_t(level)];
        } else {
            Log::error(cat(gameObject()->name,
                           ": ObjectiveDisplay.LevelObjective has no entry for level index ", level, " (",
                           LevelObjective.size(), " entries); the label is left empty"));
            label->text.clear();
        }
    }
    // The wait and the hiding follow even when there is no label or no entry, so the panel does
    // not stay up.
    co_await WaitForSeconds(DisplayTime);
    gameObject()->setActive(false);
}
