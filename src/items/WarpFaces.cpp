// The panorama's six faces: loading them from six TGA files or a JP6 container, converting
// the pictures into the face surfaces, and, in software mode, uploading the changed rows of
// the face images into the textures the cube is drawn with.

#include "items/WarpItem.h"

#include "core/Core.h"
#include "display/DisplayLink.h"
#include "display/image/Jp6Loader.h"
#include "display/image/Tga.h"
#include "display/surface/BlitRows.h"
#include "display/surface/PixelFormat.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <vector>

namespace {

// The position in this list is the face number, which also selects the entry of s_faceSurfaces.
constexpr const char* FaceCodes[CPanoramaFaces::FaceCount] = {"ft", "bk", "up", "dn", "lf", "rt"};
// The face code stands six characters before the four of the extension.
constexpr std::size_t FaceCodeFromEnd = 10;
constexpr const char* Jp6Version = "v2.00.00";
// Software face images keep this many pixels of slack at the end of each row.
constexpr LONG FacePitchSlack = 32;

// The largest face of the data qualities; a container's header cannot ask for more.
constexpr std::uint32_t MaxFaceSide = 1024;

// Square faces whose rows the converters take in whole groups of four pixels.
bool IsFaceSize(std::uint32_t width, std::uint32_t height)
{
    // 256, 768 and 1024 pass; 770 is not a multiple of four and 2048 is over the limit.
    return width > 0 && width % 4 == 0 && width == height && width <= MaxFaceSide;
}

// A 768 picture goes into a texture of 1024, which the device's texture rules favour.
DWORD TextureSide(DWORD side) { return side == 768 ? 1024 : side; }

using RowConverter = void (*)(const void*, void*, DWORD, DWORD, LONG);

// The converter from 24-bit pixels by the width of the destination's green channel.
RowConverter ConverterFor(DWORD format)
{
    // Null for other green widths, so the callers test the converter before using it.
    switch (CountMaskBits(GetPixelFormat(format).c1)) {
    case 5:
        return BlitRows24To555Dither;
    case 6:
        return BlitRows24To565Dither;
    case 8:
        return BlitRows24To32;
    default:
        return nullptr;
    }
}

void LockWork(Tarnwel::CSurface& image)
{
    // The flags state the kind of access and are set before the lock; UnlockWork clears them
    // before it unlocks.
    image.flags |= Tarnwel::SurfaceLockRead | Tarnwel::SurfaceLockWrite;
    image.VirtualLock(0);
}

void UnlockWork(Tarnwel::CSurface& image)
{
    image.flags &= ~Tarnwel::SurfaceLockBits;
    image.VirtualUnlock();
}

} // namespace

// The sprite library draws characters into the faces in its one layout, the sprite format's.
DWORD CWarpItem::TextureFormat() { return DWORD(CCore::GetInstance()->GetSpriteTextureFormat()); }

void CWarpItem::ChooseFaceSurfaces()
{
    const bool hardware = CCore::GetInstance()->IsHardwareRendering();
    for (int k = 0; k < CPanoramaFaces::FaceCount; ++k) {
        Face& face = s_faceSurfaces[std::size_t(k)];
        // With hardware rendering the faces are the textures themselves. In software they are the
        // memory images, which UploadChangedCells later copies into the textures.
        s_faces.SetFace(k, hardware ? static_cast<Tarnwel::CSurface*>(&face.texture) : &face.image);
    }
}

std::string CWarpItem::TgaFaceName(const std::string& file, int face)
{
    if (file.size() < FaceCodeFromEnd || face < 0 || face >= CPanoramaFaces::FaceCount)
        return "";
    std::string name = file;
    // Swaps the two letters that start ten characters from the end: for face 1, "hall_ft_001.tga"
    // becomes "hall_bk_001.tga". The given name may therefore be that of any of the six faces.
    name.replace(name.size() - FaceCodeFromEnd, 2, FaceCodes[face]);
    return name;
}

