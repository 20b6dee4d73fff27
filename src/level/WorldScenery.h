#pragma once
// The parallax scenery of the three worlds: shows the layer group of the world background the
// camera shows (none inside a sub-level), gives the layers the background's time-of-day tint, and
// at night shows the moon and stars behind them and the night shade over the level.

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/reflect/Reflect.h"

#include <vector>

class SpriteRenderer;

class WorldScenery : public Component {
public:
    std::vector<Ref<GameObject>> worlds; // layer groups by world background number
    Ref<GameObject> nightSky;            // moon and stars, on the background
    Ref<GameObject> nightShade;          // a dark-blue wash on the camera, under the glow

    void start() override;
    void lateUpdate() override;

private:
    std::vector<std::vector<Ref<SpriteRenderer>>> layers_; // the renderers of each group
    int shownWorld_ = -2;                                  // -1: none shown
    Color tint_{-1, -1, -1, -1};                           // last tint given to the layers
};
