#pragma once

#include "core/Item.h"
#include "core/world/FaceView.h"
#include "display/surface/FaceCellMask.h"

#include <array>
#include <cstdint>

struct CViewDescription;

// The cube panorama (kind "Warp") as its scene draws it and turns it: per face the cells that
// sprites cover and what the camera sees, the smooth view's state and the turn to a view. The
// camera, the target view, the faces and the face table are shared by every panorama and
// reach the core through CCoreServices.
class CWarpItemBase : public CItem {
public:
    static constexpr std::size_t FaceCount = 6;

    CWarpItemBase() : CItem(ItemWarp) {}

    // Turns the camera to the view: at once, or gradually when smooth (IsSmoothViewRunning
    // until it ends). Returns true.
    virtual bool CenterCameraOn(const CViewDescription& view, bool smooth) = 0;
    // Clears the six cell masks once the pixels under them are back in the faces.
    virtual void ClearCellMasks() = 0;

    std::array<CFaceCellMask, FaceCount>& GetCellMasks() { return m_cellMasks; }
    std::array<CFaceView, FaceCount>& GetFaceViews() { return m_faceViews; }
    // Kept after the cell masks for the panorama's own use; the hardware drawing zeroes them
    // every frame.
    std::array<std::uint32_t, 10>& GetHardwareWords() { return m_hardwareWords; }
    bool IsSmoothViewRunning() const { return m_smoothViewRunning; }

protected:
    void SetSmoothViewRunning(bool running) { m_smoothViewRunning = running; }

private:
    std::array<CFaceView, FaceCount> m_faceViews{};
    std::array<CFaceCellMask, FaceCount> m_cellMasks{};
    std::array<std::uint32_t, 10> m_hardwareWords{};
    bool m_smoothViewRunning = false;
};
