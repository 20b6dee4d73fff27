#pragma once
// On the objective panel: each time it is shown, its first label shows the objective of the
// current level, and after DisplayTime seconds (game time) the panel hides itself.

#include "platform/core/Component.h"

#include <string>
#include <vector>

class ObjectiveDisplay : public Component {
public:
    float DisplayTime = 0;                   // s
    std::vector<std::string> LevelObjective; // by level index

    void onEnable() override;

private:
    Routine show();
};
