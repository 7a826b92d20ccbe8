#pragma once

#include "geometry/ScreenRects.h"

// What the panorama camera sees of one cube face in this frame: the rectangle of face pixels
// (inclusive) and whether any of it is seen. The scene's drawing fills it; the sprites read
// it to draw into the face and to mark its cells.
using CFaceView = CVisibleScreenRect;