bool CWarpItem::LoadTgaFaces(const char* file)
{
    ChooseFaceSurfaces();
    const std::string panorama = file ? file : "";
    // A null file name has become an empty string and ends here too.
    if (panorama.size() < FaceCodeFromEnd)
        return false;
    CFileManager& files = CCore::GetInstance()->GetFileManager();
    bool changed = false;
    DWORD lastWidth = 0;
    for (int k = 0; k < CPanoramaFaces::FaceCount; ++k) {
        const std::string name = TgaFaceName(panorama, k);
        std::istream* stream = files.OpenStream(name.c_str(), std::ios::in | std::ios::binary);
        if (stream == nullptr)
            return false;
        CImageBuffer work;
        CImageBuffer palette;
        const bool read = ReadTgaImage(*stream, work, palette);
        // Closed before the result is looked at, so the returns below leave no stream open.
        files.CloseStream(stream);
        // Faces are 24-bit pictures.
        if (!read || work.format != PF_R8G8B8 || !IsFaceSize(work.width, work.height))
            return false;
        // Compared with the size from before this load, since s_faceSize is not touched inside the
        // loop. Writing it after the first face would make the other five look unchanged.
        changed = int(work.width) != s_faceSize;
        lastWidth = work.width;
        CDisplayLink::Get().UpdateDecorClock();
        LockWork(work);
        // The converter reads the work image's pixels, so the image stays locked during the call
        // and is unlocked before a failure returns.
        const bool converted = ConvertFace(k, work, changed);
        UnlockWork(work);
        if (!converted)
            return false;
    }
    if (changed)
        s_faceSize = int(lastWidth);
    return true;
}

bool CWarpItem::AllocJP6Loader(std::unique_ptr<CJP6Loader>& loader)
{
    // A constructor that throws and a refused version end the same way: the loader is reset, a
    // line is logged and false is returned.
    try {
        loader = std::make_unique<CJP6Loader>();
        if (loader->CheckVersion(Jp6Version))
            return true;
    } catch (const std::exception&) {
    }
    loader.reset();
    DebugLog("Erreur( CWarpItem \\ AllocJP6Loader ) : Erreur allocation loader JP6 !\n");
    return false;
}

bool CWarpItem::Loadpanorama(const char* file)
{
    ChooseFaceSurfaces();
    std::unique_ptr<CJP6Loader> loader;
    if (!AllocJP6Loader(loader)) {
        DebugLog("Erreur( CWarpItem \\ Loadpanorama ) : Erreur alloc JP6 loader!\n");
        return false;
    }
    if (!loader->Open(file ? file : "")) {
        DebugLog("Erreur( CWarpItem \\ Loadpanorama ) : Erreur ouverture fichier %s !", file ? file : "");
        return false;
    }
    const DWORD width = loader->GetWidth();
    const DWORD height = loader->GetHeight();
    if (!IsFaceSize(width, height)) {
        loader->Close();
        return false;
    }
    // One 24-bit picture serves all six faces in turn. Its pitch is exactly its width, without the
    // slack the software faces have.
    CImageBuffer work(width, height, PF_R8G8B8, LONG(width), 1);
    if (work.IsEmpty()) {
        loader->Close();
        return false;
    }
    // Must be worked out before the next line overwrites the old size; the result then holds for
    // all six faces.
    const bool changed = int(width) != s_faceSize;
    s_faceSize = int(width);
    for (int k = 0; k < CPanoramaFaces::FaceCount; ++k) {
        CDisplayLink::Get().UpdateDecorClock();
        LockWork(work);
        // A face that does not decode would show whatever the work image held before.
        const bool read = loader->ReadFace(&work);
        const bool converted = read && ConvertFace(k, work, changed);
        UnlockWork(work);
        if (!converted) {
            // Some faces may already hold the new picture. Forgetting the size keeps the next load
            // from taking this one's width as the size of a complete set.
            s_faceSize = NoFaceSize;
            loader->Close();
            return false;
        }
    }
    work.Release();
    loader->Close();
    return true;
}

bool CWarpItem::MakeTexture(Face& face, DWORD width, DWORD height, DWORD format)
{
    // An existing texture is kept when its size and format already match; otherwise a new one is
    // created, and success requires that it really has a device texture.
    if (face.texture.GetTexture() != nullptr && face.texture.width == width && face.texture.height == height &&
        face.texture.format == format)
        return true;
    return face.texture.Create(width, height, format, Tarnwel::DrawableTexture) && face.texture.GetTexture() != nullptr;
}

