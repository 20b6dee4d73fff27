#pragma once
// The guide character of the tutorial levels; its dialogue comes with the guide's talk.

#include "platform/core/Component.h"

class GuideScript : public Component {
public:
    /// The next line of the talk, or its end.
    void Nexttext();
};
