// The game's frame hooks: the buttons at the start of a frame, the movie skip, the filters,
// the version line and the music at its end, and the developer overlay.

#include "game/Game.h"

#include "core/world/Scene.h"
#include "core/FrameInput.h"
#include "display/surface/Surface.h"
#include "display/surface/SurfaceDraw.h"
#include "game/MusicManager.h"
#include "script/ScriptGlobals.h"

#include <cstdio>

namespace {

constexpr CColor VersionColour{0xFF808080};
// The version line's distance from the bottom of the screen.
constexpr LONG VersionLineRise = 15;

// The overlay: each line in black, then in white two pixels up and left of it.
constexpr CColor OverlayShadow{0xFF000000};
constexpr CColor OverlayText{0xFFFFFFFF};
constexpr LONG OverlayTextOffset = 2;
// The scene clocks are shown in units of 2^20.
constexpr double ClockUnit = 1.0 / 1048576.0;

void DrawShadowedLine(Tarnwel::CSurface& screen, LONG x, LONG y, const char* text)
{
    // Black goes first because the white copy overlaps it: for x 100 and y 10 the shadow is at
    // (100, 10) and the text at (98, 8).
    SurfaceDrawText(screen, POINT{x, y}, text, OverlayShadow);
    SurfaceDrawText(screen, POINT{x - OverlayTextOffset, y - OverlayTextOffset}, text, OverlayText);
}

float GlobalNumber(const char* name)
{
    // Starts at 0, so a global the lookup does not fill in reads as 0.
    float value = 0.0f;
    ScriptGetGlobalNumber(name, value);
    return value;
}

} // namespace

void CGame::OnBeginFrame() { CFrameInput::Get().LatchButtons(); }

void CGame::OnEndFrame(bool complete)
{
    // The engine's part comes first, then the colour filter, the fade and the version line, each
    // over what came before, so the filters do not tint the version line. An incomplete frame gets
    // none of these drawings, but the music is still updated.
    CCore::OnEndFrame(complete);
    if (complete) {
        if (m_colorFilterOn)
            m_colorFilter.Draw();
        if (m_fadeFilterOn)
            m_fadeFilter.Draw();
        if (m_versionDisplay)
            DrawVersionLine();
    }
    if (m_musicManager)
        m_musicManager->Update();
}

bool CGame::IsVideoSkipRequested(const char* name, bool flag)
{
    (void)name;
    (void)flag;
    const bool pressed = GetMouseButtons().left || CFrameInput::Get().IsKeyDown("space");
    // A press held from an earlier skip is consumed until it is let go.
    if (m_videoSkipLatch) {
        // One press skips one movie. The call that sees the press sets the latch and returns true;
        // calls while it is held return false; the call that sees it released clears the latch,
        // still returning false, and the next press can skip again.
        m_videoSkipLatch = pressed;
        // The whole button state is cleared, not just the left button, so the held click is not
        // taken for a new one.
        GetMouseButtons() = CMouseButtons{};
        return false;
    }
    // A left button already down in the previous state does not count as a new press.
    m_videoSkipLatch = pressed && !GetPreviousMouseButtons().left;
    return m_videoSkipLatch;
}

std::string CGame::GetVersionLine() const
{
    const auto& version = GetGameVersion();
    char text[48];
    // The last two numbers are joined without a dot: 1, 0 and 4 give "v1.04".
    std::snprintf(text, sizeof text, "v%d.%d%d", static_cast<int>(version[0]), static_cast<int>(version[1]),
                  static_cast<int>(version[2]));
    return text;
}

void CGame::DrawVersionLine()
{
    Tarnwel::CSurface* screen = GetScreenSurface();
    if (!screen)
        return;
    const std::string text = GetVersionLine();
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(screen, Tarnwel::SurfaceLockWrite | Tarnwel::SurfaceLockViewport);
    // The line starts at the left edge; on a screen 600 high it is drawn at y 585.
    SurfaceDrawText(*screen, POINT{0, static_cast<LONG>(GetScreenHeight()) - VersionLineRise}, text.c_str(),
                    VersionColour);
    locks.Release();
}

std::uint32_t CGame::DrawFps(CTimer& timer)
{
    CCore::DrawFps(timer);
    // The overlay needs the key held in this frame, and its lines appear in developer mode with a
    // current scene.
    if (CFrameInput::Get().IsKeyDown("s"))
        DrawDeveloperOverlay();
    return 0;
}

void CGame::DrawDeveloperOverlay()
{
    Tarnwel::CSurface* screen = GetScreenSurface();
    if (!screen)
        return;
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(screen, Tarnwel::SurfaceLockWrite | Tarnwel::SurfaceLockViewport);
    const CScene* scene = GetCurScenePtr();
    if (scene && IsDeveloperMode()) {
        const LONG width = static_cast<LONG>(GetScreenWidth());
        char text[300];
        DrawShadowedLine(*screen, width - 130, 10, scene->GetName().c_str());

        const int day = static_cast<int>(GlobalNumber("nJour"));
        std::snprintf(text, sizeof text, "Jour %d (%s)", day, GlobalNumber("bJour") != 0.0f ? "Jour" : "Nuit");
        DrawShadowedLine(*screen, width - 200, 25, text);

        // Run before nGameTime is read, so the time shown is the one this script call leaves
        // there.
        GetScriptManager().ExecuteString("FLSetGameTime()");
        const float minutes = GlobalNumber("nGameTime");
        // The cast drops the fraction: 125 minutes give 2 hours and a rest of 5, shown as "PTime
        // 0002:05".
        const int hours = static_cast<int>(minutes / 60.0f);
        const int rest = static_cast<int>(minutes - 60.0f * static_cast<float>(hours));
        std::snprintf(text, sizeof text, "PTime %04d:%02d", hours, rest);
        DrawShadowedLine(*screen, width - 200, 55, text);

        // A scene memory of 3145728 is shown as 3.00.
        std::snprintf(text, sizeof text, "Scene: %.2f", scene->GetSceneMemory() * ClockUnit);
        DrawShadowedLine(*screen, width - 130, 70, text);
        std::snprintf(text, sizeof text, "Sprites: %.2f", scene->GetSpriteMemory() * ClockUnit);
        DrawShadowedLine(*screen, width - 130, 85, text);
    }
    locks.Release();
}
