/*
 * Checks what the core makes of its configuration keys when it opens the display, then how its
 * sprite pools, window procedure, game clock and Alt+F4 behave. Keys are set on the CoreFolder
 * before the display is created, as that is when they take effect. Window messages are sent rather
 * than posted, so their effects can be checked as soon as the call returns. The key test works
 * lower down, writing the keyboard state and sampling it as a frame would.
 */
#include "CoreFolder.h"
#include "core/FrameInput.h"

#include "display/device/Direct3DTexture.h"
#include "display/device/Display.h"
#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "display/sprite/Spr.h"
#include "display/surface/PixelFormat.h"
#include "platform/win32/DropFiles.h"
#include "platform/win32/Messages.h"
#include "script/LuaDebugServer.h"
#include "sprconv/SpriteWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Keys = std::map<std::string, std::string>;

// bScreenResolution 1, 2 and 3 give 800x600, 1024x768 and 1280x1024, and count as high resolution.
// A missing key, 0, 4 or -1 falls back to 640x480. The switches want exactly 1: a 2 in
// bUseHardware or bUse32BitsScreen counts as off, and the latter is written back as 0.
TEST(CoreDisplayTest, ModeAndSpriteOptionsFollowTheirKeys)
{
    struct Case {
        Keys keys;
        unsigned width, height;
        bool highResolution, hardware;
        // Hardware sprites use A8R8G8B8 on either screen depth. Software sprites can differ from
        // the screen in a window, as in the first case, but share its R5G6B5 in full screen.
        unsigned screenFormat, spriteFormat;
        const char* writtenBack; // bUse32BitsScreen afterwards
    };
    // Software sprites take the back buffer's format, which in a window is the desktop's.
    const Case cases[] = {
        {{}, 640, 480, false, false, PF_R5G6B5, PF_X8R8G8B8, "0"},
        {{{"bScreenResolution", "0"}, {"bUseHardware", "2"}}, 640, 480, false, false, PF_R5G6B5, PF_X8R8G8B8, "0"},
        {{{"bScreenResolution", "4"}, {"bUse32BitsScreen", "1"}},
         640,
         480,
         false,
         false,
         PF_X8R8G8B8,
         PF_X8R8G8B8,
         "1"},
        {{{"bScreenResolution", "-1"}, {"bUse32BitsScreen", "2"}}, 640, 480, false, false, PF_R5G6B5, PF_X8R8G8B8, "0"},
        {{{"bScreenResolution", "1"}, {"bUseHardware", "1"}}, 800, 600, true, true, PF_R5G6B5, PF_A8R8G8B8, "0"},
        {{{"bScreenResolution", "2"}, {"bUseHardware", "1"}, {"bUse32BitsScreen", "1"}},
         1024,
         768,
         true,
         true,
         PF_X8R8G8B8,
         PF_A8R8G8B8,
         "1"},
        {{{"bScreenResolution", "3"}, {"bSoftBilinear", "1"}, {"bUse32BitsSprites", "1"}},
         1280,
         1024,
         true,
         false,
         PF_R5G6B5,
         PF_X8R8G8B8,
         "0"},
        // In full screen the key is not written.
        {{{"bFullScreen", "1"}}, 640, 480, false, false, PF_R5G6B5, PF_R5G6B5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.keys.size());
        CoreFolder folder;
        for (const auto& [key, value] : c.keys)
            folder.Set(key.c_str(), value.c_str());
        TestCore& core = folder.MakeCore();
        // Opening the display is enough for these checks, so the rest of the start-up is left out.
        ASSERT_TRUE(core.CreateDisplay());
        EXPECT_TRUE(CCore::IsDisplayInitialised());
        EXPECT_EQ(CDisplay::GetMode().width, c.width);
        EXPECT_EQ(CDisplay::GetMode().height, c.height);
        EXPECT_EQ(CDisplay::GetMode().flags, c.keys.count("bFullScreen") ? 1u : 0u);
        EXPECT_EQ(CDisplay::GetMode().displayFormat, c.screenFormat);
        EXPECT_EQ(CDisplay::GetMode().depthFormat, unsigned(PF_D24S8));
        EXPECT_EQ(core.GetScreenWidth(), c.width);
        EXPECT_EQ(core.GetScreenHeight(), c.height);
        EXPECT_EQ(core.IsHighResolution(), c.highResolution);
        EXPECT_EQ(core.IsHardwareRendering(), c.hardware);
        // The key's presence stands for its value, because the table gives it no value but 1. The
        // same goes for bFullScreen and bUse32BitsSprites; a case that sets one of them to 0 would
        // need another test here.
        EXPECT_EQ(core.IsBilinearSprites(), c.keys.count("bSoftBilinear") == 1);
        EXPECT_EQ(core.Is32BitSprites(), c.keys.count("bUse32BitsSprites") == 1);
        EXPECT_EQ(core.GetDisplayPixelFormat(), c.screenFormat);
        EXPECT_EQ(core.GetSpriteTextureFormat(), c.spriteFormat);
        EXPECT_EQ(core.GetSecondTextureFormat(), c.spriteFormat);
        EXPECT_EQ(folder.Get("bUse32BitsScreen"), c.writtenBack);
        EXPECT_TRUE(core.IsWindowActive());
        // The back buffer itself is checked on a first display, end to end.
        EXPECT_NE(core.GetScreenSurface(), nullptr);
        EXPECT_NE(core.GetWindowHandle(), nullptr);
        // Installed once, over the window's own procedure, with the system menu style.
        EXPECT_EQ(GetWindowLongPtrA(core.GetWindowHandle(), GWL_WNDPROC),
                  reinterpret_cast<LONG_PTR>(&CCore::WindowProc));
        // If the saved procedure were WindowProc itself, passing a message on would call it again
        // without end.
        EXPECT_NE(CCore::GetSavedWindowProc(), &CCore::WindowProc);
        if (!c.keys.count("bFullScreen")) {
            EXPECT_NE(GetWindowLongA(core.GetWindowHandle(), GWL_STYLE) & WS_SYSMENU, 0);
        }
    }
}

