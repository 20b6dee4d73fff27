#include "level/GuideScript.h"

#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(GuideScript) {
    t.handler("Nexttext", &GuideScript::Nexttext);
}

// The guide has no lines yet, so there is no next one.
void GuideScript::Nexttext() {}
