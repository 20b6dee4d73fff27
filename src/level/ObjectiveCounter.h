#pragma once
// The HUD's objective count beside the objective (bomb) button: the items picked up in this
// attempt out of those the level needs, "1/3". Empty for a level that needs none.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Text;

class ObjectiveCounter : public Component {
public:
    Ref<Text> Label; // none: the label on this object

    void update() override;

private:
    int shownHave_ = -1, shownNeed_ = -1;
};
