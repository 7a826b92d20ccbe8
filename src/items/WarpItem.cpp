// The cube panorama item: its record, its creation, its drawing and the class-wide state.

#include "items/WarpItem.h"

#include "core/Core.h"
#include "core/world/Scene.h"
#include "display/device/Display.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/RenderState.h"
#include "display/device/Vector4.h"
#include "foundation/DebugLog.h"
#include "foundation/Matrix.h"
#include "foundation/Matrix3.h"
#include "geometry/ViewTable.h"
#include "items/LoaderReads.h"
#include "items/NewItem.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <new>

// Builds the cube panorama from a level record and paints it as six textured sides seen from the
// centre. Loader reads the record into a parameter block, Creater turns the block into an item,
// and Deleter frees the block. Creation goes through Create, which sets up the camera and the cell
// masks before it loads the faces. Camera, faces, face size and screen size are static, so
// creating another panorama overwrites what the previous one drew with. Painting reads only this
// shared state, after uploading changed cells when rendering in software.
std::unique_ptr<CViewTable> CWarpItem::s_viewTable;
CCamera CWarpItem::s_camera;
CTransform CWarpItem::s_targetView;
std::array<CWarpItem::Face, CPanoramaFaces::FaceCount> CWarpItem::s_faceSurfaces;
CPanoramaFaces CWarpItem::s_faces;
int CWarpItem::s_faceSize = CWarpItem::NoFaceSize;
int CWarpItem::s_screenWidth = 0;
int CWarpItem::s_screenHeight = 0;
std::array<float, 4> CWarpItem::s_cameraScreen{};
std::array<float, 4> CWarpItem::s_cameraDeadScreen{};

