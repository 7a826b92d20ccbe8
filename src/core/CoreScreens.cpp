/*
 * Puts pictures over or in place of the running scene for the core: transitions, the mask, the
 * menu screen and plain rectangles, beside the print manager, the random source and the exit. The
 * mask, the print manager and the menu come from factory slots of CCoreServices, and a null object
 * is reported as failure. Opening the menu joins several of these steps: sounds stop, a transition
 * starts, the menu is made or reused, and its script is initialised last.
 */
#include "core/Core.h"

#include "core/CoreServices.h"
#include "core/ui/Fader.h"
#include "core/ui/MenuBase.h"
#include "core/ui/PrintManagerBase.h"
#include "core/ui/TgaItemBase.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "foundation/DebugLog.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Random.h"

#include <algorithm>

using namespace RenderStateValues;

namespace {

// The transitions the core starts itself.
constexpr int MenuTransition = 25;

constexpr const char* MenuScript = "scp\\BUILDMENU.scp";
constexpr float MenuDepth = 100.0f;

// One source for the whole process: replacing it changes the draws of every CCore object.
CCore::RandomFunction g_random = Crt::rand;

} // namespace

// ---------------------------------------------------------------------------------------
// Transitions
// ---------------------------------------------------------------------------------------

void CCore::StartTransition(int number)
{
    m_transition = CreateTransition(number);
    if (!m_transition)
        return;
    // Raised only once a transition exists; EndTransitionNow lowers it again.
    m_worldUpdateDuringTransition = true;
    m_transition->Reset();
}

bool CCore::SetStateTransition(std::uint8_t state)
{
    if (m_transition)
        m_transition->SetEnabled(state);
    // True even when no transition is there to switch.
    return true;
}

void CCore::EndTransitionNow()
{
    if (!m_transition)
        return;
    m_transition->Finish();
    // The member is cleared after this call, so OnTransitionStopped still finds the transition in
    // it.
    OnTransitionStopped(m_transition);
    m_transition = nullptr;
    m_worldUpdateDuringTransition = false;
}

// ---------------------------------------------------------------------------------------
// The mask
// ---------------------------------------------------------------------------------------

bool CCore::CreateMask(const char* file)
{
    // The old mask goes first, so a failure below never leaves the earlier picture in place.
    DestroyMask();
    const auto newTgaItem = CCoreServices::Get().newTgaItem;
    std::unique_ptr<CTgaItemBase> mask(newTgaItem ? newTgaItem() : nullptr);
    if (!mask) {
        DebugLog("Erreur( CCore \\ CreateMask ) : Erreur allocation tga !\n");
        return false;
    }
    const std::uint32_t colour = MaskColour;
    // A widget whose Create failed stays the mask until DestroyMask: it paints nothing.
    m_mask = std::move(mask);
    if (!m_mask->Create("Mask", file, GetScreenSurface(), 0.0f, 0.0f, &colour)) {
        DebugLog("Erreur( CCore \\ CreateMask ) : Erreur creation tga !\n");
        return false;
    }
    return true;
}

void CCore::DestroyMask()
{
    if (!m_mask)
        return;
    // Two different resets: the widget's own Reset runs while the object still exists, then the
    // pointer's reset deletes it.
    m_mask->Reset();
    m_mask.reset();
}

// ---------------------------------------------------------------------------------------
// The print manager and the menu screen
// ---------------------------------------------------------------------------------------

bool CCore::BuildPrintManager()
{
    DestroyPrintManager();
    const auto newPrintManager = CCoreServices::Get().newPrintManager;
    m_printManager.reset(newPrintManager ? newPrintManager() : nullptr);
    if (!m_printManager) {
        DebugLog("Erreur( CCore \\ BuildPrintManager ) : Erreur allocation gestionaire d'impression !\n");
        return false;
    }
    // This is the manager's own Release, not the smart pointer's: the core keeps owning the
    // object.
    m_printManager->Release();
    return true;
}

void CCore::DestroyPrintManager() { m_printManager.reset(); }

