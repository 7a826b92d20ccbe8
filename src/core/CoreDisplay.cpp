/*
 * Brings up the display from the player's options and prepares what draws on it. CreateDisplay
 * reads the options, initialises or resets the device, attaches its buffers, hooks the window and
 * picks the sprite formats. CreateSpriteTexturePool has to come after it, since it uses the screen
 * size and sprite format set there. The cameras are configured last, once the main interface has
 * its size.
 */
#include "core/Core.h"

#include "core/ui/Interface.h"
#include "display/device/Direct3DSurface.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/surface/PixelFormat.h"
#include "foundation/Application.h"
#include "foundation/Matrix.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Window.h"

#include <cstdlib>
#include <numbers>

namespace {

constexpr WORD IconResource = 101;
// The pools are 2D textures (bit 0) of one level; the text surface an offscreen surface.
constexpr DWORD PoolCreateFlags = 0x41;
// 0.42222223 of pi radians is 76 degrees.
constexpr float FieldOfView = std::numbers::pi_v<float> * 0.42222223f;
constexpr float NearDistance = 1.5f;
constexpr float FarDistance = 100000.0f;
constexpr DWORD OrthographicKind = 2;

struct Resolution {
    int key;
    unsigned width;
    unsigned height;
};

constexpr Resolution Resolutions[] = {{1, 800, 600}, {2, 1024, 768}, {3, 1280, 1024}};

void ConfigureCamera(CCamera& camera, int width, int height)
{
    camera.SetScreenCenter(width * 0.5f, height * 0.5f);
    // The far edges are the last pixels, not the sizes: 800 by 600 gives 799 and 599.
    camera.SetClipRect(0, height - 1, width - 1, 0);
    camera.SetProjection(FieldOfView, width, height, width, height);
    camera.SetNear(NearDistance);
    camera.SetFar(FarDistance);
}

} // namespace

// Static, so it outlives a core object: a later CreateDisplay resets the existing device instead
// of initialising it again.
bool CCore::s_displayInitialised = false;
WNDPROC CCore::s_savedWindowProc = nullptr;

bool CCore::CreateDisplay()
{
    m_windowActive = false;
    // Has to precede the mode below, which is built from the size, format and rendering flags it
    // sets.
    ReadDisplayKeys();

    CDisplayMode mode;
    mode.flags = m_fullScreen ? DisplayFullscreen : 0;
    mode.width = m_screenWidth;
    mode.height = m_screenHeight;
    mode.refreshRate = 0;
    mode.verticalSync = 1;
    mode.backBufferCount = 1;
    mode.displayFormat = m_screenFormat;
    mode.depthFormat = PF_D24S8;
    if (!s_displayInitialised) {
        CDisplay::Initialize(mode);
        s_displayInitialised = true;
    } else {
        CDisplay::Reset(mode);
    }

    m_backBuffer.Attach(CDisplay::GetRenderTarget(0));
    m_depthBuffer.Attach(CDisplay::GetDepthSurface());

    const CDisplayMode& current = CDisplay::GetMode();
    // The projection maps one unit to one pixel, using the mode the display reports rather than
    // the one requested above.
    const CMatrix screen(0.0f, 0.0f, static_cast<float>(current.width), static_cast<float>(current.height), 0.0f, 1.0f,
                         static_cast<int>(CDisplay::GetProjectionType() | OrthographicKind));
    CRenderState::SetTransform(CRenderState::MatrixProjection, screen);
    CRenderState::SetTransform(CRenderState::MatrixView, CMatrix());
    CRenderState::SetTransform(CRenderState::MatrixModel, CMatrix());

    m_window = CDisplay::GetWindowHandle();
    m_instance = GetInstanceHandle();
    // Hooked once only: a second pass would save WindowProc as its own predecessor and lose the
    // window's original procedure.
    if (!s_savedWindowProc)
        InstallWindowProc();
    if (m_fullScreen)
        ::ShowCursor(FALSE);

    ClearScreen(CColor(0xFF000000));
    m_windowActive = true;
    if (!m_fullScreen)
        WriteBackScreenDepth();

    // Software sprites are drawn straight into the back buffer, so they take its own format: a
    // window's is the desktop's, whatever depth the screen option asks for.
    const unsigned backBufferFormat = m_backBuffer.GetSurface() ? unsigned(m_backBuffer.format) : m_screenFormat;
    m_spriteTextureFormat = m_hardware ? PF_A8R8G8B8 : backBufferFormat;
    m_secondTextureFormat = m_spriteTextureFormat;
    return true;
}

