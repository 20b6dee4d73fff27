#pragma once
// A splash picture that lives across scene loads: shown for 5 s, then it gives way to the entry
// cross promotion. A second copy brought by a later scene removes itself.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class SplashScreen : public Component {
public:
    static inline Ref<SplashScreen> instance;
    Ref<GameObject> Splash_Screen; // the splash picture panel

    static constexpr float showSeconds = 5;

    void awake() override;
    void start() override;
    void onDestroy() override;
    /// Shows the splash picture again for 5 s.
    void ShowSplash();

private:
    Routine show();
};