bool CCore::BuildMenuScreen()
{
    StopAllSoundManagers();
    StartTransition(MenuTransition);
    // A menu that is already there is kept, and Create runs on it again.
    if (!m_menuScreen) {
        const auto newMenu = CCoreServices::Get().newMenu;
        m_menuScreen.reset(newMenu ? newMenu() : nullptr);
    }
    if (!m_menuScreen)
        return false;
    if (!m_menuScreen->Create("Menu", MenuScript, "", MenuDepth)) {
        // Drops a reused menu as well as a new one; the sounds stay stopped and the transition
        // stays started.
        m_menuScreen.reset();
        return false;
    }
    m_scripts.InitializeScript(m_menuScreen->GetScriptHandle());
    return true;
}

void CCore::SetMenuScreen(CMenuBase* menu)
{
    // The one that was there stays with whoever handed over the new one.
    (void)m_menuScreen.release();
    // The core owns the new menu from here on; null leaves it without one.
    m_menuScreen.reset(menu);
}

void CCore::RequestMenuScreenEnd()
{
    // Only marks the menu as closing: the object stays in m_menuScreen.
    if (m_menuScreen)
        m_menuScreen->SetClosing();
}

// ---------------------------------------------------------------------------------------
// Random numbers, leaving, drawing
// ---------------------------------------------------------------------------------------

CCore::RandomFunction CCore::SetRandomFunction(RandomFunction function)
{
    RandomFunction previous = g_random;
    // Null brings back Crt::rand. The previous function is returned so that a caller can restore
    // it.
    g_random = function ? function : Crt::rand;
    return previous;
}

int CCore::Random(int n) const
{
    // Single precision throughout, as the scripts' numbers were drawn. Past 2^24 the float of
    // n can round above n, and above the int range: the result is held between 0 and n.
    const float scaled = static_cast<float>(g_random()) * (1.0f / 32767.0f) * static_cast<float>(n);
    // A negative n swaps the bounds: n = -10 holds the result between -10 and 0. Double represents
    // each int exactly, so the bounds themselves are not rounded.
    const double low = std::min(n, 0);
    const double high = std::max(n, 0);
    // The cast cuts the fraction off: a draw of 16384 with n = 10 scales to about 5.0002 and gives
    // 5.
    return static_cast<int>(std::clamp(static_cast<double>(scaled), low, high));
}

void CCore::ExitGame()
{
    // The window gets its saved procedure back before the quit message is posted. PostQuitMessage
    // returns at once; the message loop ends when it meets WM_QUIT.
    SetWindowLongPtrA(m_window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(s_savedWindowProc));
    PostQuitMessage(0);
}

void CCore::DrawRect(Tarnwel::CSurface* surface, const CClipRect& rect, std::uint32_t colour)
{
    (void)surface;
    constexpr float Byte = 1.0f / 255.0f;
    // Alpha sits in the top byte, then red, green and blue: 0x80FF0000 becomes red 1.0 with alpha
    // 128/255, about 0.5.
    const CVector4 rgba(static_cast<float>((colour >> 16) & 0xFF) * Byte,
                        static_cast<float>((colour >> 8) & 0xFF) * Byte, static_cast<float>(colour & 0xFF) * Byte,
                        static_cast<float>(colour >> 24) * Byte);
    const float top = static_cast<float>(rect.top);
    const float bottom = static_cast<float>(rect.bottom);
    const float right = static_cast<float>(rect.right);
    const float left = static_cast<float>(rect.left);

    // Pairs with the Pop at the end, which must stay the last step so that the states set here do
    // not outlive the rectangle.
    CRenderState::Push(false);
    CRenderState::SetCullMode(CullNone);
    CRenderState::SetDepthTest(DepthOff);
    CRenderState::EnableColor(true);
    CRenderState::SetColor(rgba);
    CRenderState::EnableBlending(true);
    // Ordinary transparency: colour times alpha plus what is behind times one minus alpha.
    CRenderState::SetBlendFunc(BlendSourceAlpha, BlendAdd, BlendInverseSourceAlpha);
    // The corners go round the rectangle from the top left, so the fan makes two triangles sharing
    // that corner.
    CRenderState::Begin(TriangleFan);
    CRenderState::Vertex3(C3DVector(left, top, 0.0f));
    CRenderState::Vertex3(C3DVector(right, top, 0.0f));
    CRenderState::Vertex3(C3DVector(right, bottom, 0.0f));
    CRenderState::Vertex3(C3DVector(left, bottom, 0.0f));
    CRenderState::End();
    CRenderState::Pop();
}
