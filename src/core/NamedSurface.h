#pragma once

#include "world3d/WorldTexture.h"

// One entry of the core's sprite texture pool: the square texture hardware sprite drawing
// renders an image into, with a work image beside it. It is the world's texture record; the
// pool never copies its entries.
using CNamedSurface = CWorldTexture;
