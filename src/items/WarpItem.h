#pragma once

// The cube panorama (kind "Warp"): the player stands at the centre of a cube whose six inner
// sides carry the six faces of one panorama picture, and looks around by turning the
// panorama camera. The faces, the camera and the face table are shared by every panorama; the
// one created last has filled them. Faces come from six TGA files or one JP6 container; in
// hardware mode they are textures, in software mode system-memory images (which the sprites
// of the scene draw into) uploaded into a texture each for the drawing.

#include "core/InputRecorder.h"
#include "core/world/ViewDescription.h"
#include "core/world/WarpItemBase.h"
#include "display/image/ImageBuffer.h"
#include "display/surface/DirectDrawSurface.h"
#include "foundation/Camera.h"
#include "items/PanoramaFaces.h"
#include "items/SceneItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ByteReader;
class CJP6Loader;
class CScene;
class CViewTable;

// What the loader reads of a panorama record: the item name and the panorama file.
struct CWarpItemParams {
    std::string name;
    std::string file;
};

class CWarpItem : public CSceneItem<CWarpItemBase> {
public:
    // The size of the loader's parameter block as the registry records it.
    static constexpr std::uint32_t ParamsSize = 32;
    static constexpr int NoFaceSize = -1;

    // Cursor numbers 8, field of view 76 degrees, no face size; makes the face table when
    // there is none, for faces of the data quality's size.
    CWarpItem();
    // Resets the item, which drops the face table.
    ~CWarpItem() override;

    //-- The level-file road
    // Registers the loader, creater and deleter under "CWarpItem".
    static bool Register();
    static bool Loader(ByteReader& file, void** params);
    static CItem* Creater(void* params, CScene* scene);
    static void Deleter(void* params, CScene* scene);

    // Sets up the camera for the rectangle, the six cell masks, and loads the faces: six TGA
    // files for a ".tga" name (whatever its case), a JP6 container for any other.
    bool Create(const char* name, const char* file, float x, float y, float width, float height) override;

    //-- The item protocol
    // Drops the shared face table (its camera first).
    void Reset() override;
    // Draws the cube, or clears the viewport to grey while hidden.
    void OnPaint() override;
    void UpdateTime(std::int32_t now) override;
    // The mouse is never over the panorama, so the interface never stops at it.
    bool IsInside(float x, float y) override;
    // After a display reset: the next load makes the face surfaces anew.
    void Refresh() override;
    bool CenterCameraOn(const CViewDescription& view, bool smooth) override;
    void ClearCellMasks() override;

    // Draws the six sides of the cube through the panorama camera.
    void DrawPanorama();
    // The cursor numbers of the nine screen regions; kept in the order up-left, up, up-right,
    // right, down-right, down, down-left, left, centre.
    void SetCursorTable(std::int32_t centre, std::int32_t up, std::int32_t down, std::int32_t left, std::int32_t right,
                        std::int32_t upLeft, std::int32_t upRight, std::int32_t downLeft, std::int32_t downRight);
    const std::array<std::int32_t, 9>& GetCursorNumbers() const { return m_cursors; }
    float GetFieldOfView() const { return m_fieldOfView; }

    //-- The faces
    // Six faces from six TGA files named after the given one (its two characters ten from
    // the end replaced by "ft", "bk", "up", "dn", "lf", "rt"); false at the first that cannot
    // be read, the faces before it keeping their new pixels.
    static bool LoadTgaFaces(const char* file);
    // Six faces from a JP6 container; false when it cannot be opened or a face not decoded.
    bool Loadpanorama(const char* file);
    // A JP6 reader that has accepted the version this program reads.
    static bool AllocJP6Loader(std::unique_ptr<CJP6Loader>& loader);
    // Frees the six face surfaces; the next load makes them anew.
    static void ReleaseFaces();
    // The name of face k's file for a ".tga" panorama name, "" when the name is too short.
    static std::string TgaFaceName(const std::string& file, int face);

