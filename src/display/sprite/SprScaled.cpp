// The scaled road of CSpr: an image laid out in design pixels drawn onto a screen of another
// size, by screen size over design size at the nearest pixel, as pictures are scaled.

#include "display/sprite/Spr.h"

#include "display/DisplayLink.h"
#include "display/device/RenderState.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/Surface.h"
#include "foundation/Matrix.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Floor of v x to / from, from above 0; a from of 0 leaves v as it is.
LONG FloorScaled(std::int64_t v, std::int64_t to, std::int64_t from)
{
    if (from <= 0)
        return LONG(v);
    const std::int64_t product = v * to;
    return LONG(product >= 0 ? product / from : -((-product + from - 1) / from));
}

} // namespace

LONG SprScale::ToScreenX(LONG v) const { return FloorScaled(v, screenWidth, designWidth); }

LONG SprScale::ToScreenY(LONG v) const { return FloorScaled(v, screenHeight, designHeight); }

LONG SprScale::ToDesignX(LONG v) const
{
    return FloorScaled(2 * std::int64_t(v) + 1, designWidth, 2 * std::int64_t(screenWidth));
}

LONG SprScale::ToDesignY(LONG v) const
{
    return FloorScaled(2 * std::int64_t(v) + 1, designHeight, 2 * std::int64_t(screenHeight));
}

SprRect SprScale::ToScreen(const SprRect& rect) const
{
    const LONG left = ToScreenX(rect.x);
    const LONG top = ToScreenY(rect.y);
    return {left, top, ToScreenX(rect.x + rect.width) - left, ToScreenY(rect.y + rect.height) - top};
}

SprRect CSpr::DesignFrame(LONG x, LONG y, DWORD image, const SprScale& scale) const
{
    LONG info[4] = {};
    Spr_Gett(m_buffer.data(), LONG(image), info);
    const SprTarget target{nullptr, 0, -info[1], scale.designHeight + info[1], -info[0], scale.designWidth + info[0]};
    SprRect frame{};
    Spr_Getz(m_buffer.data(), &target, x, y, LONG(image), &frame);
    return frame;
}

void CSpr::GetScaledFrameRect(LONG x, LONG y, DWORD image, const SprScale& scale, SprRect& rect) const
{
    if (HasImage(image))
        rect = scale.ToScreen(DesignFrame(x, y, image, scale));
}

void CSpr::DrawScaled(Tarnwel::CSurface* surface, LONG x, LONG y, DWORD image, const SprScale& scale)
{
    if (!surface || !HasImage(image) || scale.designWidth <= 0 || scale.designHeight <= 0)
        return;
    if (!CDisplayLink::Get().IsHardwareRendering()) {
        DrawScaledSoftware(*surface, x, y, image, scale);
        return;
    }
    // The quads are laid out in design pixels and the model transform brings them to the
    // screen, pixel centres to pixel centres: x' = s (x + 0.5) - 0.5.
    const float sx = float(scale.screenWidth) / float(scale.designWidth);
    const float sy = float(scale.screenHeight) / float(scale.designHeight);
    const CMatrix model = CRenderState::GetTransform(CRenderState::MatrixModel);
    CMatrix scaled = model;
    scaled.Translate(C3DVector(0.5f * sx - 0.5f, 0.5f * sy - 0.5f, 0.0f));
    scaled.Scale(C3DVector(sx, sy, 1.0f));
    CRenderState::SetTransform(CRenderState::MatrixModel, scaled);
    const SprTarget design{nullptr, 0, 0, scale.designHeight, 0, scale.designWidth};
    DrawHardware(design, x, y, image, 0.0f, &scale);
    CRenderState::SetTransform(CRenderState::MatrixModel, model);
}

void CSpr::DrawScaledSoftware(Tarnwel::CSurface& surface, LONG x, LONG y, DWORD image, const SprScale& scale)
{
    const SprRect frame = DesignFrame(x, y, image, scale);
    const SprRect on = scale.ToScreen(frame);
    const LONG left = std::max<LONG>(on.x, 0);
    const LONG top = std::max<LONG>(on.y, 0);
    const LONG right = std::min<LONG>(on.x + on.width, LONG(surface.width));
    const LONG bottom = std::min<LONG>(on.y + on.height, LONG(surface.height));
    const std::size_t bytes = GetPixelFormat(surface.format).BytesPerPixel();
    if (frame.width <= 0 || frame.height <= 0 || left >= right || top >= bottom || bytes == 0)
        return;
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&surface, Tarnwel::SurfaceLockWrite);
    if (!surface.bits)
        return;
    auto* screen = static_cast<std::byte*>(surface.bits);
    const std::size_t screenRow = std::size_t(surface.pitch) * bytes;
    const std::size_t designRow = std::size_t(frame.width) * bytes;
    // The byte offsets each column takes its pixel from, worked out once for every row.
    std::vector<std::size_t> fromScreen(std::size_t(frame.width));
    for (LONG i = 0; i < frame.width; ++i)
        fromScreen[std::size_t(i)] =
            std::size_t(std::clamp<LONG>(scale.ToScreenX(frame.x + i), left, right - 1)) * bytes;
    std::vector<std::size_t> fromDesign(std::size_t(right - left));
    for (LONG sx = left; sx < right; ++sx)
        fromDesign[std::size_t(sx - left)] =
            std::size_t(std::clamp<LONG>(scale.ToDesignX(sx) - frame.x, 0, frame.width - 1)) * bytes;

    // What lies under the image, enlarged to design pixels, kept twice: drawn over and as it was.
    // Design rows from one screen row are copies of the first.
    std::vector<std::byte> drawn(designRow * std::size_t(frame.height));
    LONG previous = -1;
    for (LONG j = 0; j < frame.height; ++j) {
        std::byte* row = drawn.data() + std::size_t(j) * designRow;
        const LONG sy = std::clamp<LONG>(scale.ToScreenY(frame.y + j), top, bottom - 1);
        if (sy == previous) {
            std::memcpy(row, row - designRow, designRow);
            continue;
        }
        previous = sy;
        const std::byte* source = screen + std::size_t(sy) * screenRow;
        for (std::size_t i = 0; i < fromScreen.size(); ++i)
            std::memcpy(row + i * bytes, source + fromScreen[i], bytes);
    }
    const std::vector<std::byte> under = drawn;
    const SprTarget target{drawn.data(), frame.width, 0, frame.height, 0, frame.width};
    if (m_level == OpaqueLevel)
        Spr_Aff(m_buffer.data(), &target, x - frame.x, y - frame.y, LONG(image));
    else
        Spr_AffTrs(m_buffer.data(), &target, x - frame.x, y - frame.y, LONG(image), m_level);

    // Back on the screen only where the image changed a pixel, so the rest stays untouched.
    for (LONG sy = top; sy < bottom; ++sy) {
        const std::size_t rowOffset =
            std::size_t(std::clamp<LONG>(scale.ToDesignY(sy) - frame.y, 0, frame.height - 1)) * designRow;
        std::byte* out = screen + std::size_t(sy) * screenRow + std::size_t(left) * bytes;
        for (std::size_t i = 0; i < fromDesign.size(); ++i, out += bytes) {
            const std::size_t offset = rowOffset + fromDesign[i];
            if (std::memcmp(drawn.data() + offset, under.data() + offset, bytes) != 0)
                std::memcpy(out, drawn.data() + offset, bytes);
        }
    }
}