// The texels of a pool texture's top rows.
std::vector<std::uint32_t> PoolTexels(Tarnwel::CDirectDrawSurface& pool, DWORD count)
{
    CDirect3D2DTexture* texture = pool.GetTexture();
    // A missing texture or a refused lock gives an empty list, so the caller's comparison fails
    // instead of reading a bad pointer.
    if (!texture)
        return {};
    D3DLOCKED_RECT locked{};
    if (texture->GetTexture()->LockRect(0, &locked, nullptr, 0) != D3D_OK)
        return {};
    std::vector<std::uint32_t> texels(count);
    // Texels are taken as four bytes each and the row pitch is not looked at. The count therefore
    // has to stay within the first row unless the rows are packed; the caller reads 2 from a
    // texture 16 wide.
    std::memcpy(texels.data(), locked.pBits, count * 4);
    texture->GetTexture()->UnlockRect(0);
    return texels;
}

TEST(CoreDisplayTest, HardwareSpritesGoThroughA8R8G8B8PoolsOnEitherScreenDepth)
{
    for (const char* screen32 : {"0", "1"}) {
        SCOPED_TRACE(screen32);
        CoreFolder folder;
        folder.Set("bUseHardware", "1");
        folder.Set("bUse32BitsScreen", screen32);
        // A single image 2 wide and 1 high: one opaque red texel and one half-transparent white
        // one.
        const std::vector<std::uint8_t> sprite = SprConv::BuildSprite({{{2, 1, {0xFFFF0000, 0x80FFFFFF}}, 0, 0}});
        folder.root.Write("Datas/CMN/CMN/a.spr", std::string(sprite.begin(), sprite.end()));
        TestCore& core = folder.MakeCore();
        ASSERT_TRUE(folder.Create());
        // The sizes sit on and just past the steps between pools: 16 stays in the 16 pool, 17 goes
        // to 32 and 129 to 256. Even 1000 must give a usable entry.
        for (int size : {1, 16, 17, 32, 64, 100, 128, 129, 256, 1000}) {
            CNamedSurface& entry = core.GetSpriteTexturePoolEntry(size);
            EXPECT_EQ(entry.surface.format, unsigned(PF_A8R8G8B8)) << size;
            EXPECT_NE(entry.surface.GetTexture(), nullptr) << size;
            EXPECT_EQ(core.GetSpriteTexturePool(unsigned(size)), &entry.surface);
        }
        EXPECT_EQ(core.GetSpriteTexturePoolEntry(16).surface.width, 16u);
        EXPECT_EQ(core.GetSpriteTexturePoolEntry(17).surface.width, 32u);
        EXPECT_EQ(core.GetSpriteTexturePoolEntry(129).surface.width, 256u);

        CSpr spr;
        ASSERT_TRUE(spr.Load("a.spr"));
        // Drawing is what fills the pool. The 2 by 1 image fits the smallest one, so its texels
        // are read from the 16 entry. Premultiplied white has four equal bytes, and 0x80 comes
        // back as 0x83 because opacity is kept in coarser steps.
        spr.Draw(core.GetScreenSurface(), 10, 10, 0, false, 0.0f);
        // Alpha and colour whole: opaque red, then white at opacity 16 premultiplied.
        EXPECT_EQ(PoolTexels(core.GetSpriteTexturePoolEntry(16).surface, 2),
                  (std::vector<std::uint32_t>{0xFFFF0000, 0x83838383}));
    }
}

