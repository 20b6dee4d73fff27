#include "services/AdcolonyManager.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(AdcolonyManager) {
    t.staticField("instance", &AdcolonyManager::instance);
}

void AdcolonyManager::awake() {
    if (AdcolonyManager* existing = instance.get(); existing && existing != this) {
        // The copy's object goes; the instance lives on with its own object.
        gameObject()->setActive(false);
        Destroy(gameObject());
        return;
    }
    instance = this;
}
