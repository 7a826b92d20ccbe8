#include "ui/fades/ScriptFader.h"

#include "core/Core.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "script/ScriptManager.h"
#include "ui/ScreenQuad.h"

using namespace RenderStateValues;

void CScriptFader::SetDuration(const CFaderDuration& duration)
{
    CFader::SetDuration(duration);
    m_scriptHandle = duration.scriptHandle;
}

void CScriptFader::DrawOverlay() const
{
    const CClipRect rect = BeginFade();
    const float width = float(rect.right + 1);
    const float height = float(rect.bottom + 1);
    // The target is never captured and holds black: blended at the fade's opacity it darkens
    // the frame, where drawn opaque it would hide it for the whole fade.
    CRenderState::EnableBlending(true);
    CRenderState::SetBlendFunc(BlendSourceAlpha, BlendAdd, BlendInverseSourceAlpha);
    if (GetTarget() != nullptr) {
        CRenderState::SetTexture(0, GetTarget());
        DrawScreenQuad(rect, width, height);
    }
    constexpr float Byte = 1.0f / 255.0f;
    CRenderState::SetColor(CVector4(0.0f, 0.0f, 0.0f, float(Opacity()) * Byte));
    // Without a texture the display leaves stage 0 as it was: the overlay takes the vertex
    // colour, at the fade's opacity.
    CRenderState::SetTextureCombine(0, ArgDiffuse, OpModulate, ArgCurrent, ArgDiffuse, OpModulate, ArgCurrent);
    CRenderState::SetTexture(0, nullptr);
    DrawScreenQuad(rect, width, height);
    CRenderState::Pop();
}

bool CScriptFader::Draw()
{
    // The fade reads no capture, so a refused one does not end it.
    const bool done = EndsWithoutCapture();
    if (IsEnabled())
        DrawOverlay();
    if (GetProgress() >= 1.0f && m_scriptHandle != NoScript)
        CCore::GetInstance()->GetScriptManager().PostActionNotify(m_scriptHandle, "Fader", "Black", 0, 0);
    return done;
}
