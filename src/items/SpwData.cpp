/*
 * Loads a sprite file into memory and puts one of its frames on the visible faces of a cube
 * panorama. Nothing is drawn or marked until Load has succeeded and SetWarp has given a panorama.
 * In software mode Draw writes straight into the locked face surfaces, and MarkCells marks the
 * cells under the frame. In hardware mode the frame's box on each face is cut into tiles, and each
 * tile is written to a pool texture and drawn as a quad placed in the viewing camera's space.
 */
#include "items/SpwData.h"

#include "core/Core.h"
#include "core/world/FaceView.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "core/FrameInput.h"
#include "display/device/Direct3DTexture.h"
#include "display/sprite/SprLib.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/surface/Surface.h"
#include "display/surface/SurfaceDraw.h"
#include "foundation/Camera.h"
#include "foundation/DebugLog.h"
#include "foundation/Quaternion.h"
#include "geometry/NodeScale.h"
#include "geometry/ViewTable.h"
#include "items/WarpItem.h"

#include <algorithm>
#include <cstring>

using namespace RenderStateValues;

namespace {

bool IsSoftware() { return !CCore::GetInstance()->IsHardwareRendering(); }

// In developer mode, holding "b" shows the quads unblended, transparent texels and all.
bool BlendingShownOff()
{
    if (!CCore::GetInstance()->IsDeveloperMode())
        return false;
    return CFrameInput::Get().IsEngineKeyDown(CSpwData::UnblendedKey);
}

// Scales, then rotates, then moves the point. FromWorldToNode undoes these steps in the opposite
// order, so a change to one needs the same change in the other.
C3DVector FromNodeToWorld(CTransform& node, const C3DVector& p)
{
    return RotateVector(node.GetRotation(CTransform::Root), p * WorldScale(node)) + node.GetPosition(CTransform::Root);
}

C3DVector FromWorldToNode(CTransform& node, const C3DVector& p)
{
    return InverseRotateVector(node.GetRotation(CTransform::Root), p - node.GetPosition(CTransform::Root)) *
           (1.0f / WorldScale(node));
}

void UpdateWorldOf(CTransform& node)
{
    if (!node.IsWorldValid())
        node.UpdateWorld();
}

} // namespace

void CSpwData::Reset()
{
    m_buffer = {};
    m_name.clear();
    m_frameCount = 0;
}

// An empty name returns before Reset and keeps the sprite already loaded; a later failure leaves
// the object empty. The members are filled only after every check has passed, so a half-read file
// is never drawable.
bool CSpwData::Load(const char* name)
{
    if (name == nullptr || *name == '\0')
        return false;
    Reset();
    // The library refuses such names too; a cut name would load another file.
    if (std::strlen(name) >= SPR_NAME_LIMIT) {
        DebugLog("Erreur( CSpwData::Load ) : nom de fichier trop long (%s)\n", name);
        return false;
    }
    const std::int64_t size = SizeOfSpriteFile(CCore::GetInstance()->GetFileManager(), name);
    // The upper bound is the largest signed 32-bit value, which also lets the size fit the DWORD
    // passed to Spw_Load.
    if (size <= 0 || size > 0x7FFFFFFF)
        return false;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
    if (Spw_Load(name, buffer.data(), DWORD(buffer.size())) != 0)
        return false;
    // The pool textures are a8r8g8b8 on either display depth, so their alpha survives.
    if (!IsSoftware())
        Spr_TexturePal32(buffer.data());
    const LONG count = Spr_GetNb(buffer.data());
    if (count <= 0)
        return false;
    m_buffer = std::move(buffer);
    m_name = name;
    m_frameCount = count;
    return true;
}

// A null panorama is stored too, and turns drawing and marking off through IsDrawable.
bool CSpwData::SetWarp(CWarpItem* panorama)
{
    m_panorama = panorama;
    return panorama != nullptr;
}

bool CSpwData::IsDrawable(std::int32_t frame) const
{
    return !m_buffer.empty() && m_panorama != nullptr && frame >= 0 && frame < m_frameCount;
}

// The view's edges are inclusive while the clip's bottom and right are one past the end: rows 0 to
// 511 become 0 and 512.
SprTarget CSpwData::FaceClip(const CFaceView& view)
{
    return {nullptr, 0, view.top, view.bottom + 1, view.left, view.right + 1};
}

