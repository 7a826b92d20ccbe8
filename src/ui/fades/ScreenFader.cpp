/*
 * Has the target captured just once, at the first enabled draw after Reset.
 */
#include "ui/fades/ScreenFader.h"

void CScreenFader::Reset()
{
    CFader::Reset();
    m_frames = 0;
    SetProgress(0.0f);
}

bool CScreenFader::Draw()
{
    const bool capture = IsEnabled() && m_frames == 0;
    if (capture)
        m_frames = 1;
    return DrawFade(capture);
}
