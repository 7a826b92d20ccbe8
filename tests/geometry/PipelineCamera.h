#pragma once

#include "foundation/Camera.h"

// A camera at the origin looking along +z: focal 100 by 200, centre (320, 240), clip
// rectangle 0..639 by 0..479, near 1, far 100.
inline CCamera TestCamera(unsigned kind = CCamera::ModePerspective)
{
    CCamera camera;
    camera.SetMode(kind);
    camera.SetScreenCenter(320.0f, 240.0f);
    camera.SetClipRect(0, 479, 639, 0);
    camera.SetNear(1.0f);
    camera.SetFar(100.0f);
    camera.SetFocal(100.0f, 200.0f);
    return camera;
}
