#pragma once

// A panorama scene: the player stands inside the cube of the scene's panorama and turns it.
// The panorama camera and the faces are shared by every panorama (CCoreServices); the cell
// masks and face views belong to the scene's panorama item. Scenes of the empty panorama
// type draw nothing.

#include "core/world/FaceView.h"
#include "core/world/Scene.h"

#include <array>

class CCamera;
class CViewTable;
class CWarpItemBase;

class CWarpScene : public CScene {
public:
    // The panorama with the sprites drawn into its faces (software) or over it (hardware).
    void Draw() override;

    // Turns the panorama to the named view and moves the camera to the decor's frame of this
    // panorama; false, after its line, for an unknown view, and false without a panorama.
    bool View(const char* view, bool smooth) override;
    // The panorama camera's own transform, which the caller moves.
    CTransform& GetViewTransform() override;
    bool IsViewSettled() override;
    // The target view takes rotation and position, and the camera the field of view and the
    // target's rotation.
    void SetCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView) override;
    void GetCameraPosition(C3DVector& position) override;
    float GetCameraFov() override;
    void GetCameraRotation(CQuaternion& rotation) override;
    void GetCamera(C3DVector& position, float& fieldOfView, CQuaternion& rotation) override;

    // What the camera sees of each face: the face table placed at the camera and turned to
    // each face in turn, and the part of that face's pixels that the camera's screen shows.
    static void UpdateFaceViews(CCamera& camera, CViewTable& table, std::array<CFaceView, 6>& views);

private:
    // The panorama camera while the scene has a view item, else null.
    CCamera* Camera() const;
    CWarpItemBase* Panorama() const;
    void DrawSoftware(CWarpItemBase* panorama);
    void DrawHardware(CWarpItemBase* panorama);
    static void KeepFaceViewsInsideTheFaces(std::array<CFaceView, 6>& views);
};
