/*
 * Tints the finished frame by one of two paths, chosen at each Draw from the core's rendering
 * mode. The Direct3D path draws a blended quad inside a pushed render state. The software path
 * copies the screen into the filter's surface, adds the colour there and copies the result back.
 * For 16-bit pixels the add goes through static tables, which CreateSurface builds for the
 * surface's layout and which must exist before AddColor16 runs; 32-bit pixels are added directly.
 */
#include "ui/fades/ColorFilter.h"

#include "core/Core.h"
#include "display/device/DebugRect.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "display/surface/PixelAccess.h"
#include "display/surface/PixelFormat.h"
#include "ui/ScreenQuad.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace RenderStateValues;

// Zero until BuildAddTables runs; AddColor16 would then write 0 to every pixel.
CColorFilter::AddTable CColorFilter::s_blue{};
CColorFilter::AddTable CColorFilter::s_green{};
CColorFilter::AddTable CColorFilter::s_red{};

namespace {

// The filter's copy of the screen: an offscreen surface in system memory.
constexpr DWORD FilterSurfaceFlags = Tarnwel::DrawableSystemMemory;

// Keeps a component within the tables' first index: 40 becomes 31 and -3 becomes 0.
int FiveBits(int component) { return std::clamp(component, 0, CColorFilter::TableComponents - 1); }

} // namespace

CColorFilter::~CColorFilter() { Release(); }

// The colour must not be null. The old surface goes first, so a new one matches the present screen
// size; a failure to make it is not reported, as DrawSoftware tries again.
bool CColorFilter::Create(const CColor* colour)
{
    m_surface.Release();
    m_colour = *colour;
    if (!CCore::GetInstance()->IsHardwareRendering())
        CreateSurface();
    return true;
}

bool CColorFilter::HasSurface() const { return m_surface.GetSurface() != nullptr || m_surface.GetTexture() != nullptr; }

void CColorFilter::CreateSurface()
{
    CCore& core = *CCore::GetInstance();
    if (!m_surface.Create(core.GetScreenWidth(), core.GetScreenHeight(), core.GetSpriteTextureFormat(),
                          FilterSurfaceFlags))
        return;
    // The tables follow the filter's own pixels, whatever the screen's are.
    const unsigned green = CountMaskBits(GetPixelFormat(m_surface.format).c1);
    // Five green bits mean 5-5-5 pixels, anything else is taken as 5-6-5. A 32-bit format gets
    // tables as well, but AddColor32 does not read them.
    BuildAddTables(green == 5 ? 15 : 16);
}

//-- Drawing

void CColorFilter::Draw()
{
    if (CCore::GetInstance()->IsHardwareRendering())
        DrawDirect3D();
    else
        DrawSoftware();
}

void CColorFilter::DrawDirect3D() const
{
    CRenderState::Push(false);
    CRenderState::SetDepthWrite(false);
    CRenderState::SetDepthTest(DepthOff);
    CRenderState::SetCullMode(CullNone);
    constexpr float Byte = 1.0f / 255.0f;
    CRenderState::SetColor(CVector4(float(m_colour.Red()) * Byte, float(m_colour.Green()) * Byte,
                                    float(m_colour.Blue()) * Byte, float(m_colour.Alpha()) * Byte));
    CRenderState::EnableColor(true);
    SetScreenTransforms();
    CRenderState::SetFillMode(FillSolid);
    // Colour and alpha both come straight from the current colour set above, so no texture affects
    // the quad.
    CRenderState::SetTextureCombine(0, ArgCurrent, OpSelectArg1, ArgCurrent, ArgCurrent, OpSelectArg1, ArgCurrent);
    CRenderState::EnableBlending(true);
    // Additive ignores alpha: red 100 over red 200 saturates at 255. Otherwise alpha weighs the
    // two: 51 is 0.2, giving a fifth of the colour and four fifths of the frame.
    if (m_blendMode == Additive)
        CRenderState::SetBlendFunc(BlendOne, BlendAdd, BlendOne);
    else
        CRenderState::SetBlendFunc(BlendSourceAlpha, BlendAdd, BlendInverseSourceAlpha);
    const CDisplayMode& mode = CDisplay::GetMode();
    const CClipRect screen(0, 0, LONG(mode.width), LONG(mode.height));
    DrawDebugRect(&screen, 0.0f, true);
    CRenderState::Pop();
}

void CColorFilter::DrawSoftware()
{
    // Covers a filter whose surface was released, could not be made earlier, or was skipped
    // because Create ran under hardware rendering.
    if (!HasSurface())
        CreateSurface();
    auto* screen = dynamic_cast<Tarnwel::CDirectDrawSurface*>(CCore::GetInstance()->GetScreenSurface());
    if (!HasSurface() || screen == nullptr)
        return;
    Tarnwel::CDirectDrawSurface::Copy(&m_surface, screen, 0);
    {
        // The lock object lives only in this block, so it is destroyed before the copy back to the
        // screen.
        Tarnwel::CSurfaceLocks locks;
        locks.Lock(&m_surface, Tarnwel::SurfaceLockRead | Tarnwel::SurfaceLockWrite);
        if (m_surface.bits == nullptr)
            return;
        // Cuts 8-bit components to the 5 bits the adds take: 200 becomes 25, and anything below 8
        // adds nothing.
        const int red = int(m_colour.Red()) >> 3;
        const int green = int(m_colour.Green()) >> 3;
        const int blue = int(m_colour.Blue()) >> 3;
        const int width = int(m_surface.width);
        const int height = int(m_surface.height);
        // Only the two pixel sizes the adds know; any other is left alone, never overrun.
        switch (GetPixelFormat(m_surface.format).BytesPerPixel()) {
        case 2:
            AddColor16(m_surface.bits, red, green, blue, width, height, int(m_surface.pitch));
            break;
        case 4:
            AddColor32(m_surface.bits, red, green, blue, width, height, int(m_surface.pitch));
            break;
        default:
            return;
        }
    }
    Tarnwel::CDirectDrawSurface::Copy(screen, &m_surface, 0);
}

