/*
 * Gives movies their shared presentation: the current picture is copied to a target surface,
 * optionally with black bands around it. PresentFrame locks the target, paints the bands, locks
 * the image and hands the pixels to MoviePicture, which draws them directly or through the scaling
 * image. The texture rectangle helper is separate and depends only on the size passed in.
 */
#include "ui/video/Movie.h"

#include "core/Core.h"
#include "display/surface/SurfaceDraw.h"
#include "ui/video/MoviePicture.h"

#include <algorithm>

namespace {

int PowerOfTwoAtLeast(int value)
{
    // Values of 1 or less give 1, and an exact power is returned unchanged: 512 stays 512, 640
    // becomes 1024.
    int power = 1;
    while (power < value)
        power *= 2;
    return power;
}

} // namespace

CVector4 CMovie::TextureRectangle(int width, int height)
{
    // A 640 x 480 picture in a 1024 x 512 texture covers 0.625 of the width and 0.9375 of the
    // height.
    return {0.0f, 0.0f, static_cast<float>(width) / static_cast<float>(PowerOfTwoAtLeast(width)),
            static_cast<float>(height) / static_cast<float>(PowerOfTwoAtLeast(height))};
}

void CMovie::FillBorders(Tarnwel::CSurface& target, const CClipRect& rectangle, LONG lastColumn, LONG lastRow,
                         LONG bottomFrom, LONG rightFrom)
{
    const CColor black(0xFF000000u);
    // Edges are inclusive, hence the steps of one. The top and bottom bands span the full width
    // and the side bands only the picture's rows, so corners are not painted twice.
    if (rectangle.top > 0)
        SurfaceFillRect(target, CClipRect(0, 0, lastColumn, rectangle.top - 1), black);
    if (rectangle.bottom < bottomFrom)
        SurfaceFillRect(target, CClipRect(0, rectangle.bottom + 1, lastColumn, lastRow), black);
    if (rectangle.left > 0)
        SurfaceFillRect(target, CClipRect(0, rectangle.top, rectangle.left - 1, rectangle.bottom), black);
    if (rectangle.right < rightFrom)
        SurfaceFillRect(target, CClipRect(rectangle.right + 1, rectangle.top, lastColumn, rectangle.bottom), black);
}

void CMovie::PresentFrame(Tarnwel::CSurface* target, const CClipRect& rectangle, bool clearBorders)
{
    CImageBuffer* image = GetImage();
    CCore* core = CCore::GetInstance();
    if (!target || !core || !image || image->IsEmpty() || GetCurrentFrame() == 0)
        return;
    const LONG width = LONG(core->GetScreenWidth());
    const LONG height = LONG(core->GetScreenHeight());
    // One lock for the borders and the picture.
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(target, Tarnwel::SurfaceLockWrite);
    if (clearBorders)
        FillBorders(*target, rectangle, width - 1, height - 1, height, width);
    locks.Lock(image, Tarnwel::SurfaceLockRead);
    // Tested only after both locks.
    if (!target->bits || !image->bits)
        return;
    // The copy never passes the target or the picture.
    const int copyWidth = int(std::min(target->width, image->width));
    const int copyHeight = int(std::min(target->height, image->height));
    const MoviePicture picture{static_cast<const std::uint8_t*>(image->bits), copyWidth, copyHeight, 4,
                               int(image->pitch)};
    if (m_scaleSetting == 0)
        picture.Present(*target, rectangle);
    else
        picture.PresentScaled(*target, m_scalingImage, m_scaleSetting == 1024);
}
