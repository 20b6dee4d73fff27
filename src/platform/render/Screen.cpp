/*
 * Keeps one drawable size for the whole program.
 */
#include "platform/render/Screen.h"

namespace {
int screenWidth = 1280, screenHeight = 720;
}

int Screen::width() { return screenWidth; }
int Screen::height() { return screenHeight; }
void Screen::setSize(int width, int height) {
    // Each side is checked alone: (0, 600) changes only the height.
    if (width > 0) screenWidth = width;
    if (height > 0) screenHeight = height;
}