    //-- The class-wide state
    static CCamera& GetCamera() { return s_camera; }
    static CTransform& GetTargetView() { return s_targetView; }
    static CViewTable* GetViewTable() { return s_viewTable.get(); }
    static CPanoramaFaces& GetFaces() { return s_faces; }
    static Tarnwel::CSurface* GetFaceSurface(int face);
    static int GetFaceSize() { return s_faceSize; }
    static void SetCameraScreen(const float* rectangle);
    static void SetCameraDeadScreen(const float* rectangle);
    static const std::array<float, 4>& GetCameraScreen() { return s_cameraScreen; }
    static const std::array<float, 4>& GetCameraDeadScreen() { return s_cameraDeadScreen; }
    static void SaveMaskedFacePixels(const CFaceCellMask* masks) { s_faces.SaveMaskedFacePixels(masks); }
    // The dead screen becomes the whole screen, the rectangle before it kept for UnlockWarp.
    static void LockWarp();
    static void UnlockWarp();
    // The view centre in screen fractions, and the camera's screen centre in pixels with it.
    static void SetPosPlayer(float x, float y);
    static void SetSpeed(float speed) { s_speed = speed; }
    static void LockCamera(bool lock) { s_cameraLocked = lock; }
    // A sixth of the time, for the smooth view counts its progress a sixth at a time; false,
    // after its line, for a time of 0 or less.
    static bool SetSmoothViewTime(std::int32_t time);
    static std::int32_t GetSmoothViewTime() { return s_smoothViewTime; }
    // The field of view in degrees.
    static bool SetFocale(float angle);
    // The effects: each Start is ignored while its effect runs, and so is a period of 0 or
    // less or a divisor of 0, which would make the view NaN.
    static void StartShake(float amplitude, float period);
    static void StopShake();
    static void StartRool(float amplitude, float period);
    static void StopRool();
    static void StartMouseDelay(std::uint32_t delay, bool echo);
    static void StopMouseDelay();
    static void StartSpaceMovement(std::int32_t divisor);
    static void StopSpaceMovement() { s_spaceMovement = false; }
    static void SetMouseVelocity(float velocity) { s_mouseVelocity = velocity; }
    static float GetMouseVelocity() { return s_mouseVelocity; }
    // The core's cursor drawing switches mouse look on while it centres the cursor.
    static void SetCenteredView(bool on) { s_mouseLook = on; }
    static bool IsMouseLook() { return s_mouseLook; }
    static float GetRollValue() { return s_rollValue; }
    static const std::array<float, 2>& GetViewCentre() { return s_viewCentre; }
    static void UpdateShake(std::int32_t delta);
    static void UpdateRool(std::int32_t delta);
    static void UpdateMouseDelay(std::uint32_t now);
    static void UpdateSpaceMovement(std::uint32_t now);
    float GetSmoothProgress() const { return m_smoothProgress; }
    static void RestoreMaskedFacePixels(const CFaceCellMask* masks) { s_faces.RestoreMaskedFacePixels(masks); }

private:
    // A turning effect that sways between -amplitude and amplitude over its period.
    struct Sway {
        bool active = false;
        bool falling = false;
        float amplitude = 0.0f;
        float period = 0.0f;
    };

    // The cursor of region i (up-left round to left, then the centre), directly or through
    // the script's "SetCursor".
    void SelectCursor(std::size_t region);
    void UpdateSmoothView(std::int32_t delta);
    // The turn angles of this frame from the mouse, and the cursor of its region.
    void ComputeTurn(float mx, float my, float speed, float& horizontal, float& vertical);
    static void RollView();
    static void FollowView();
    static void LimitPitch();

    // One face: its texture (the picture itself in hardware mode, the uploaded copy of the
    // image in software mode), its image in software mode, and the rows the texture lacks.
    struct Face {
        Tarnwel::CDirectDrawSurface texture;
        CImageBuffer image;
        bool uploadAll = false;
        // The cells marked in the previous frame, which the restore has made clean again.
        std::vector<std::uint64_t> previousRows;
        unsigned previousCellWidth = 0;
        int previousFirst = 1;
        int previousLast = 0;
    };

    static void ChooseFaceSurfaces();
    // The work image's 24-bit picture into face k, making the face surface anew when the
    // picture's size asks for it.
    static bool ConvertFace(int face, Tarnwel::CSurface& work, bool changed);
    static bool MakeTexture(Face& face, DWORD width, DWORD height, DWORD format);
    // Copies the image's cells changed since the last upload into the face's texture.
    static void UploadChangedCells(int face, const CFaceCellMask& mask);
    static DWORD TextureFormat();
    // The texture coordinate of the far edges for a face of the face size in its texture.
    static float FaceTextureScale(int face);

    std::array<std::int32_t, 9> m_cursors;
    std::array<float, 4> m_turnScratch{};
    float m_fieldOfView = 76.0f;
    CViewDescription m_smoothTarget;
    float m_smoothProgress = 0.0f;
    CQuaternion m_smoothStart;

    static std::unique_ptr<CViewTable> s_viewTable;
    static CCamera s_camera;
    static CTransform s_targetView;
    static std::array<Face, CPanoramaFaces::FaceCount> s_faceSurfaces;
    static CPanoramaFaces s_faces;
    static int s_faceSize;
    static int s_screenWidth;
    static int s_screenHeight;
    static std::array<float, 4> s_cameraScreen;
    static std::array<float, 4> s_cameraDeadScreen;
    static std::array<float, 4> s_savedDeadScreen;
    // Locks not yet unlocked: a screen opened over another keeps the first one's rectangle.
    static int s_warpLocks;
    static std::array<float, 2> s_viewCentre;
    static float s_speed;
    static float s_mouseVelocity;
    static std::int32_t s_smoothViewTime;
    static bool s_cameraLocked;
    static bool s_mouseLook;
    static Sway s_shake;
    static Sway s_roll;
    static float s_rollValue;
    static bool s_spaceMovement;
    static std::int32_t s_spaceDivisor;
    static bool s_mouseFilterActive;
    static CInputRecorder s_mouseFilter;
};
