#pragma once
// The intro strip before level 1: eight drawn panels, two pages of four, shown one at a time;
// after the last (or on skip) level 1 starts.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <vector>

class StoryBoard : public Component {
public:
    std::vector<Ref<GameObject>> BoardSlots; // the strip's eight panels
    int Index = 0;                           // the last panel shown

    void onEnable() override;
    /// Shows the next panel; after the eighth starts level 1.
    void Next();
    /// Starts level 1 at once.
    void Skip();

private:
    void showSlot(int i, bool on);
};
