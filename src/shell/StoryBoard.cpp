/*
 * Steps Index through the slots and hands over to the map's launch(0) at the end. showSlot() skips
 * missing slots, and without a LevelScreen instance Skip() does nothing.
 */
#include "shell/StoryBoard.h"

#include "platform/reflect/Reflect.h"
#include "shell/LevelScreen.h"

REFLECT_COMPONENT(StoryBoard) {
    t.field("BoardSlots", &StoryBoard::BoardSlots);
    t.field("Index", &StoryBoard::Index);
    t.handler("Next", &StoryBoard::Next);
    t.handler("Skip", &StoryBoard::Skip);
}

void StoryBoard::showSlot(int i, bool on) {
    if (i >= 0 && i < int(BoardSlots.size()))
        if (GameObject* g = BoardSlots[size_t(i)].get()) g->setActive(on);
}

void StoryBoard::onEnable() {
    for (int i = 1; i < 8; ++i)
        showSlot(i, false);
    showSlot(0, true);
    Index = 0;
}

void StoryBoard::Next() {
    // From Index 3, slots 0 to 3 are hidden before Index becomes 4, so slot 4 appears alone.
    if (Index == 3)
        for (int i = 0; i <= 3; ++i)
            showSlot(i, false); // the first page gives way to the second
    if (Index == 7) {
        Skip();
        return;
    }
    ++Index;
    showSlot(Index, true);
}

void StoryBoard::Skip() {
    if (LevelScreen* map = LevelScreen::instance.get()) map->launch(0);
}