void CCore::ReadDisplayKeys()
{
    // Key 2 gives 1024 by 768, for example; a key outside the table keeps the default size and
    // leaves m_highResolution false.
    const int resolution = ReadNumber("bScreenResolution", "");
    m_screenWidth = DefaultScreenWidth;
    m_screenHeight = DefaultScreenHeight;
    m_highResolution = false;
    for (const Resolution& entry : Resolutions) {
        if (entry.key != resolution)
            continue;
        m_screenWidth = entry.width;
        m_screenHeight = entry.height;
        m_highResolution = true;
    }
    m_hardware = ReadFlag("bUseHardware", "");
    m_bilinearSprites = ReadFlag("bSoftBilinear", "");
    m_32BitSprites = ReadFlag("bUse32BitsSprites", "");
    m_screenFormat = ReadFlag("bUse32BitsScreen", "") ? PF_X8R8G8B8 : PF_R5G6B5;
}

void CCore::InstallWindowProc()
{
    // Saved before the replacement is set, since messages can reach the new procedure from the
    // next line on.
    s_savedWindowProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(m_window, GWL_WNDPROC));
    SetWindowLongPtrA(m_window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CCore::WindowProc));
    const DWORD style = static_cast<DWORD>(GetWindowLongA(m_window, GWL_STYLE)) | WS_SYSMENU;
    SetWindowLongA(m_window, GWL_STYLE, static_cast<LONG>(style));
    if (!m_fullScreen)
        SetClassLongPtrA(m_window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursorA(nullptr, IDC_ARROW)));
    m_icon = LoadIconA(m_instance, MAKEINTRESOURCEA(IconResource));
    SetClassLongPtrA(m_window, GCLP_HICON, reinterpret_cast<LONG_PTR>(m_icon));
    SetClassLongPtrA(m_window, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(m_icon));
}

void CCore::WriteBackScreenDepth() const
{
    // The 16-bit R5G6B5 stores "0" and the 32-bit X8R8G8B8 stores "1"; any other depth leaves the
    // option as it was.
    const DWORD bits = GetPixelFormat(m_screenFormat).bitsPerPixel;
    if (bits == 15 || bits == 16)
        SetMemoVar("bUse32BitsScreen", "0");
    else if (bits == 32)
        SetMemoVar("bUse32BitsScreen", "1");
}

void CCore::CreateSpriteTexturePool()
{
    if (m_hardware)
        for (auto entry = m_spritePool.rbegin(); entry != m_spritePool.rend(); ++entry) {
            // A reverse iterator carries no index, so the entry's distance from the start of the
            // pool selects its side length. The last entry is created first.
            const DWORD side = PoolSizes[static_cast<std::size_t>(&*entry - m_spritePool.data())];
            entry->surface.Create(side, side, m_spriteTextureFormat, PoolCreateFlags);
        }
    // Screen text goes through the text surface and tiles in both rendering modes.
    m_textTiles.Create(m_screenWidth, m_screenHeight);
}

void CCore::ConfigureCameras()
{
    // This camera works in the main interface's own dimensions, while the screen camera follows
    // the chosen resolution, so the two can differ.
    ConfigureCamera(m_interfaceCamera, m_mainInterface->GetWidth(), m_mainInterface->GetHeight());
    ConfigureScreenCamera();
}

void CCore::ConfigureScreenCamera()
{
    ConfigureCamera(m_screenCamera, static_cast<int>(m_screenWidth), static_cast<int>(m_screenHeight));
}