// Converts the 24-bit work image, which the caller must have locked, into face k: straight into
// the texture with hardware rendering, or into the memory image in software. Exceptions are logged
// and become false.
bool CWarpItem::ConvertFace(int k, Tarnwel::CSurface& work, bool changed)
{
    Face& face = s_faceSurfaces[std::size_t(k)];
    const DWORD width = work.width;
    const DWORD height = work.height;
    const DWORD format = TextureFormat();
    const RowConverter convert = ConverterFor(format);
    if (work.bits == nullptr)
        return false;
    try {
        if (CCore::GetInstance()->IsHardwareRendering()) {
            // Reused only when it has the picture's size, so the rows always fit.
            const DWORD side = TextureSide(width);
            // The side alone does not show every change: going from 768 to 1024 keeps a texture
            // side of 1024, and only the changed flag forces a new texture.
            if (changed || face.texture.width != side || face.texture.height != TextureSide(height))
                face.texture.Release();
            if (!MakeTexture(face, side, TextureSide(height), format))
                return false;
            face.texture.LockViewport(nullptr);
            // The texture's own pitch is passed because its rows can be longer than the picture's:
            // a 768 picture fills only the first 768 pixels of 768 rows in a 1024 texture.
            if (convert && face.texture.bits)
                convert(work.bits, face.texture.bits, width, height, face.texture.pitch);
            face.texture.UnlockViewport(0);
            return true;
        }
        if (changed || face.image.IsEmpty() || face.image.width != width || face.image.height != height ||
            face.image.format != format) {
            // The format number is cast only if the pixel format table answers with that same id.
            // The pitch is in pixels: a 512 face gets rows of 544.
            face.image.Recreate(width, height, GetPixelFormat(format).id == format ? EPixelFormat(format) : PF_UNKNOWN,
                                LONG(width) + FacePitchSlack, 1);
            if (face.image.IsEmpty())
                return false;
        }
        face.image.flags |= Tarnwel::SurfaceLockWrite;
        face.image.VirtualLock(0);
        if (convert && face.image.bits)
            convert(work.bits, face.image.bits, width, height, face.image.pitch);
        face.image.flags &= ~Tarnwel::SurfaceLockBits;
        face.image.VirtualUnlock();
        // The drawing takes the whole picture into the face's texture.
        face.uploadAll = true;
        return true;
    } catch (const std::exception& error) {
        DebugLog("%s", error.what());
        return false;
    }
}

