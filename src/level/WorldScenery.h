#pragma once
// The parallax scenery of the three worlds: shows the layer group of the world background the
// camera shows (none inside a sub-level), gives the layers the background's time-of-day tint, and
// at night shows the moon and stars behind them and the night shade over the level. A level may
// dress its world's group its own way (some layers hidden, extra ones shown, a tint of its own), so
// the levels of one world do not all share one skyline.

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/reflect/Reflect.h"

#include <vector>

class SpriteRenderer;

/// One level's dressing of its world's layer group; an empty look is the plain group.
struct SceneryLook {
    std::vector<Ref<GameObject>> hide; // layers of the group not shown on this level
    std::vector<Ref<GameObject>> show; // extra layers, kept off elsewhere, shown on this level
    Color tint = Color::white();       // multiplied into the background's time-of-day tint
};

class WorldScenery : public Component {
public:
    std::vector<Ref<GameObject>> worlds; // layer groups by world background number
    Ref<GameObject> nightSky;            // moon and stars, on the background
    Ref<GameObject> nightShade;          // a dark-blue wash on the camera, under the glow
    std::vector<SceneryLook> levelLooks; // by level index; levels past its end show the plain group

    void start() override;
    void lateUpdate() override;

private:
    void applyLook(int look);

    std::vector<std::vector<Ref<SpriteRenderer>>> layers_; // the renderers of each group
    int shownWorld_ = -2;                                  // -1: none shown
    int shownLook_ = -2;                                   // the level index whose look is on; -1: none
    Color lookTint_ = Color::white();
    Color tint_{-1, -1, -1, -1};                           // last tint given to the layers
};
