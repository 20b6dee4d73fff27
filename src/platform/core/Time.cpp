/*
 * Forwards each time query, and the time scale setter, to the current Engine. No state is kept
 * here, so every call needs a current engine, and the values are those of whichever engine that
 * is.
 */
#include "platform/core/Time.h"

#include "platform/core/Engine.h"

float Time::deltaTime() { return Engine::current().deltaTime(); }
float Time::unscaledDeltaTime() { return Engine::current().unscaledDeltaTime(); }
float Time::timeScale() { return Engine::current().timeScale(); }
void Time::setTimeScale(float scale) { Engine::current().setTimeScale(scale); }
double Time::time() { return Engine::current().time(); }
double Time::realtimeSinceStartup() { return Engine::current().realtime(); }
double Time::timeSinceLevelLoad() { return Engine::current().timeSinceLevelLoad(); }
int64_t Time::frameCount() { return Engine::current().frameCount(); }
bool Time::inFixedStep() { return Engine::current().inFixedStep(); }