void CSpwData::Draw(std::int32_t frame)
{
    if (!IsDrawable(frame))
        return;
    m_currentFrame = frame;
    if (IsSoftware())
        DrawIntoFaces(frame);
    else
        DrawOnFaces(frame);
}

void CSpwData::DrawIntoFaces(std::int32_t frame)
{
    const auto& views = m_panorama->GetFaceViews();
    for (int k = 0; k < int(views.size()); ++k) {
        const CFaceView& view = views[std::size_t(k)];
        Tarnwel::CSurface* face = CWarpItem::GetFaceSurface(k);
        if (!view.visible || face == nullptr)
            continue;
        // The write flag must be up before the lock is taken. The flags are masked and the face
        // unlocked even when the lock gave no bits, so the calls stay paired.
        face->flags |= Tarnwel::SurfaceLockWrite;
        face->VirtualLock(0);
        if (face->bits != nullptr) {
            SprTarget target = FaceClip(view);
            target.bits = face->bits;
            target.pitch = face->pitch;
            Spw_Aff(m_buffer.data(), &target, frame, k);
        }
        face->flags &= Tarnwel::SurfaceUnlockMask;
        face->VirtualUnlock();
    }
}

void CSpwData::DrawOnFaces(std::int32_t frame)
{
    const auto& views = m_panorama->GetFaceViews();
    CCore& core = *CCore::GetInstance();
    for (int k = 0; k < int(views.size()); ++k) {
        if (!views[std::size_t(k)].visible)
            continue;
        const SprTarget clip = FaceClip(views[std::size_t(k)]);
        SprRect box{};
        Spw_Getz(m_buffer.data(), &clip, frame, k, &box);
        // The box starts at zero, and an empty one means the frame has nothing to show within this
        // face's clip.
        if (box.width <= 0 || box.height <= 0)
            continue;
        Tarnwel::CDirectDrawSurface* texture = core.GetSpriteTexturePool(unsigned(TextureSideFor(box)));
        if (texture == nullptr)
            continue;
        // All tiles of the face go through the same texture, so DrawTile must fill it and draw it
        // before the next tile reuses it.
        for (const Tile& tile : TilesFor(box, clip)) {
            SprTarget tileClip = clip;
            tileClip.clipTop = tile.clipTop;
            tileClip.clipBottom = tile.clipBottom;
            tileClip.clipLeft = tile.clipLeft;
            tileClip.clipRight = tile.clipRight;
            DrawTile(tileClip, frame, k, *texture, tile.box, tile.extra, tile.extra);
        }
    }
}

// Trims the tile to the face, writes its pixels at the texture's top left corner, then draws that
// part as a quad. The box is taken by value because ClipToFace changes it, and it can come out
// empty.
void CSpwData::DrawTile(const SprTarget& clip, std::int32_t frame, std::int32_t face,
                        Tarnwel::CDirectDrawSurface& texture, SprRect box, std::int32_t extraX, std::int32_t extraY)
{
    CViewTable* table = CWarpItem::GetViewTable();
    if (table == nullptr)
        return;
    // Face pixels are those of the face table (512, 768 or 1024 by the data quality), whatever
    // the size of the face pictures.
    const std::int32_t faceSize = table->GetCamera().GetWidth();
    if (faceSize <= 0)
        return;
    SprTarget target = clip;
    // This has to come before the clip is widened below, since it moves the clip's edges together
    // with those of the box.
    ClipToFace(target, box, faceSize);
    if (box.width <= 0 || box.height <= 0)
        return;
    // Neighbouring tiles overlap by a pixel, so no seam shows where filtering meets.
    target.clipRight += extraX;
    target.clipBottom += extraY;

    texture.LockViewport(nullptr);
    if (texture.bits == nullptr) {
        texture.UnlockViewport(0);
        return;
    }
    target.bits = texture.bits;
    target.pitch = texture.pitch;
    // Filtering reads one texel past the part: that column and row must be see-through.
    SurfaceDrawLine(texture, POINT{box.width, 0}, POINT{box.width, box.height}, CColor(0));
    SurfaceDrawLine(texture, POINT{box.width, box.height}, POINT{0, box.height}, CColor(0));
    // The sprite is written after the clear lines, so that where the clip was widened by a pixel,
    // the neighbouring tile's first column or row can replace them.
    Spw_AffTexture(m_buffer.data(), &target, 0, 0, frame, face);
    texture.UnlockViewport(0);

    CRenderState::Push(false);
    SetTileStates(texture);
    // This is a copy, so the projection set on it does not alter the table's own camera.
    CCamera faceCamera = table->Select(face);
    faceCamera.SetProjection(FaceQuadFieldOfView, faceSize, faceSize, faceSize, faceSize);
    // The face rectangle has inclusive edges and DrawFaceQuad adds the one back, whereas the texel
    // rectangle already ends one past. A box at x = 100 and 50 wide gives 100 to 149 here and
    // texels 0 to 50; in a texture 64 wide, u then ends at 50 / 64 = 0.78125.
    const CClipRect faceRect(box.x, box.y, box.x + box.width - 1, box.y + box.height - 1);
    const CClipRect texels(0, 0, box.width, box.height);
    DrawFaceQuad(faceRect, texels, std::int32_t(texture.width), faceCamera, CWarpItem::GetCamera().GetTransform(),
                 faceCamera.GetTransform());
    CRenderState::Pop();
}

