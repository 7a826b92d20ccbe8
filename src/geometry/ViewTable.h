#pragma once

// The cube panorama's face table: the orientation of a camera looking at each of the six
// faces, and one face camera that turns to the face asked for, so that points can be taken
// between the panorama's screen and face pixels.

#include "foundation/Camera.h"
#include "foundation/Quaternion.h"

#include <array>
#include <cstdint>

// A face pixel and the face it lies on (0 to 5), or a screen point and -1.
struct CFacePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t face = -1;
};

struct CScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class CViewTable {
public:
    static constexpr int FaceCount = 6;

    // A face camera for faces of faceSize pixels, a little over a right angle wide, turned
    // to no face yet.
    explicit CViewTable(std::uint32_t faceSize);

    // The face camera looking at the face; turned only when it looks elsewhere. A face
    // outside 0 to 5 leaves the camera as it is.
    CCamera& Select(int face);
    // Turns the camera to the face even when it looks there already.
    void Turn(int face);

    CCamera& GetCamera() { return m_camera; }
    int GetSelected() const { return m_selected; }
    const CQuaternion& GetFaceRotation(int face) const { return m_faces[std::size_t(face)]; }

private:
    std::array<CQuaternion, FaceCount> m_faces;
    CCamera m_camera;
    int m_selected = -1;
};

// The face pixel under a screen point of camera: the first face, from 0 to 5, whose face
// camera sees the point's line of sight inside its clip rectangle. None: the point and -1.
// The table's camera stays turned to the last face tried.
void ScreenPointToRay(CViewTable& table, CFacePoint& out, CCamera& camera, const CScreenPoint& point);
