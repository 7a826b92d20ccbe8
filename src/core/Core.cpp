#include "core/Core.h"
#include "core/CoreServices.h"

#include "core/save/SaveManager.h"
#include "core/ui/Interface.h"
#include "core/ui/MenuBase.h"
#include "core/ui/PrintManagerBase.h"
#include "core/ui/TgaItemBase.h"
#include "core/ui/VideoItemBase.h"
#include "core/world/Level.h"
#include "display/device/Display.h"
#include "display/device/Window.h"
#include "display/input/Input.h"
#include "display/sprite/SprLib.h"
#include "foundation/DebugLog.h"
#include "foundation/Path.h"
#include "platform/win32/Kernel32.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/ProfileStrings.h"
#include "sound/SoundManagerEx.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

double ProcessClock() { return g_Clock.GetTime(); }

CCore::ClockFunction g_clock = ProcessClock;

// A decimal number read as atoi reads it (blanks, a sign, digits, 0 when there are none), held
// to the int range, past which atoi is undefined.
int DecimalNumber(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The executable's folder, with its separator, in the engine's form.
std::string ExecutableFolder()
{
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return GetFileDirectory(path);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Construction and the singleton
// ---------------------------------------------------------------------------------------

CCore* CCore::s_instance = nullptr;

CCore::CCore() : CCore(ExecutableFolder()) {}

CCore::CCore(const std::string& programFolder) : m_programFolder(programFolder)
{
    m_configPath = m_programFolder + "config.ini";
    ReadConstructionKeys();
    CFrameInput::Get().ResetButtons();
}

CCore::~CCore()
{
    CCore::Destroy();
    // The keyboard and the window must not call a core that is gone.
    if (m_activationCallback) {
        g_keyboard.keyUpSlot.reset();
        SetActivationCallback(nullptr, nullptr);
    }
    if (s_instance != this)
        return;
    s_instance = nullptr;
    InstallLinks(nullptr);
}

void CCore::ReadConstructionKeys()
{
    m_demoMode = ReadFlag("DEMOMODE", "0");
    m_developerMode = ReadFlag("DEVMODE", "0");
    if (m_developerMode) {
        m_dataFolder = m_programFolder;
    } else {
        char path[MemoSize] = "";
        GetPrivateProfileStringA("INSTALL", "PATH", "", path, MemoSize, m_configPath.c_str());
        m_dataFolder = path;
    }
    m_debugger = ReadNumber("DEBUGGER", "0") != 0;
    m_fullScreen = ReadNumber("bFullScreen", "") != 0;
}

bool CCore::ReadFlag(const char* key, const char* defaultValue) const
{
    char value[MemoSize] = "";
    GetPrivateProfileStringA("OPTION", key, defaultValue, value, MemoSize, m_configPath.c_str());
    return std::string(value) == "1";
}

int CCore::ReadNumber(const char* key, const char* defaultValue) const
{
    char value[MemoSize] = "";
    GetPrivateProfileStringA("OPTION", key, defaultValue, value, MemoSize, m_configPath.c_str());
    return DecimalNumber(value);
}

CCore* CCore::GetInstance()
{
    if (s_instance)
        return s_instance;
    s_instance = new (std::nothrow) CCore;
    if (s_instance)
        InstallLinks(s_instance);
    return s_instance;
}

void CCore::SetInstance(CCore* core)
{
    // Its destructor puts the plain links back before the new core's go in.
    if (s_instance && s_instance != core)
        delete s_instance;
    s_instance = core;
    InstallLinks(core);
}

void CCore::InstallLinks(CCore* core)
{
    CCoreLink::Install(core);
    CDisplayLink::Install(core);
    CScriptLink::Install(core);
    CSoundLink::Install(core);
}

// ---------------------------------------------------------------------------------------
// Shutdown
// ---------------------------------------------------------------------------------------

void CCore::Destroy()
{
    if (m_videoItem)
        DeleteVideoItem();
    // Modules first, each ending as it would in a frame, then the levels.
    m_worldUnloaded = false;
    while (m_curModule)
        EndCurModule();
    m_moduleStack.clear();
    // What a script ended while a call still held it goes now, while the services it needs
    // are there, even when shutdown itself runs inside such a call.
    m_retired.DeleteAll();
    if (const auto releaseFaces = CCoreServices::Get().releaseWarpFaces)
        releaseFaces();
    m_levelToDelete.clear();
    DeleteLevels();
    // Records never served go with their modules.
    m_commands.clear();
    m_servingPosition = 0;

    // The items and the menu screen go while the script host still runs their scripts.
    m_items.clear();
    m_menuScreen.reset();
    m_dialogManager.reset();
    m_saveManager.reset();
    DestroyMask();
    FreeTabCursor();
    m_dataBase.Destroy();
    m_strings.Clear();
    // The interfaces destroy their scripts, and their items theirs, so they go while the host
    // still has those scripts.
    if (m_curInterface != m_mainInterface)
        delete m_curInterface;
    delete m_mainInterface;
    m_curInterface = nullptr;
    m_mainInterface = nullptr;
    m_scripts.Destroy();
    m_fonts.ReleaseFonts();
    m_files.Reset();
    DestroyPrintManager();

    if (m_hardware)
        for (auto entry = m_spritePool.rbegin(); entry != m_spritePool.rend(); ++entry)
            entry->surface.Release();
    m_textTiles.Release();
    DestroySoundBank();

    if (m_recorder) {
        m_recorder->Clear();
        m_recorder.reset();
    }
    if (m_world) {
        m_world->Destroy();
        m_world.reset();
    }

    ReleaseSprLib();
    // The wrappers only borrow the device's surfaces: letting go is their release.
    m_backBuffer.Attach(nullptr);
    m_depthBuffer.Attach(nullptr);
    CDisplay::ReleaseImmediateBuffer();
    m_created = false;
}

// ---------------------------------------------------------------------------------------
// Cursor table
// ---------------------------------------------------------------------------------------

bool CCore::AllocTabCursor()
{
    FreeTabCursor();
    try {
        m_cursors = std::make_unique<CCursorEntry[]>(CursorCount);
    } catch (const std::bad_alloc&) {
        DebugLog("Erreur( CCore \\ AllocTabCursor ) : Erreur allocation tableau de curseur. !\n");
        m_cursorCount = 0;
        return false;
    }
    m_cursorCount = CursorCount;
    return true;
}

void CCore::FreeTabCursor()
{
    m_cursors.reset();
    m_cursorCount = 0;
}

CCursorEntry* CCore::GetCursorEntry(std::uint32_t index) { return index < m_cursorCount ? &m_cursors[index] : nullptr; }

// ---------------------------------------------------------------------------------------
// Memo variables
// ---------------------------------------------------------------------------------------

bool CCore::GetSectionMemoVar(const char* section, const char* key, std::string& value) const
{
    char buffer[MemoSize] = "";
    GetPrivateProfileStringA(section, key, "", buffer, MemoSize, m_configPath.c_str());
    value = buffer;
    return !value.empty();
}

bool CCore::SetSectionMemoVar(const char* section, const char* key, const char* value) const
{
    return WritePrivateProfileStringA(section, key, value, m_configPath.c_str()) != FALSE;
}

bool CCore::GetMemoVar(const char* key, std::string& value) const { return GetSectionMemoVar("OPTION", key, value); }

bool CCore::SetMemoVar(const char* key, const char* value) const { return SetSectionMemoVar("OPTION", key, value); }

void CCore::GfxEngineUpdate(std::int32_t hardware, std::int32_t sprites32, std::int32_t screen32,
                            std::int32_t resolution)
{
    SetMemoVar("bUseHardware", std::to_string(hardware).c_str());
    SetMemoVar("bUse32BitsSprites", std::to_string(sprites32).c_str());
    SetMemoVar("bUse32BitsScreen", std::to_string(screen32).c_str());
    SetMemoVar("bScreenResolution", std::to_string(resolution).c_str());
    PostResetDisplay();
}

// ---------------------------------------------------------------------------------------
// Game time
// ---------------------------------------------------------------------------------------

CCore::ClockFunction CCore::SetClockFunction(ClockFunction function)
{
    ClockFunction previous = g_clock;
    g_clock = function ? function : ProcessClock;
    return previous;
}

double CCore::Now() const { return g_clock(); }

std::uint32_t CCore::GetGameTime() const { return static_cast<std::uint32_t>(GameClockSeconds() * 1000.0); }

std::uint32_t CCore::GetGameSeconds() const { return static_cast<std::uint32_t>(GameClockSeconds()); }

double CCore::GameClockSeconds() const { return Now() - m_gameClock.start + m_gameClock.offset; }

// ---------------------------------------------------------------------------------------
// The links
// ---------------------------------------------------------------------------------------

void CCore::SetGameVersion(int major, int minor, int patch)
{
    m_gameVersion = {static_cast<std::uint32_t>(major), static_cast<std::uint32_t>(minor),
                     static_cast<std::uint32_t>(patch)};
}

void CCore::ShowMessageBox(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK); }

Tarnwel::CSurface* CCore::GetScreenSurface() { return m_backBuffer.GetSurface() ? &m_backBuffer : nullptr; }

const CCamera& CCore::GetCamera(unsigned index) const { return index == 0 ? m_screenCamera : m_interfaceCamera; }

CNamedSurface& CCore::GetSpriteTexturePoolEntry(int size)
{
    for (std::size_t i = 0; i + 1 < m_spritePool.size(); ++i)
        if (size <= static_cast<int>(PoolSizes[i]))
            return m_spritePool[i];
    return m_spritePool.back();
}

Tarnwel::CDirectDrawSurface* CCore::GetSpriteTexturePool(unsigned size)
{
    if (!m_hardware)
        return nullptr;
    // Sizes beyond the signed range are larger than every pool.
    const int side = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    return &GetSpriteTexturePoolEntry(side).surface;
}