//-- The adds

void CColorFilter::BuildAddTables(int bits)
{
    if (bits != 15 && bits != 16)
        return;
    const bool wideGreen = bits == 16;
    const std::uint32_t greenMax = wideGreen ? 63 : 31;
    const std::uint32_t greenStep = wideGreen ? 2 : 1;
    const std::uint32_t redShift = wideGreen ? 3 : 2;
    const std::uint32_t redPlace = wideGreen ? 11 : 10;
    // Each entry holds a channel already added, saturated and shifted into place, so a pixel needs
    // three lookups and no clamping. In 5-6-5, green has 64 levels and so gets twice the
    // component: 50 plus component 10 is 70, stored as 63.
    for (std::uint32_t c = 0; c < std::uint32_t(TableComponents); ++c)
        for (std::uint32_t byte = 0; byte < std::uint32_t(TableBytes); ++byte) {
            s_blue[c][byte] = std::min<std::uint32_t>(31, (byte & 31) + c);
            s_green[c][byte] = std::min(greenMax, (byte & greenMax) + greenStep * c) << 5;
            s_red[c][byte] = std::min<std::uint32_t>(31, ((byte >> redShift) & 31) + c) << redPlace;
        }
}

void CColorFilter::AddColor16(void* bits, int red, int green, int blue, int width, int height, int pitch)
{
    const auto& blueAdd = s_blue[std::size_t(FiveBits(blue))];
    const auto& greenAdd = s_green[std::size_t(FiveBits(green))];
    const auto& redAdd = s_red[std::size_t(FiveBits(red))];
    auto* row = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < height; ++y, row += std::ptrdiff_t(pitch) * 2)
        for (std::size_t x = 0; x < std::size_t(std::max(width, 0)); ++x) {
            const DWORD p = PixelAccess::Load<2>(row, x);
            // The bytes overlap neighbouring channels, and the tables mask out the foreign bits.
            // The three results occupy separate bits, so adding them cannot carry. The unused top
            // bit of a 5-5-5 pixel comes out 0.
            PixelAccess::Store<2>(row, x, blueAdd[p & 0xFF] + redAdd[p >> 8] + greenAdd[(p >> 5) & 0xFF]);
        }
}

void CColorFilter::AddColor32(void* bits, int red, int green, int blue, int width, int height, int pitch)
{
    // Blue, green and red bytes get the component times 8, the fourth byte nothing.
    const std::uint32_t add =
        std::uint32_t(FiveBits(blue)) << 3 | std::uint32_t(FiveBits(green)) << 11 | std::uint32_t(FiveBits(red)) << 19;
    const std::size_t count = std::size_t(std::max(width, 0));
    auto* row = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < height; ++y, row += std::ptrdiff_t(pitch) * 4) {
        std::size_t x = 0;
#if defined(__SSE2__)
        // Sixteen pixels a step, four at a time with one packed saturating add each.
        const __m128i adds = _mm_set1_epi32(int(add));
        // A row of 23 pixels takes one step of sixteen here, one of four below, and three single
        // pixels in the last loop. Unaligned loads and stores let a row start at any address.
        for (; x + 16 <= count; x += 16) {
            auto* at = reinterpret_cast<__m128i*>(row + 4 * x);
            const __m128i a = _mm_adds_epu8(_mm_loadu_si128(at), adds);
            const __m128i b = _mm_adds_epu8(_mm_loadu_si128(at + 1), adds);
            const __m128i c = _mm_adds_epu8(_mm_loadu_si128(at + 2), adds);
            const __m128i d = _mm_adds_epu8(_mm_loadu_si128(at + 3), adds);
            _mm_storeu_si128(at, a);
            _mm_storeu_si128(at + 1, b);
            _mm_storeu_si128(at + 2, c);
            _mm_storeu_si128(at + 3, d);
        }
        for (; x + 4 <= count; x += 4) {
            auto* at = reinterpret_cast<__m128i*>(row + 4 * x);
            _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), adds));
        }
#endif
        // Does the whole row when SSE2 is not compiled in, with the same result as the packed
        // adds: a byte of 100 plus 200 stops at 255. Only three bytes are touched, as the fourth
        // has nothing to add.
        for (; x < count; ++x) {
            std::uint8_t pixel[4];
            std::memcpy(pixel, row + 4 * x, 4);
            for (int k = 0; k < 3; ++k)
                pixel[k] = std::uint8_t(std::min(255u, unsigned(pixel[k]) + ((add >> (8 * k)) & 0xFF)));
            std::memcpy(row + 4 * x, pixel, 4);
        }
    }
}
