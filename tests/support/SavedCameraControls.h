#pragma once

// The panorama's class-wide camera and controls, which a scene's scripts set and no game's end
// puts back: where the camera looks and the view it turns to, its screen and dead screen (the
// view turns while the mouse is outside the dead screen), and the world items' mouse switches.
// Kept when made, put back when destroyed, so that a test that plays a game's scripts leaves
// the next test's panorama at rest.

#include "items/FixedView3DItem.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"

#include <array>

class SavedCameraControls {
public:
    SavedCameraControls()
        : m_cameraRotation(CWarpItem::GetCamera().GetTransform().GetRotation(CTransform::Root)),
          m_cameraPosition(CWarpItem::GetCamera().GetTransform().GetPosition(CTransform::Root)),
          m_viewRotation(CWarpItem::GetTargetView().GetRotation(CTransform::Root)),
          m_viewPosition(CWarpItem::GetTargetView().GetPosition(CTransform::Root)),
          m_screen(CWarpItem::GetCameraScreen()), m_deadScreen(CWarpItem::GetCameraDeadScreen()),
          m_sprites(CSpwItem::IsNotifyEnabled()), m_zones(CZoneItem::IsNotifyEnabled()),
          m_fixedViews(CFixedView3DItem::IsNotifyEnabled())
    {
    }
    ~SavedCameraControls()
    {
        CTransform& camera = CWarpItem::GetCamera().GetTransform();
        camera.SetRotation(CTransform::Root, m_cameraRotation);
        camera.SetPosition(CTransform::Root, m_cameraPosition);
        CWarpItem::GetTargetView().SetRotation(CTransform::Root, m_viewRotation);
        CWarpItem::GetTargetView().SetPosition(CTransform::Root, m_viewPosition);
        CWarpItem::SetCameraScreen(m_screen.data());
        CWarpItem::SetCameraDeadScreen(m_deadScreen.data());
        CSpwItem::EnableNotify(m_sprites);
        CZoneItem::EnableNotify(m_zones);
        CFixedView3DItem::EnableNotify(m_fixedViews);
    }
    SavedCameraControls(const SavedCameraControls&) = delete;
    SavedCameraControls& operator=(const SavedCameraControls&) = delete;

private:
    CQuaternion m_cameraRotation;
    C3DVector m_cameraPosition;
    CQuaternion m_viewRotation;
    C3DVector m_viewPosition;
    std::array<float, 4> m_screen;
    std::array<float, 4> m_deadScreen;
    bool m_sprites;
    bool m_zones;
    bool m_fixedViews;
};