void CSpwData::SetTileStates(Tarnwel::CDirectDrawSurface& texture) const
{
    CRenderState::SetTexture(0, texture.GetTexture());
    // Model and view stay identity because DrawFaceQuad already gives the corners in the viewing
    // camera's space; only the projection is left to apply.
    CRenderState::SetTransform(CRenderState::MatrixModel, CMatrix());
    CRenderState::SetTransform(CRenderState::MatrixView, CMatrix());
    CRenderState::SetTransform(CRenderState::MatrixProjection, CWarpItem::GetCamera().GetProjectionMatrix());
    CRenderState::SetDepthTest(DepthOff);
    CRenderState::SetCullMode(CullNone);
    CRenderState::EnableColor(true);
    const CVector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    CRenderState::SetColor(white);
    CRenderState::EnableBlending(true);
    CRenderState::SetTextureWrap(0, WrapClamp, WrapClamp, WrapClamp);
    CRenderState::SetTextureFilter(0, FilterLinear, FilterLinear, FilterLinear);
    // The texels are premultiplied: an opaque frame adds its colour over what its alpha
    // leaves of the face; a transparent one is weighed by its alpha.
    if (m_transparence == OpaqueLevel) {
        CRenderState::SetColor(white);
        CRenderState::SetTextureCombine(0, ArgTexture, OpSelectArg1, ArgCurrent, ArgTexture, OpModulate, ArgCurrent);
        CRenderState::SetBlendFunc(BlendOne, BlendAdd, BlendInverseSourceAlpha);
    } else {
        CRenderState::SetTextureCombine(0, ArgTexture, OpModulate, ArgCurrent, ArgTexture, OpModulate, ArgCurrent);
        CRenderState::SetBlendFunc(BlendSourceAlpha, BlendAdd, BlendInverseSourceAlpha);
    }
    // This must follow the EnableBlending(true) above, which would otherwise turn blending on
    // again.
    if (BlendingShownOff())
        CRenderState::EnableBlending(false);
}

