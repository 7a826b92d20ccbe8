#pragma once

// What the panorama camera sees of each face of the cube: the face's pixels whose line of
// sight falls inside the camera's screen, as the bounding rectangle of that part (inclusive)
// and whether any of it is seen. The sprites that live in the faces draw and mark only there.

#include "core/world/FaceView.h"

#include <array>

class CCamera;
class CViewTable;

void FillFaceViews(CCamera& camera, CViewTable& table, std::array<CFaceView, 6>& views);
