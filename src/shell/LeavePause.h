#pragma once
// What the game does when the player leaves it: the window loses focus or is minimised, the phone
// sends the app to the background, or the gamepad is pulled out. A playing level pauses (as the
// pause button does), the music stops and the store is flushed; coming back leaves the level
// paused until the player resumes, and brings back the music of a menu. On "SdkManeger".

#include "platform/core/Component.h"

class LeavePause : public Component {
public:
    void update() override;

private:
    bool musicHeld_ = false;  // the music was playing when the focus went
};
