#include "ui/fades/Fader.h"

#include "core/Core.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "display/surface/PixelFormat.h"
#include "foundation/DebugLog.h"
#include "ui/ScreenQuad.h"

#include <exception>

using namespace RenderStateValues;

namespace {

// Render targets: the back buffer can be copied into them.
constexpr DWORD FaderTextureFlags = TextureRenderTarget;
constexpr D3DCOLOR OpaqueBlack = 0xFF000000;

// The back buffer's own format: a window's is the desktop's, whatever depth the mode asks for,
// and the frame is copied into these textures as it stands.
DWORD BackBufferFormat()
{
    const CDirect3DDevice* device = CDisplay::GetDevice();
    if (device == nullptr)
        return CDisplay::GetMode().displayFormat;
    return FormatFromD3DFormat(device->GetPresentParameters().BackBufferFormat);
}

// A screen-sized texture held by reference, or null, after the display's line, when the
// device refuses it.
CDirect3D2DTexture* MakeScreenTexture()
{
    const CCore& core = *CCore::GetInstance();
    CDirect3D2DTexture* texture = nullptr;
    try {
        texture = CDisplay::Create2DTexture(core.GetScreenWidth(), core.GetScreenHeight(), BackBufferFormat(), 1,
                                            FaderTextureFlags, nullptr);
    } catch (const std::exception& error) {
        DebugLog("%s", error.what());
        return nullptr;
    }
    if (texture != nullptr)
        texture->IncrementReferenceCount();
    return texture;
}

void ClearToBlack(CDirect3D2DTexture* texture)
{
    IDirect3DTexture9* d3dTexture = texture != nullptr ? texture->GetTexture() : nullptr;
    IDirect3DSurface9* level = nullptr;
    if (d3dTexture == nullptr || FAILED(d3dTexture->GetSurfaceLevel(0, &level)))
        return;
    CDisplay::GetD3DDevice()->ColorFill(level, nullptr, OpaqueBlack);
    level->Release();
}

void DropTexture(CDirect3D2DTexture*& texture)
{
    if (texture == nullptr)
        return;
    texture->Release();
    texture->DecrementReferenceCount();
    texture = nullptr;
}

} // namespace

CFader::CFader() : m_source(MakeScreenTexture()), m_target(MakeScreenTexture()) { CFader::Refresh(); }

CFader::~CFader()
{
    DropTexture(m_source);
    DropTexture(m_target);
}

void CFader::Refresh()
{
    ClearToBlack(m_source);
    ClearToBlack(m_target);
}

//-- Timing

void CFader::Reset()
{
    m_startTime = NotStarted;
    m_captureRefused = false;
    CaptureSource();
    SetEnabled(false);
    m_finished = false;
}

void CFader::Finish()
{
    if (m_finished)
        return;
    m_progress = 1.0f;
    m_finished = true;
}

void CFader::Update(std::uint32_t time)
{
    const auto now = static_cast<std::int32_t>(time);
    if (m_startTime == NotStarted) {
        SetEnabled(true);
        m_startTime = now;
    }
    if (!m_enabled) {
        m_progress = 0.0f;
        return;
    }
    // A duration that is not above 0 is over at once; EndsNow ends it.
    if (m_duration <= 0)
        return;
    // The clock may wrap between the two readings.
    const auto elapsed = static_cast<std::int32_t>(time - static_cast<std::uint32_t>(m_startTime));
    m_progress = static_cast<float>(elapsed) / static_cast<float>(m_duration);
}

bool CFader::EndsNow()
{
    if (!CanDraw()) {
        Finish();
        return true;
    }
    return EndsWithoutCapture();
}

bool CFader::EndsWithoutCapture()
{
    // Written so that a NaN progress is over too.
    const bool inside = m_progress >= 0.0f && m_progress <= 1.0f;
    const bool over = !inside || m_duration <= 0;
    if (over)
        Finish();
    return over;
}

//-- Capture

void CFader::Capture(CDirect3D2DTexture* texture)
{
    if (texture == nullptr)
        return;
    try {
        CDisplay::CopyFrameBuffer(*texture);
    } catch (const std::exception& error) {
        DebugLog("%s", error.what());
        m_captureRefused = true;
    }
}

void CFader::CaptureTarget() { Capture(m_target); }

//-- Drawing

std::uint32_t CFader::Opacity() const
{
    const auto opacity = static_cast<std::uint32_t>(255 - static_cast<std::int32_t>(m_progress * 255.0f));
    return opacity > 255 ? 255 : opacity;
}

CClipRect CFader::BeginFade() const
{
    CRenderState::Push(false);
    const CDisplayMode& mode = CDisplay::GetMode();
    const CClipRect rect(0, 0, LONG(mode.width) - 1, LONG(mode.height) - 1);
    CRenderState::SetCullMode(CullNone);
    constexpr float Byte = 1.0f / 255.0f;
    CRenderState::SetColor(CVector4(1.0f, 1.0f, 1.0f, float(Opacity()) * Byte));
    CRenderState::EnableColor(true);
    SetScreenTransforms();
    CRenderState::SetFillMode(FillSolid);
    CRenderState::SetTextureCombine(0, ArgTexture, OpModulate, ArgCurrent, ArgTexture, OpModulate, ArgCurrent);
    // Each pixel samples its own texel's centre: point sampling gives the same picture as any
    // other filter, and the rasteriser's span kernels draw it many times faster.
    CRenderState::SetTextureWrap(0, WrapClamp, WrapClamp, WrapClamp);
    CRenderState::SetTextureFilter(0, FilterPoint, FilterPoint, FilterPoint);
    return rect;
}

void CFader::DrawCrossFade() const
{
    const CClipRect rect = BeginFade();
    const float width = float(rect.right + 1);
    const float height = float(rect.bottom + 1);
    CRenderState::SetTexture(0, m_target);
    DrawScreenQuad(rect, width, height);
    CRenderState::EnableBlending(true);
    CRenderState::SetBlendFunc(BlendSourceAlpha, BlendAdd, BlendInverseSourceAlpha);
    CRenderState::SetTexture(0, m_source);
    DrawScreenQuad(rect, width, height);
    CRenderState::Pop();
}

bool CFader::CanDraw() const { return !m_captureRefused && m_source != nullptr && m_target != nullptr; }

bool CFader::DrawFade(bool captureTarget)
{
    bool done = EndsNow();
    if (m_enabled) {
        if (captureTarget) {
            CaptureTarget();
            done = EndsNow() || done;
        }
        if (CanDraw())
            DrawCrossFade();
    }
    if (done)
        Release();
    return done;
}

bool CFader::Draw() { return DrawFade(true); }
