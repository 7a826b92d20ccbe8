/*
 * Loads a sprite file into memory and draws, measures and hit-tests its images through the Spr_
 * library functions. Until Load succeeds, HasImage is false and those calls return early. Draw
 * splits on the rendering mode: software writes into the locked surface, while DrawHardware first
 * converts the position from display to interface pixels. GetFrameRect makes the same conversion,
 * so its rectangle follows what is drawn.
 */
#include "display/sprite/Spr.h"

#include "display/DisplayLink.h"
#include "display/sprite/SprLib.h"
#include "display/surface/Surface.h"
#include "foundation/Camera.h"
#include "foundation/CoreLink.h"
#include "foundation/DebugLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// v * to / from on single-precision floats, truncated; a zero from leaves v as it is.
LONG Rescale(LONG v, int to, int from)
{
    if (from == 0)
        return v;
    // The product is taken in 64 bits because it can exceed a LONG. For example, 100 * 800 / 640
    // gives 125, and -3 * 1 / 2 gives -1, cut towards zero.
    const float q = float(std::int64_t(v) * to) / float(from);
    // The upper bound is the largest float below 2^31; 2147483647 would round up to 2^31, which
    // LONG cannot hold.
    return LONG(std::clamp(std::trunc(q), -2147483648.0f, 2147483520.0f));
}

} // namespace

SprPoint CSpr::ScaleToInterface(LONG x, LONG y)
{
    const CDisplayLink& core = CDisplayLink::Get();
    const CCamera& display = core.GetCamera(0);
    const CCamera& ui = core.GetCamera(1);
    return {Rescale(x, ui.GetWidth(), display.GetWidth()), Rescale(y, ui.GetHeight(), display.GetHeight())};
}

void CSpr::Release()
{
    m_buffer = {};
    m_name.clear();
    m_count = 0;
}

bool CSpr::Load(const char* name)
{
    if (!name || std::strlen(name) >= SPR_NAME_LIMIT)
        return false;
    const std::int64_t size = SizeOfSpriteFile(CCoreLink::Get().GetFileManager(), name);
    if (size <= 0 || size > 0x7FFFFFFF)
        return false;
    // The work is done on a local buffer, and the members change only after the last step that can
    // fail.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
    if (Spr_Load(name, buffer.data(), DWORD(buffer.size())) != 0)
        return false;
    // The pool textures are a8r8g8b8 on either display depth, so their alpha survives.
    if (CDisplayLink::Get().IsHardwareRendering())
        Spr_TexturePal32(buffer.data());
    m_buffer = std::move(buffer);
    m_name = name;
    m_count = DWORD(Spr_GetNb(m_buffer.data()));
    m_level = OpaqueLevel;
    return true;
}

void CSpr::SetTransparency(LONG level)
{
    if (level >= 0 && level <= OpaqueLevel)
        m_level = level;
}

SprTarget CSpr::TargetOf(const Tarnwel::CSurface& surface) const
{
    return {surface.bits,
            surface.pitch,
            m_clipTop == -1 ? 0 : m_clipTop,
            m_clipBottom == -1 ? LONG(surface.height) : m_clipBottom,
            m_clipLeft == -1 ? 0 : m_clipLeft,
            m_clipRight == -1 ? LONG(surface.width) : m_clipRight};
}

void CSpr::Draw(Tarnwel::CSurface* surface, LONG x, LONG y, DWORD image, bool locked, float depth)
{
    if (!surface || !HasImage(image))
        return;
    if (CDisplayLink::Get().IsHardwareRendering()) {
        DrawHardware(TargetOf(*surface), x, y, image, depth);
        return;
    }
    Tarnwel::CSurfaceLocks locks;
    if (!locked)
        locks.Lock(surface, Tarnwel::SurfaceLockWrite);
    // Built after the lock, because it copies bits and pitch from the surface and would miss
    // values the lock changes.
    const SprTarget target = TargetOf(*surface);
    if (m_level == OpaqueLevel)
        Spr_Aff(m_buffer.data(), &target, x, y, LONG(image));
    else
        Spr_AffTrs(m_buffer.data(), &target, x, y, LONG(image), m_level);
}

void CSpr::DrawCentered(Tarnwel::CSurface* surface, DWORD image, bool locked)
{
    // The position is the surface's midpoint, rounded down, with no allowance here for the image's
    // size. Depth 0 turns the depth test off in hardware mode.
    if (surface)
        Draw(surface, LONG(surface->width / 2), LONG(surface->height / 2), image, locked, 0.0f);
}

void CSpr::GetFrameRect(const Tarnwel::CSurface* surface, LONG x, LONG y, DWORD image, SprRect& rect) const
{
    if (!surface || !HasImage(image))
        return;
    // info[0] serves as the width and info[1] as the height: a 50 x 20 image on a 640 x 480
    // surface gets a clip of -50 to 690 across and -20 to 500 down.
    LONG info[4] = {};
    Spr_Gett(m_buffer.data(), LONG(image), info);
    // Widened by the image size so the rectangle is whole even partly off the surface.
    const SprTarget target{
        nullptr, 0, -info[1], LONG(surface->height) + info[1], -info[0], LONG(surface->width) + info[0]};
    // One frame rectangle serves both modes; hardware positions are in interface pixels.
    if (CDisplayLink::Get().IsHardwareRendering()) {
        const SprPoint at = ScaleToInterface(x, y);
        x = at.x;
        y = at.y;
    }
    Spr_Getz(m_buffer.data(), &target, x, y, LONG(image), &rect);
}

bool CSpr::Collision(DWORD unused, LONG px, LONG py, LONG x, LONG y, DWORD image) const
{
    (void)unused;
    if (!HasImage(image))
        return false;
    const SprPoint point{px, py};
    return Spr_Collision(m_buffer.data(), &point, x, y, LONG(image)) == 1;
}

void CSpr::DrawFront(DWORD, DWORD, DWORD, DWORD) { DebugStream << "CSpr :: DrawFront\n"; }