// Takes each corner from face pixels to the face camera's space, then to the world, then to the
// viewing camera's node.
void CSpwData::DrawFaceQuad(const CClipRect& faceRect, const CClipRect& texels, std::int32_t textureSize,
                            CCamera& faceCamera, CTransform& cameraNode, CTransform& faceNode)
{
    const float size = float(textureSize);
    const float uv[4][2] = {{float(texels.left) / size, float(texels.top) / size},
                            {float(texels.right) / size, float(texels.top) / size},
                            {float(texels.right) / size, float(texels.bottom) / size},
                            {float(texels.left) / size, float(texels.bottom) / size}};
    const float left = float(faceRect.left);
    const float right = float(faceRect.right + 1);
    const float top = float(faceRect.top);
    const float bottom = float(faceRect.bottom + 1);
    // The corners go round the outline in the same order as uv: each pair shares an index, and the
    // fan in DrawQuad needs neighbours to follow one another.
    const float pixels[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    // Both nodes must have valid world values before the loop reads their positions and rotations.
    UpdateWorldOf(faceNode);
    UpdateWorldOf(cameraNode);
    C3DVector corners[4];
    for (int i = 0; i < 4; ++i) {
        const C3DVector onFace = faceCamera.Unproject(C3DVector(pixels[i][0], pixels[i][1], FaceQuadDepth));
        corners[i] = FromWorldToNode(cameraNode, FromNodeToWorld(faceNode, onFace));
    }
    DrawQuad(corners, uv);
}

void CSpwData::DrawQuad(const C3DVector* corners, const float (*uv)[2])
{
    // A fan of the four corners draws the quad.
    CRenderState::Begin(TriangleFan);
    for (int i = 0; i < 4; ++i) {
        CRenderState::TexCoord2(0, uv[i][0], uv[i][1]);
        CRenderState::Vertex3(corners[i]);
    }
    CRenderState::End();
}

// In hardware mode only the current frame is noted, since quads leave the pixels of the face
// surfaces untouched.
void CSpwData::MarkCells(std::int32_t frame)
{
    if (!IsDrawable(frame))
        return;
    m_currentFrame = frame;
    if (!IsSoftware())
        return;
    auto& views = m_panorama->GetFaceViews();
    auto& masks = m_panorama->GetCellMasks();
    for (std::size_t k = 0; k < views.size(); ++k) {
        if (!views[k].visible)
            continue;
        const SprTarget clip = FaceClip(views[k]);
        SprRect box{};
        Spw_Getz(m_buffer.data(), &clip, frame, LONG(k), &box);
        if (box.width <= 0 || box.height <= 0)
            continue;
        // The edges are inclusive and go top, bottom, right, left: a box at x = 10 and 4 wide
        // gives right 13 and left 10.
        masks[k].MarkRect({box.y, box.y + box.height - 1, box.x + box.width - 1, box.x});
    }
}

// Keeps the box off a border of d pixels round the face: 1 for faces of 512 and 768, 2 for 1024.
// Box and clip are cut by the same amount so that the texture's first texel still matches the
// box's corner. At size 512, a box at x = -3 and 20 wide loses 4 columns, becoming x = 1 and 16
// wide, and clipLeft rises by 4.
void CSpwData::ClipToFace(SprTarget& target, SprRect& box, std::int32_t faceSize)
{
    const std::int32_t d = faceSize / 512;
    if (box.x < d) {
        box.width -= d - box.x;
        target.clipLeft += d - box.x;
        box.x = d;
    }
    if (box.y < d) {
        box.height -= d - box.y;
        target.clipTop += d - box.y;
        box.y = d;
    }
    // Measured after the left cut, so x and width are already adjusted. At size 512, x = 500 and
    // width 20 exceed 511 by 9, leaving 11 columns, the last at 510.
    const std::int32_t overRight = box.x + box.width - (faceSize - d);
    if (overRight > 0) {
        box.width -= overRight;
        target.clipRight -= overRight;
    }
    const std::int32_t overBottom = box.y + box.height - (faceSize - d);
    if (overBottom > 0) {
        box.height -= overBottom;
        target.clipBottom -= overBottom;
    }
}

// The side must be strictly larger than the box, because DrawTile also uses the column and row
// just past it. The search takes the first match, so TextureSides has to be in ascending order;
// larger boxes get the last side and are tiled.
std::int32_t CSpwData::TextureSideFor(const SprRect& box)
{
    const std::int32_t m = std::max(box.width, box.height);
    for (const std::int32_t side : TextureSides)
        if (side > m)
            return side;
    return TextureSides.back();
}

std::vector<CSpwData::Tile> CSpwData::TilesFor(const SprRect& box, const SprTarget& clip)
{
    std::vector<Tile> tiles;
    if (box.width <= 0 || box.height <= 0)
        return tiles;
    if (std::max(box.width, box.height) < TextureSides.back()) {
        // A box that fits in one texture has no neighbour to overlap, so its extra is 0.
        tiles.push_back({box, clip.clipTop, clip.clipBottom, clip.clipLeft, clip.clipRight, 0});
        return tiles;
    }
    // Rounds up, so a box one pixel wider than TileSide gets two columns, the second a single
    // pixel wide.
    const std::int32_t columns = (box.width + TileSide - 1) / TileSide;
    const std::int32_t rows = (box.height + TileSide - 1) / TileSide;
    for (std::int32_t c = 0; c < columns; ++c) {
        for (std::int32_t r = 0; r < rows; ++r) {
            const std::int32_t x = box.x + TileSide * c;
            const std::int32_t y = box.y + TileSide * r;
            const SprRect tile{x, y, std::min(box.width - TileSide * c, TileSide),
                               std::min(box.height - TileSide * r, TileSide)};
            if (tile.width <= 0 || tile.height <= 0)
                continue;
            tiles.push_back({tile, y, y + TileSide, x, x + TileSide, 1});
        }
    }
    return tiles;
}
