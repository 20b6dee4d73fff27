#pragma once
// Inside the renderer: SDL surfaces (rasterised SVG, decoded PNG, rendered text) as PixelImage.

#include "platform/render/PixelImage.h"

struct SDL_Surface;

/// The surface's pixels as 0xAARRGGBB, whatever its format; empty if it cannot be converted.
PixelImage pixelsFromSurface(SDL_Surface* surface);
