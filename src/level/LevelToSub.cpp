#include "level/LevelToSub.h"

#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(LevelToSub) {
    t.staticField("OnSubLevel", &LevelToSub::OnSubLevel);
}
