#pragma once
// Scene 0: loads the start menu in the background and lets it replace the splash once it is past
// half way and the splash has been up at least 5 s, asking for the entry cross promotion then.

#include "platform/core/Component.h"

#include <memory>

class AsyncOperation;

class Splash : public Component {
public:
    float WaitTime = 0;                 // s since the splash began, counted up to 6
    std::shared_ptr<AsyncOperation> ao; // the background load of scene 1

    static constexpr float minimumSeconds = 5;

    /// True once the load is past half way and the splash has been up long enough.
    static bool readyToHandOver(float loadProgress, float waitTime) {
        return loadProgress > 0.5f && waitTime >= minimumSeconds;
    }

    void start() override;
    void update() override;

private:
    bool handedOver_ = false;
};
