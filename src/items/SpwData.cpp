#include "items/SpwData.h"

#include "core/Core.h"
#include "core/world/FaceView.h"
#include "items/WarpItem.h"
#include "display/surface/Surface.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"

#include <algorithm>
#include <cstring>

namespace {

// The file's size, or 0 when it cannot be opened; no id is left open.
std::int64_t SizeOfFile(CFileManager& files, const char* name)
{
    std::uint32_t id = 0;
    std::int64_t size = 0;
    if (files.Open(id, name, "rb"))
        size = files.GetRemainingSize(id);
    files.Close(id);
    return size;
}

bool IsSoftware() { return !CCore::GetInstance()->IsHardwareRendering(); }

} // namespace

void CSpwData::Reset()
{
    m_buffer = {};
    m_name.clear();
    m_frameCount = 0;
}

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
    const std::int64_t size = SizeOfFile(CCore::GetInstance()->GetFileManager(), name);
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

bool CSpwData::SetWarp(CWarpItem* panorama)
{
    m_panorama = panorama;
    return panorama != nullptr;
}

bool CSpwData::IsDrawable(std::int32_t frame) const
{
    return !m_buffer.empty() && m_panorama != nullptr && frame >= 0 && frame < m_frameCount;
}

SprTarget CSpwData::FaceClip(const CFaceView& view)
{
    return {nullptr, 0, view.top, view.bottom + 1, view.left, view.right + 1};
}

void CSpwData::Draw(std::int32_t frame)
{
    if (!IsDrawable(frame))
        return;
    m_currentFrame = frame;
    if (!IsSoftware())
        return;
    const auto& views = m_panorama->GetFaceViews();
    for (int k = 0; k < int(views.size()); ++k) {
        const CFaceView& view = views[std::size_t(k)];
        Tarnwel::CSurface* face = CWarpItem::GetFaceSurface(k);
        if (!view.visible || face == nullptr)
            continue;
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
        masks[k].MarkRect({box.y, box.y + box.height - 1, box.x + box.width - 1, box.x});
    }
}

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
        tiles.push_back({box, clip.clipTop, clip.clipBottom, clip.clipLeft, clip.clipRight, 0});
        return tiles;
    }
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
