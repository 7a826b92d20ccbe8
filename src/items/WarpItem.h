#pragma once

// The cube panorama (kind "Warp"): the player stands at the centre of a cube whose six inner
// sides carry the six faces of one panorama picture, and looks around by turning the
// panorama camera. The faces, the camera and the face table are shared by every panorama; the
// one created last has filled them. Faces come from six TGA files or one JP6 container; in
// hardware mode they are textures, in software mode system-memory images (which the sprites
// of the scene draw into) uploaded into a texture each for the drawing.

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
    static bool Loader(std::uint32_t fileId, void** params);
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
    static void RestoreMaskedFacePixels(const CFaceCellMask* masks) { s_faces.RestoreMaskedFacePixels(masks); }

private:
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
};