namespace {

// Single-precision constants, so the camera's field of view comes out to the last bit.
constexpr float Pi = 3.1415927f;
constexpr float OneOver180 = 0.0055555557f;
constexpr float NearDistance = 1.5f;
constexpr float FarDistance = 100000.0f;
constexpr std::uint32_t HiddenColor = 0xFF808080;
constexpr std::uint32_t MaskRows = 1024;
constexpr std::uint32_t MaskFaceSize = 1024;

// The primitive of the render-state stack in which four corners make one filled side.
constexpr std::uint32_t SideMode = 7;

constexpr float HalfSize = 10000.0f;
constexpr C3DVector Corners[8] = {
    {-HalfSize, HalfSize, HalfSize},  {HalfSize, HalfSize, HalfSize},    {HalfSize, -HalfSize, HalfSize},
    {-HalfSize, -HalfSize, HalfSize}, {-HalfSize, HalfSize, -HalfSize},  {HalfSize, HalfSize, -HalfSize},
    {HalfSize, -HalfSize, -HalfSize}, {-HalfSize, -HalfSize, -HalfSize},
};

// Per side (face slot): its four corners, and at each whether u and v take the far edge.
struct Side {
    int corners[4];
    bool farU[4];
    bool farV[4];
};
// The row index is the face slot, so swapping rows would put pictures on the wrong sides. Row 0
// uses corners 0 to 3, all at z = 10000: corner 0 takes the near u and the far v, corner 2 the far
// u and the near v.
constexpr Side Sides[CPanoramaFaces::FaceCount] = {
    {{0, 1, 2, 3}, {false, true, true, false}, {true, true, false, false}},
    {{7, 6, 5, 4}, {true, false, false, true}, {false, false, true, true}},
    {{3, 2, 6, 7}, {false, true, true, false}, {true, true, false, false}},
    {{4, 5, 1, 0}, {false, true, true, false}, {true, true, false, false}},
    {{3, 7, 4, 0}, {true, false, false, true}, {false, false, true, true}},
    {{6, 2, 1, 5}, {true, false, false, true}, {false, false, true, true}},
};
// One texel in from the edges at 512 pixels.
constexpr float Inset = 1.0f / 512.0f;

// Face sizes by the data quality's folder index: 1 "LOW\\", 2 "MED\\", 3 "HIG\\".
std::uint32_t FaceSizeOfQuality(int quality)
{
    if (quality == 2)
        return 768;
    if (quality == 3)
        return 1024;
    // Index 1 and any index without a size of its own end here, at the smallest size.
    return 512;
}

// The last extension of the name, lower-cased, "" when it has none.
std::string LowerExtension(const std::string& name)
{
    const std::size_t slash = name.find_last_of("\\/");
    // A dot before the last separator belongs to a folder, so "maps.old\hall" has no extension
    // while "maps.old\hall.TGA" gives ".tga".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = name.substr(dot);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which accented letters have where char is signed.
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace

//-- Construction and the level-file road

CWarpItem::CWarpItem()
{
    m_cursors.fill(8);
    m_smoothTarget.extra[2] = 1;
    // Done ahead of the early return, so a further panorama also forgets the face size left by the
    // one before it.
    s_faceSize = NoFaceSize;
    if (s_viewTable)
        return;
    const int quality = CCore::GetInstance()->GetFileManager().GetQualityIndex();
    // When the allocation fails the pointer stays null and construction goes on, so GetViewTable
    // can return null.
    s_viewTable.reset(new (std::nothrow) CViewTable(FaceSizeOfQuality(quality)));
}

CWarpItem::~CWarpItem() { Reset(); }

bool CWarpItem::Register() { return CItem::AddLoader("CWarpItem", Loader, Creater, Deleter, ParamsSize); }

bool CWarpItem::Loader(ByteReader& file, void** params)
{
    try {
        // The unique_ptr owns the block until both texts are read; an exception in between frees
        // the half-filled block.
        auto block = std::make_unique<CWarpItemParams>();
        ReadLoaderText(file, block->name);
        ReadLoaderText(file, block->file);
        *params = block.release();
        return true;
    } catch (const std::exception&) {
        DebugLog("Erreur( CWarpItem \\ Loader ) : Erreur allocation stucture loader  !\n");
        *params = nullptr;
        // The null parameter is accepted further on: Creater returns null for it and Deleter
        // deletes nothing.
        return false;
    }
}

// Gives back an item the caller owns, or null when the block or scene is null, or when allocation
// or Create fails.
CItem* CWarpItem::Creater(void* params, CScene* scene)
{
    const auto* block = static_cast<const CWarpItemParams*>(params);
    if (block == nullptr || scene == nullptr)
        return nullptr;
    CCore& core = *CCore::GetInstance();
    // The cast keeps the low 16 bits of the size: 1920 stays 1920, but 70000 would become 4464.
    const float width = float(std::uint16_t(core.GetScreenWidth()));
    const float height = float(std::uint16_t(core.GetScreenHeight()));
    std::unique_ptr<CWarpItem> item = NewItem<CWarpItem>("CWarpItem");
    if (!item)
        return nullptr;
    if (!item->Create(block->name.c_str(), block->file.c_str(), 0, 0, width, height)) {
        DebugLog("Erreur( CWarpItem \\ Creater ) : Erreur création objet  !\n");
        // Leaving here destroys the item, and its destructor drops the shared view table through
        // Reset.
        return nullptr;
    }
    item->SetScriptItem(scene->GetScriptHandle());
    item->SetNotifyItem(true, scene->GetScriptHandle());
    // The arguments start with the centre, but the table is stored round the screen, so these
    // numbers end up as 0, 1, 2 and so on to 8: each region's cursor number equals its index.
    item->SetCursorTable(8, 1, 5, 7, 3, 0, 2, 6, 4);
    return item.release();
}

// The cast back to the real type is what lets the two strings be destroyed with the block.
void CWarpItem::Deleter(void* params, CScene*) { delete static_cast<CWarpItemParams*>(params); }

bool CWarpItem::Create(const char* name, const char* file, float x, float y, float width, float height)
{
    if (!Init(name, x, y, width, height)) {
        DebugLog("Erreur( CWarpItem \\ Create ) : Erreur creation class de base !\n");
        return false;
    }
    const int w = int(width);
    const int h = int(height);
    // For an 800 by 600 rectangle the centre is 400, 300 and the clip limits are 799 and 599, the
    // last pixel of each axis.
    s_camera.SetScreenCenter(width * 0.5f, height * 0.5f);
    s_camera.SetClipRect(0, int(height - 1.0f), int(width - 1.0f), 0);
    // The angle is turned from degrees to radians here: 76 becomes about 1.3265.
    s_camera.SetProjection(m_fieldOfView * Pi * OneOver180, w, h, w, h);
    s_camera.SetNear(NearDistance);
    s_camera.SetFar(FarDistance);
    // The masks are set up for 1024 whatever the data quality, so their size does not follow the
    // face size.
    for (CFaceCellMask& mask : GetCellMasks())
        mask.SetUp(MaskFaceSize, MaskRows);

    // A std::string must not be built from a null pointer, so a null file becomes an empty name.
    const std::string panorama = file ? file : "";
    const bool loaded =
        LowerExtension(panorama) == ".tga" ? LoadTgaFaces(panorama.c_str()) : Loadpanorama(panorama.c_str());
    if (!loaded) {
        DebugLog("Erreur( CWarpItem \\ Create ) : Lecture panarama impossible !\n");
        return false;
    }
    // Recorded only after a successful load. The shared camera and masks have already changed by
    // then, and a failed load does not put them back.
    s_screenWidth = w;
    s_screenHeight = h;
    return true;
}

//-- The item protocol

void CWarpItem::Reset() { s_viewTable.reset(); }

void CWarpItem::OnPaint()
{
    if (IsVisible()) {
        DrawPanorama();
        return;
    }
    CDisplay::Clear(1, CColor(HiddenColor), 1.0f, 0);
}

bool CWarpItem::IsInside(float, float) { return false; }

void CWarpItem::Refresh()
{
    // The roll is applied again at the next update; one step is undone so it does not pile up.
    if (s_roll.active)
        s_targetView.Rotate(&s_targetView, CQuaternion(CMatrix3(C3DVector{0.0f, 0.0f, 1.0f}, -s_rollValue)));
    s_faceSize = NoFaceSize;
    // Initialises the base again with the item's present name and rectangle, so both survive the
    // refresh. Create is not run, so no faces are loaded here.
    CItem::Init(GetName().c_str(), GetX(), GetY(), GetWidth(), GetHeight());
    CItem::Refresh();
}

void CWarpItem::ClearCellMasks()
{
    for (CFaceCellMask& mask : GetCellMasks())
        mask.Clear();
}

void CWarpItem::SetCursorTable(std::int32_t centre, std::int32_t up, std::int32_t down, std::int32_t left,
                               std::int32_t right, std::int32_t upLeft, std::int32_t upRight, std::int32_t downLeft,
                               std::int32_t downRight)
{
    // The fields run round the screen from the top-left corner, the centre last.
    m_cursors = {upLeft, up, upRight, right, downRight, down, downLeft, left, centre};
}

//-- Drawing

float CWarpItem::FaceTextureScale(int face)
{
    // A face size of 768 in a texture 1024 wide gives 0.75. The result is capped at 1, which keeps
    // the coordinates within the texture.
    const Face& surface = s_faceSurfaces[std::size_t(face)];
    // Without a face size or a texture width there is no ratio to form, so the full texture is
    // used; this also avoids a division by zero.
    if (s_faceSize <= 0 || surface.texture.width == 0)
        return 1.0f;
    // A 768 picture fills only the top-left corner of its 1024 texture.
    return std::min(1.0f, float(s_faceSize) / float(surface.texture.width));
}

void CWarpItem::DrawPanorama()
{
    // The sides are drawn from textures in both modes. In software mode the pictures live in
    // system memory, so their changed cells must reach the textures before the first side is
    // drawn.
    const bool software = !CCore::GetInstance()->IsHardwareRendering();
    if (software)
        for (int k = 0; k < CPanoramaFaces::FaceCount; ++k)
            UploadChangedCells(k, GetCellMasks()[std::size_t(k)]);

    // Paired with the Pop at the end; a return added in between would leave the stack unbalanced.
    CRenderState::Push(true);
    CRenderState::SetTransform(CRenderState::MatrixModel, CMatrix());
    CTransform& node = s_camera.GetTransform();
    // The root-space rotation, position and scale are read just below, so a stale world transform
    // is brought up to date first.
    if (!node.IsWorldValid())
        node.UpdateWorld();
    const CMatrix world(CMatrix3(node.GetRotation(CTransform::Root)), node.GetPosition(CTransform::Root),
                        node.GetScale(CTransform::Root));
    // The view matrix is the inverse of the camera's own placement in the world.
    CRenderState::SetTransform(CRenderState::MatrixView, world.GetInverse());
    CRenderState::SetTransform(CRenderState::MatrixProjection, s_camera.GetProjectionMatrix());
    CRenderState::SetCullMode(2);
    CRenderState::SetDepthTest(0);
    CRenderState::EnableColor(true);
    CRenderState::SetColor(CVector4(1.0f, 1.0f, 1.0f, 1.0f));
    CRenderState::SetTextureFilter(0, 2, 2, 1);
    CRenderState::SetTextureEnvMode(0, 3);
    for (int k = 0; k < CPanoramaFaces::FaceCount; ++k) {
        const Side& side = Sides[k];
        const float scale = FaceTextureScale(k);
        // The inset shrinks with the scale: at 0.75 the edges are about 0.0015 and 0.7485. This
        // keeps filtering from mixing in texels from beyond the picture.
        const float nearEdge = Inset * scale;
        const float farEdge = (1.0f - Inset) * scale;
        CRenderState::SetTexture(0, s_faceSurfaces[std::size_t(k)].texture.GetTexture());
        CRenderState::Begin(SideMode);
        for (int c = 0; c < 4; ++c) {
            CRenderState::TexCoord2(0, side.farU[c] ? farEdge : nearEdge, side.farV[c] ? farEdge : nearEdge);
            CRenderState::Vertex3(Corners[side.corners[c]]);
        }
        CRenderState::End();
    }
    CRenderState::Pop();
}

//-- Class-wide state

Tarnwel::CSurface* CWarpItem::GetFaceSurface(int face)
{
    // Slots run from 0 to FaceCount - 1; any other index gives null, which callers have to expect.
    if (face < 0 || face >= CPanoramaFaces::FaceCount)
        return nullptr;
    return s_faces.GetFace(face);
}

void CWarpItem::SetCameraScreen(const float* rectangle)
{
    // The pointer must lead to four floats; null leaves the previous rectangle in place.
    if (rectangle)
        std::copy(rectangle, rectangle + 4, s_cameraScreen.begin());
}

void CWarpItem::SetCameraDeadScreen(const float* rectangle)
{
    if (!rectangle)
        return;
    std::copy(rectangle, rectangle + 4, s_cameraDeadScreen.begin());
    // The saved copy is replaced too, so a rectangle set during a lock takes the place of the one
    // kept for UnlockWarp.
    s_savedDeadScreen = s_cameraDeadScreen;
}