// Brings the face's texture up to date with its memory image. It copies the cells marked this
// frame together with those marked last frame, then keeps this frame's marks for the next call.
void CWarpItem::UploadChangedCells(int k, const CFaceCellMask& mask)
{
    Face& face = s_faceSurfaces[std::size_t(k)];
    if (face.image.IsEmpty())
        return;
    const DWORD side = TextureSide(face.image.width);
    // A face that was loaded but never drawn has no texture yet, so it is made here on first use.
    if (face.texture.GetTexture() == nullptr || face.texture.width != side ||
        face.texture.format != face.image.format) {
        try {
            face.texture.Release();
            if (!MakeTexture(face, side, TextureSide(face.image.height), face.image.format))
                return;
        } catch (const std::exception& error) {
            DebugLog("%s", error.what());
            return;
        }
        // A new texture holds none of the picture, so copying the marked cells alone would not be
        // enough.
        face.uploadAll = true;
    }
    // Only the part both surfaces have is copied: a 768 image in a 1024 texture gives 768 rows.
    const int rows = int(std::min(face.image.height, face.texture.height));
    const std::size_t bytesPerPixel = GetPixelFormat(face.image.format).BytesPerPixel();
    const std::size_t width = std::min(face.image.width, face.texture.width);
    // Cells changed since the last upload: under this frame's sprites, and under the previous
    // frame's, which the restore has made clean again.
    std::vector<std::uint64_t>& previous = face.previousRows;
    // The old row masks can be joined with the new ones only if both have the same number of rows
    // and the same cell width. Otherwise the whole face is copied and the history starts again.
    const bool sameCells = previous.size() == mask.rowMasks.size() && face.previousCellWidth == mask.cellWidth;
    // Starts as an empty range, with first past last, which the tests below can only widen. If it
    // stays empty, nothing is locked or copied.
    int first = rows;
    int last = -1;
    if (face.uploadAll || !sameCells) {
        first = 0;
        last = rows - 1;
    }
    if (mask.marked) {
        first = std::min(first, mask.firstRow);
        last = std::max(last, mask.lastRow);
    }
    if (face.previousFirst <= face.previousLast) {
        first = std::min(first, face.previousFirst);
        last = std::max(last, face.previousLast);
    }
    first = std::max(first, 0);
    last = std::min(last, rows - 1);
    // Kept in a local because the flag is cleared on the next line, before the copy needs it.
    const bool whole = face.uploadAll || !sameCells;
    face.uploadAll = false;

    try {
        if (first <= last) {
            face.image.flags |= Tarnwel::SurfaceLockRead;
            face.image.VirtualLock(0);
            face.texture.LockViewport(nullptr);
            const auto* source = static_cast<const std::uint8_t*>(face.image.bits);
            auto* target = static_cast<std::uint8_t*>(face.texture.bits);
            // Pitches count pixels, so they are turned into bytes here; the two surfaces can have
            // different row lengths.
            const std::size_t sourceRow = std::size_t(face.image.pitch) * bytesPerPixel;
            const std::size_t targetRow = std::size_t(face.texture.pitch) * bytesPerPixel;
            for (int y = first; source && target && y <= last; ++y) {
                const std::uint8_t* from = source + std::size_t(y) * sourceRow;
                std::uint8_t* to = target + std::size_t(y) * targetRow;
                if (whole) {
                    std::memcpy(to, from, width * bytesPerPixel);
                    continue;
                }
                const std::size_t r = std::size_t(y);
                // Other layouts took the whole-row path above, so here both masks have the same
                // rows and the same cell width, and their bits can be joined directly.
                std::uint64_t bits = (r < mask.rowMasks.size() ? mask.rowMasks[r] : 0) | previous[r];
                // Cell c is bit 63 - c; walk the runs from the left.
                while (bits != 0) {
                    const unsigned c = unsigned(std::countl_zero(bits));
                    const unsigned n = unsigned(std::countl_one(bits << c));
                    // With cells 2, 3 and 4 set, c is 2 and n is 3, so the run is three ones
                    // shifted left by 59, covering bits 61 to 59. A run of 64 is handled apart,
                    // since shifting a 64-bit value by 64 is undefined.
                    const std::uint64_t run =
                        n == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << n) - 1) << (64 - c - n);
                    bits &= ~run;
                    const std::size_t x = std::size_t(c) * mask.cellWidth;
                    if (x < width) {
                        // The last cell may reach past the picture: with cells 16 wide and a width
                        // of 40, cells 2 to 4 start at pixel 32 and only 8 pixels are copied.
                        const std::size_t count = std::min<std::size_t>(std::size_t(n) * mask.cellWidth, width - x);
                        std::memcpy(to + x * bytesPerPixel, from + x * bytesPerPixel, count * bytesPerPixel);
                    }
                }
            }
            face.texture.UnlockViewport(0);
            face.image.flags &= ~Tarnwel::SurfaceLockBits;
            face.image.VirtualUnlock();
        }
    } catch (const std::exception& error) {
        DebugLog("%s", error.what());
    }

    // This frame's cells become the previous frame's.
    if (!sameCells) {
        previous.assign(mask.rowMasks.size(), 0);
        face.previousCellWidth = mask.cellWidth;
    } else if (face.previousFirst <= face.previousLast) {
        // Only rows in the old range can hold bits, so clearing those empties the whole mask
        // without touching the rest.
        std::fill(previous.begin() + face.previousFirst, previous.begin() + face.previousLast + 1, 0);
    }
    // First above last means no rows, so a frame without marks adds nothing to the next upload.
    face.previousFirst = 1;
    face.previousLast = 0;
    if (mask.marked && !mask.rowMasks.empty()) {
        // The range is cut to the rows the mask has, because it indexes both vectors in the copy
        // below.
        face.previousFirst = std::max(mask.firstRow, 0);
        face.previousLast = std::min(mask.lastRow, int(mask.rowMasks.size()) - 1);
        std::copy(mask.rowMasks.begin() + face.previousFirst, mask.rowMasks.begin() + face.previousLast + 1,
                  previous.begin() + face.previousFirst);
    }
}

void CWarpItem::ReleaseFaces()
{
    // Forgets the size along with the surfaces, so the next load does not compare itself with
    // faces that are gone.
    s_faceSize = NoFaceSize;
    for (Face& face : s_faceSurfaces) {
        if (CCore::GetInstance()->IsHardwareRendering()) {
            face.texture.Release();
            continue;
        }
        face.image.Release();
        // The texture it was drawn through goes with it.
        face.texture.Release();
    }
}