TEST(CoreDisplayTest, SoftwareRenderingMakesNoPool)
{
    CoreFolder folder;
    TestCore& core = folder.MakeCore();
    ASSERT_TRUE(folder.Create());
    EXPECT_EQ(core.GetSpriteTexturePool(16), nullptr);
    // The entry itself can still be asked for in software mode; it just holds no texture. The text
    // surfaces do not depend on the pools.
    EXPECT_EQ(core.GetSpriteTexturePoolEntry(256).surface.GetTexture(), nullptr);
    EXPECT_NE(core.GetTextSurface(), nullptr);
    EXPECT_NE(core.GetTextTile(64), nullptr);
}

LRESULT Send(TestCore& core, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageA(core.GetWindowHandle(), message, wParam, lParam);
}

TEST(CoreWindowProcTest, MessagesReachTheirHandlersAndTheRestTheSavedProcedure)
{
    CoreFolder folder;
    TestCore& core = folder.MakeCore();
    ASSERT_TRUE(folder.Create());
    // The keyboard does not open the system menu; the class cursor is set in a window.
    EXPECT_EQ(Send(core, WM_SYSCOMMAND, SC_KEYMENU), 0);
    // Windows uses the low four bits of this wParam for itself, so the command must be recognised
    // with them masked off.
    EXPECT_EQ(Send(core, WM_SYSCOMMAND, SC_KEYMENU | 0x0001), 0);
    // TRUE tells Windows that the cursor is dealt with, which stops it from putting the class
    // cursor back.
    EXPECT_EQ(Send(core, WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    // A non-zero answer says the background is already erased, so Windows does not paint over the
    // picture.
    EXPECT_EQ(Send(core, WM_ERASEBKGND), 1);

    EXPECT_EQ(Send(core, WM_COPYDATA, 7, 9), 0);
    // The handler's record holds wParam, then lParam. The 9 is no real address, so nothing on this
    // path may read through it.
    EXPECT_EQ(core.copied, (std::vector<WPARAM>{7, 9}));

    const std::string longName(300, 'n');
    HDROP drop = Win32Detail::MakeDropList({"C:\\a.txt", "b", longName});
    Send(core, WM_DROPFILES, reinterpret_cast<WPARAM>(drop));
    // Names are read into a buffer of 260 characters including the closing null, so the
    // 300-character name is cut to 259.
    EXPECT_EQ(core.dropped, (std::vector<std::string>{"C:\\a.txt", "b", std::string(259, 'n')}));
    // The list is freed once handled.
    EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 0u);
}

TEST(CoreWindowProcTest, InFullScreenTheCursorMessageAnswersZero)
{
    CoreFolder folder;
    folder.Set("bFullScreen", "1");
    TestCore& core = folder.MakeCore();
    ASSERT_TRUE(folder.Create());
    EXPECT_EQ(Send(core, WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 0);
    EXPECT_EQ(folder.Get("bUse32BitsScreen"), "");
}

// The fake clock counts in seconds, while game time is in milliseconds.
double g_now = 0;
double FakeClock() { return g_now; }

TEST(CoreWindowProcTest, GameTimeStandsStillWhileInactiveAndALostDisplayQueuesOneReset)
{
    CoreFolder folder;
    TestCore& core = folder.MakeCore();
    ASSERT_TRUE(folder.Create());
    // The clock is shared by all cores, so the previous one is kept and put back at the end.
    CCore::ClockFunction previous = CCore::SetClockFunction(FakeClock);
    g_now = 10.0;
    // Activation at 10.0 becomes the origin of game time, so 12.5 reads as 2500.
    Send(core, WM_ACTIVATEAPP, TRUE);
    g_now = 12.5;
    EXPECT_EQ(core.GetGameTime(), 2500u);
    EXPECT_TRUE(core.GetCommands().empty());

    Send(core, WM_ACTIVATEAPP, FALSE);
    EXPECT_FALSE(core.IsWindowActive());
    ASSERT_EQ(core.GetCommands().size(), 1u);
    EXPECT_EQ(core.GetCommands()[0].type, CCoreCommand::ResetDisplay);
    // The 27.5 seconds spent inactive are not counted: time resumes at 2500, and one second later
    // it is 3500.
    g_now = 40.0;
    Send(core, WM_ACTIVATEAPP, TRUE);
    EXPECT_TRUE(core.IsWindowActive());
    EXPECT_EQ(core.GetGameTime(), 2500u);
    g_now = 41.0;
    EXPECT_EQ(core.GetGameTime(), 3500u);
    // Reactivation queues nothing more.
    EXPECT_EQ(core.GetCommands().size(), 1u);
    CCore::SetClockFunction(previous);
}

TEST(CoreWindowProcTest, WithADebuggerLinkALostDisplayQueuesNoReset)
{
    CoreFolder folder;
    TestCore& core = folder.MakeCore();
    ASSERT_TRUE(folder.Create());
    Send(core, WM_ACTIVATEAPP, TRUE);
    // Switching to the debugger's client leaves the scene as it is.
    auto* link = new CLuaDebugServer(core.GetWindowHandle());
    CLuaDebugServer::Set(link);
    Send(core, WM_ACTIVATEAPP, FALSE);
    EXPECT_TRUE(core.GetCommands().empty());
    // The window must be active again first, so that the second loss below is a real change like
    // the first.
    Send(core, WM_ACTIVATEAPP, TRUE);
    // The link is unregistered before it is deleted, so Get() cannot return a dead object. The
    // same message then queues the reset, which shows that the link alone held it back.
    CLuaDebugServer::Set(nullptr);
    delete link;
    Send(core, WM_ACTIVATEAPP, FALSE);
    ASSERT_EQ(core.GetCommands().size(), 1u);
    EXPECT_EQ(core.GetCommands()[0].type, CCoreCommand::ResetDisplay);
    // The window stays active for the next tests.
    Send(core, WM_ACTIVATEAPP, TRUE);
}

// Releases a key as the keyboard read does, with Alt held or not.
void ReleaseKey(const char* key, bool altDown)
{
    // Key names go through two tables: GetKeyCode gives the core's code, and deviceCode turns that
    // into the index used by keyState.
    g_keyboard.keyState[g_keyboard.deviceCode[GetKeyCode("alt")]] = altDown ? 1 : 0;
    CFrameInput::Get().Sample();
    g_keyboard.lastKey = g_keyboard.deviceCode[GetKeyCode(key)];
    // Cleared after Alt was set and sampled, so releasing "alt" itself ends with Alt up. The
    // second sample lets the frame input see this before FireKeyUp reports lastKey.
    g_keyboard.keyState[g_keyboard.lastKey] = 0;
    CFrameInput::Get().Sample();
    FireKeyUp();
}

TEST(CoreKeyTest, AltF4EndsTheProgramWithCodeZero)
{
    // The created core has a sound device whose mixing thread a forked child would not have:
    // the child's exit would wait on its lock for ever. The child runs the test anew instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CoreFolder folder;
    folder.MakeCore();
    ASSERT_TRUE(folder.Create());
    struct Case {
        const char* key;
        bool alt;
    };
    // None of these ends anything.
    for (const Case& c : {Case{"f4", false}, Case{"f5", true}, Case{"alt", true}, Case{"s", false}})
        ReleaseKey(c.key, c.alt);
    // The child process repeats the test from its start, including the harmless keys above, and
    // must end here with code 0 while this process carries on.
    EXPECT_EXIT(ReleaseKey("f4", true), ::testing::ExitedWithCode(0), "");
}

} // namespace
