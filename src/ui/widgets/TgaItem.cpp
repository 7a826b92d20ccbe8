/*
 * Loads a TGA picture into a 16-bit surface and stretches it onto the widget's target surface at
 * each paint. Create goes through Load to ReadPicture, and Load falls back on MakePlaceholder when
 * that returns false or throws; the size in screen fractions then goes to Init. OnPaint asks
 * GetPaintRect for the destination and copies the whole picture there. m_created ties the two
 * halves: a paint before the first successful Create, or after Reset, draws nothing.
 */
#include "ui/widgets/TgaItem.h"

#include "core/Core.h"
#include "display/image/ImageBuffer.h"
#include "display/image/Tga.h"
#include "display/surface/PixelConvert.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/SurfaceDraw.h"
#include "foundation/DebugLog.h"

#include <cmath>
#include <exception>
#include <ios>
#include <ostream>

namespace {

// Creation flags of the picture: a 2D texture for paletted pictures and the placeholder, an
// offscreen surface for true-colour ones.
constexpr DWORD TextureFlags = 0x11;
constexpr DWORD OffscreenFlags = 0;

void WriteMissing(const char* file) { DebugStream << "Missing : " << (file != nullptr ? file : "") << std::endl; }

} // namespace

CTgaItem::~CTgaItem() { CTgaItem::Reset(); }

void CTgaItem::Reset()
{
    m_picture.Release();
    m_created = false;
    CItem::Reset();
}

bool CTgaItem::Create(const char* name, const char* file, Tarnwel::CSurface* surface, float x, float y,
                      const std::uint32_t* colour)
{
    (void)surface;
    m_keyColour = colour != nullptr ? *colour : 0;
    try {
        Load(file);
    } catch (const std::exception& error) {
        // The device refused the placeholder too.
        DebugLog("%s", error.what());
        m_picture.Release();
        return false;
    }
    const CCore& core = *CCore::GetInstance();
    // A 64-pixel picture on a 640-pixel screen gives a width of 0.1. GetPaintRect does not use
    // this size; it works from the picture's pixels.
    const float width = static_cast<float>(m_picture.width) / static_cast<float>(core.GetScreenWidth());
    const float height = static_cast<float>(m_picture.height) / static_cast<float>(core.GetScreenHeight());
    if (!Init(name, x, y, width, height))
        return false;
    m_created = true;
    return true;
}

void CTgaItem::Load(const char* file)
{
    bool read = false;
    try {
        read = ReadPicture(file);
    } catch (const std::exception& error) {
        DebugLog("%s", error.what());
    }
    // Outside the try, so an exception from the placeholder goes up to Create, which gives up; one
    // from the read ends here as a checkerboard.
    if (!read)
        MakePlaceholder();
}

bool CTgaItem::ReadPicture(const char* file)
{
    if (file == nullptr || *file == '\0') {
        WriteMissing(file);
        return false;
    }
    CFileManager& files = CCore::GetInstance()->GetFileManager();
    std::istream* stream = files.OpenStream(file, std::ios::in | std::ios::binary);
    if (stream == nullptr) {
        WriteMissing(file);
        return false;
    }
    DebugStream << "Loading : " << file << std::endl;
    m_picture.Release();
    CImageBuffer image;
    CImageBuffer palette;
    const bool read = ReadTgaImage(*stream, image, palette);
    // Closed before the result is looked at, so a refused file's stream is closed too.
    files.CloseStream(stream);
    // A file the reader refuses is as good as missing.
    if (!read) {
        WriteMissing(file);
        return false;
    }
    // Paletted pictures get a format with one bit of alpha, true-colour ones a format with none.
    if (GetPixelFormat(image.format).Has(PffPalette)) {
        if (!m_picture.Create(image.width, image.height, PF_A1R5G5B5, TextureFlags))
            return false;
        ConvertSurfacePalette(&m_picture, &image, &palette);
        return true;
    }
    if (!m_picture.Create(image.width, image.height, PF_R5G6B5, OffscreenFlags))
        return false;
    ConvertSurface(&m_picture, &image);
    return true;
}

void CTgaItem::MakePlaceholder()
{
    if (!m_picture.Create(PlaceholderSide, PlaceholderSide, PF_R8G8B8, TextureFlags))
        return;
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&m_picture, Tarnwel::SurfaceLockWrite);
    SurfaceFillCheckerboard(m_picture, PlaceholderCell);
}

//-- Drawing

bool CTgaItem::GetPaintRect(CClipRect& rect)
{
    Tarnwel::CSurface* target = GetTargetSurface();
    if (!IsVisible() || !m_created || target == nullptr || m_picture.width == 0 || m_picture.height == 0)
        return false;
    const CCore& core = *CCore::GetInstance();
    const CCamera& design = core.GetCamera(1);
    // The camera's clip bounds are inclusive, hence the + 1: 0 to 639 is 640 wide.
    const float designWidth = float(design.GetClipRight() - design.GetClipLeft() + 1);
    const float designHeight = float(design.GetClipBottom() - design.GetClipTop() + 1);
    if (designWidth <= 0 || designHeight <= 0)
        return false;
    const float screenWidth = float(core.GetScreenWidth());
    const float screenHeight = float(core.GetScreenHeight());
    const float x = screenWidth * GetX();
    const float y = screenHeight * GetY();
    // A 100-pixel picture on a 1280-pixel screen with a 640-wide design comes out 200 wide. With
    // GetX() at 0.25 the rectangle runs from 320 to 519, as its right and bottom are the last
    // pixels covered.
    const float width = std::trunc(screenWidth * float(m_picture.width) / designWidth);
    const float height = std::trunc(screenHeight * float(m_picture.height) / designHeight);
    rect = CClipRect(LONG(x + 0.5f), LONG(y + 0.5f), LONG(x + width - 1.0f), LONG(y + height - 1.0f));
    // One shared pixel is enough: on a target 640 wide a left of 639 passes and 640 does not.
    return rect.top <= LONG(target->height) - 1 && rect.bottom >= 0 && rect.right >= 0 &&
           rect.left <= LONG(target->width) - 1;
}

void CTgaItem::OnPaint()
{
    CClipRect rect;
    if (!GetPaintRect(rect))
        return;
    // Only the core's own surfaces take a copy.
    auto* target = dynamic_cast<Tarnwel::CDirectDrawSurface*>(GetTargetSurface());
    if (target == nullptr)
        return;
    const CClipRect whole(0, 0, LONG(m_picture.width) - 1, LONG(m_picture.height) - 1);
    Tarnwel::CDirectDrawSurface::Blt(target, rect, &m_picture, whole, 0);
}
