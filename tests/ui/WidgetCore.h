#pragma once

// A started core over a temporary data folder, headless, on a screen of the test's choice,
// with a real main interface whose script "Scp\\Interface.scp" records every ActionNotify
// as "name|action" in its global Actions, the lines of DebugStream caught, and the back
// buffer read back whole.

#include "core/CoreFolder.h"

#include "core/Item.h"
#include "core/ui/Interface.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/input/Input.h"
#include "display/surface/PixelFormat.h"
#include "foundation/DebugLog.h"
#include "script/ScriptManager.h"

#include <lua.hpp>

#include <cstring>
#include <string>
#include <vector>

// The lines written to DebugStream since the last TakeStreamLines.
inline std::vector<std::string> g_streamLines;
inline void CatchStreamLine(const char* text) { g_streamLines.emplace_back(text); }
inline std::vector<std::string> TakeStreamLines()
{
    std::vector<std::string> lines;
    lines.swap(g_streamLines);
    return lines;
}

// The texts that a test script has gathered in its global list since the last call, the
// queued action notifications delivered first; the list is emptied.
inline std::vector<std::string> TakeScriptList(CScriptManager& scripts, const char* list)
{
    scripts.FlushNotifications();
    lua_State* state = scripts.GetLuaState();
    std::vector<std::string> texts;
    lua_getglobal(state, list);
    for (int i = 1; lua_istable(state, -1) && i <= static_cast<int>(lua_objlen(state, -1)); ++i) {
        lua_rawgeti(state, -1, i);
        texts.emplace_back(lua_tostring(state, -1));
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    scripts.ExecuteString((std::string(list) + " = {}").c_str());
    return texts;
}

inline const char* const ActionScript = "INTERFACE = {}\nActions = {}\nfunction INTERFACE.Initialize() end\n"
                                        "function INTERFACE.ActionNotify(name, action, object, number)\n"
                                        "  table.insert(Actions, name .. '|' .. action)\nend\n";

// The screen of a test: its size by the resolution option (1 800 x 600, 2 1024 x 768), its
// depth and rendering mode, full screen unless windowed. A full screen's back buffer takes the
// mode's size and format, a window's its client size and the desktop's format.
struct Screen {
    int resolution;
    bool bits32;
    bool hardware = false;
    bool windowed = false;
};

// A game's core whose texture format can be set by the test. Its begin-frame hook copies the
// mouse buttons into the core's flags as the game's does: the previous flags are the buttons
// read last frame, whether or not a widget took that frame's click. Its frame updates and
// paints the items the test names, as their owner would.
class WidgetTestCore : public TestCore {
public:
    using TestCore::TestCore;
    unsigned GetSpriteTextureFormat() const override
    {
        return textureFormat != 0 ? textureFormat : TestCore::GetSpriteTextureFormat();
    }
    void OnBeginFrame() override
    {
        GetPreviousMouseButtons() = lastButtons;
        lastButtons = CMouseButtons{(g_mouse.buttons & MouseButtonLeft) != 0, (g_mouse.buttons & MouseButtonRight) != 0,
                                    (g_mouse.buttons & MouseButtonMiddle) != 0};
        GetMouseButtons() = lastButtons;
    }
    std::uint32_t UpdateFrame() override
    {
        const std::uint32_t result = TestCore::UpdateFrame();
        for (CItem* item : owned) {
            item->UpdateTime(static_cast<std::int32_t>(GetGameTime()));
            item->OnPaint();
        }
        return result;
    }

    unsigned textureFormat = 0;
    std::vector<CItem*> owned;
    CMouseButtons lastButtons;
};

class WidgetCore : public CoreFolder {
public:
    // makeCore, when given, makes the game's core in place of a plain WidgetTestCore; saves,
    // when given, is the save manager the core is created with; the core's font table holds
    // fontCount copies of the test's font.
    explicit WidgetCore(const Screen& screen, WidgetTestCore* (*makeCore)(const std::string& programFolder) = nullptr,
                        CSaveManager* saves = nullptr, std::uint32_t fontCount = 1)
    {
        Set("bScreenResolution", std::to_string(screen.resolution).c_str());
        Set("bUse32BitsScreen", screen.bits32 ? "1" : "0");
        Set("bFullScreen", screen.windowed ? "0" : "1");
        Set("bUseHardware", screen.hardware ? "1" : "0");
        Store("Scp\\Interface.scp", ActionScript);
        widgetCore = makeCore ? makeCore(ProgramFolder()) : new WidgetTestCore(ProgramFolder());
        CCore::SetInstance(widgetCore);
        core = widgetCore;
        ui = new CInterface(1024, 768);
        CCoreCreateInfo info = MakeInfo(ui);
        info.saveManager = saves;
        if (fontCount > 1) {
            m_fonts.assign(fontCount, font);
            info.fontCount = fontCount;
            info.fonts = m_fonts.data();
        }
        created = core->Create(&info);
        // A display reset keeps the render-state stack's viewport, which the display sets only
        // when it is first made: the screen of an earlier test's core would clip this one's.
        const CDisplayMode& mode = CDisplay::GetMode();
        CRenderState::SetViewport(CClipRect{0, 0, LONG(mode.width) - 1, LONG(mode.height) - 1});
        g_streamLines.clear();
        m_previousOutput = SetDebugOutputFunction(CatchStreamLine);
    }
    ~WidgetCore() { SetDebugOutputFunction(m_previousOutput); }

    // A file where developer mode finds it by its engine name.
    void Store(std::string name, const std::string& bytes) const
    {
        for (char& c : name)
            if (c == '\\')
                c = '/';
        root.Write("Datas/CMN/CMN/" + name, bytes);
    }
    void Store(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        Store(name, std::string(bytes.begin(), bytes.end()));
    }

    std::uint32_t InterfaceScript() const { return ui->GetScriptHandle(); }

    // The action notifications the interface's script has received since the last call.
    std::vector<std::string> TakeActions() { return TakeScriptList(core->GetScriptManager(), "Actions"); }

    WidgetTestCore* widgetCore = nullptr;
    CInterface* ui = nullptr;
    bool created = false;

private:
    DebugOutputFunction m_previousOutput = nullptr;
    std::vector<FontDescriptor> m_fonts;
};

// The back buffer's raw pixel values, row by row: 16 or 32 bits each as the screen's format
// stores them; empty when it cannot be read.
inline std::vector<DWORD> ScreenPixels()
{
    std::vector<DWORD> pixels;
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(CDisplay::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)))
        return pixels;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    const bool wide = desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixels.resize(std::size_t(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + std::ptrdiff_t(y) * locked.Pitch;
            for (UINT x = 0; x < desc.Width; ++x) {
                DWORD value = 0;
                std::memcpy(&value, row + (wide ? 4 : 2) * x, wide ? 4 : 2);
                pixels[std::size_t(y) * desc.Width + x] = wide ? value & 0xFFFFFF : value;
            }
        }
        surface->UnlockRect();
    }
    surface->Release();
    return pixels;
}

// Every pixel of the screen equals outside, except those of the rectangle (inclusive), which
// equal inside; the first pixel that does not, as text, or "".
inline std::string CheckScreen(const std::vector<DWORD>& pixels, int width, LONG left, LONG top, LONG right,
                               LONG bottom, DWORD inside, DWORD outside)
{
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const LONG x = LONG(i % std::size_t(width));
        const LONG y = LONG(i / std::size_t(width));
        const bool in = x >= left && x <= right && y >= top && y <= bottom;
        if (pixels[i] != (in ? inside : outside)) {
            char line[128];
            std::snprintf(line, sizeof line, "pixel (%ld, %ld) is %08X, not %08X", long(x), long(y), pixels[i],
                          in ? inside : outside);
            return line;
        }
    }
    return "";
}
