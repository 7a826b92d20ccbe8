/*
 * Runs a whole core from creation to shutdown, with settings, scripts and archives written to a
 * temporary folder by CoreFolder. The shutdown tests hook the main interface's deletion to see
 * which parts are still alive at that moment, then check what Destroy leaves behind. The start
 * tests compare developer mode, reading loose files, with manifest mode, reading an archive. The
 * last tests queue SDL events for the core's window and pump them with Update, since nothing
 * happens until then. The call list g_calls and the core's clock are shared by the process, so a
 * test clears or restores them itself.
 */
#include "CoreFolder.h"

#include "bfpack/BigFileWriter.h"
#include "display/device/Direct3DWindow.h"
#include "display/surface/PixelFormat.h"
#include "platform/win32/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// What shutdown has done by the time the main interface goes.
void NoteShutdownAtInterface()
{
    CCore* core = CCore::GetInstance();
    g_calls.push_back("cursors " + std::to_string(core->GetCursorTableCount()));
    // GetString's result is dereferenced, so an empty string counts as cleared; the pointer itself
    // must not be null.
    g_calls.push_back(std::string("strings ") + (*core->GetStringManager().GetString(1) ? "kept" : "cleared"));
    g_calls.push_back(std::string("scripts ") + (core->GetScriptManager().GetLuaState() ? "open" : "closed"));
    g_calls.push_back("fonts " + std::to_string(core->GetFontManager().GetFontCount()));
    g_calls.push_back(std::string("text surface ") + (core->GetTextSurface() ? "kept" : "released"));
    g_calls.push_back(std::string("pool ") +
                      (core->GetSpriteTexturePoolEntry(256).surface.GetTexture() ? "kept" : "released"));
    g_calls.push_back(std::string("recorder ") + (core->GetInputRecorder() ? "kept" : "deleted"));
    const C3DWorld* world = core->Get3DWorld();
    // A world that exists but has an empty colour image is reported as deleted too.
    g_calls.push_back(std::string("world ") + (world && !world->GetColorImage().IsEmpty() ? "kept" : "deleted"));
}

TEST(CoreDestroyTest, ShutsDownInOrderAndKeepsTheDisplayState)
{
    CoreFolder folder;
    // The pool checks need hardware rendering: in software mode the core has no sprite texture
    // pools.
    folder.Set("bUseHardware", "1");
    TestCore& core = folder.MakeCore();
    ASSERT_TRUE(folder.Create());
    EXPECT_NE(core.GetInputRecorder(), nullptr);
    folder.interface->onDelete = NoteShutdownAtInterface;
    // Drops whatever creation noted, so the comparison below sees shutdown calls alone.
    g_calls.clear();
    core.Destroy();
    // Cursors and strings go before the main interface; everything else listed must outlive it.
    // The checks after this show that the recorder, world, text surface and pools are gone once
    // Destroy returns.
    EXPECT_EQ(g_calls, (Strings{"~Interface", "cursors 0", "strings cleared", "scripts open", "fonts 1",
                                "text surface kept", "pool kept", "recorder kept", "world kept"}));
    EXPECT_FALSE(core.IsCreated());
    EXPECT_EQ(core.GetInputRecorder(), nullptr);
    EXPECT_EQ(core.Get3DWorld(), nullptr);
    EXPECT_EQ(core.GetMainInterface(), nullptr);
    EXPECT_EQ(core.GetCurInterface(), nullptr);
    EXPECT_EQ(core.GetTextSurface(), nullptr);
    for (int size : {16, 32, 64, 128, 256})
        EXPECT_EQ(core.GetSpriteTexturePoolEntry(size).surface.GetTexture(), nullptr) << size;
    EXPECT_EQ(core.GetScreenSurface(), nullptr);
    EXPECT_TRUE(CCore::IsDisplayInitialised());
    EXPECT_NE(CCore::GetSavedWindowProc(), nullptr);

    // A later display is reset, and the procedure not installed over itself.
    ASSERT_TRUE(core.CreateDisplay());
    // If WindowProc were saved as its own predecessor, passing a message on to the saved procedure
    // would call itself without end.
    EXPECT_NE(CCore::GetSavedWindowProc(), &CCore::WindowProc);
    EXPECT_EQ(GetWindowLongPtrA(core.GetWindowHandle(), GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&CCore::WindowProc));
}

// The interfaces take their scripts with them while the script host still has those scripts,
// so a shutdown logs no missing script: the main interface and a current one beside it.
TEST(CoreDestroyTest, TheInterfacesGoWhileTheScriptHostHasTheirScripts)
{
    CoreFolder folder;
    folder.root.Write("Datas/CMN/CMN/Scp/Interface.scp", "INTERFACE = {}\nfunction INTERFACE.Initialize() end\n");
    folder.root.Write("Datas/CMN/CMN/Scp/Page.scp", "PAGE = {}\nfunction PAGE.Initialize() end\n");
    TestCore& core = folder.MakeCore();
    // Neither interface is deleted by the test; shutdown has to take both.
    auto* main = new CInterface(640, 480);
    CCoreCreateInfo info = folder.MakeInfo(main);
    ASSERT_TRUE(core.Create(&info)) << folder.Log();
    auto* page = new CInterface(640, 480);
    ASSERT_TRUE(page->Create("Scp\\Page.scp")) << folder.Log();
    core.SetCurInterface(page);
    // Without a script on both interfaces, no script could be reported missing and the log check
    // would prove nothing.
    ASSERT_NE(main->GetScriptHandle(), CScriptObject::NoScript);
    ASSERT_NE(page->GetScriptHandle(), CScriptObject::NoScript);
    // Empties the log of creation messages, so the next TakeLog holds only those of the shutdown.
    folder.TakeLog();
    core.Destroy();
    const std::string log = folder.TakeLog();
    EXPECT_EQ(log.find("Script introuvable"), std::string::npos) << log;
}

// Gives -1 when there is no Lua state and 0 when the global is missing or not a number, so neither
// passes for the expected 1. The pop leaves the Lua stack as it was found.
double GlobalNumber(CCore& core, const char* name)
{
    lua_State* state = core.GetScriptManager().GetLuaState();
    if (!state)
        return -1;
    lua_getglobal(state, name);
    const double value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return value;
}

// The back buffer's colour bits at a pixel.
std::uint32_t BackBufferRgb(Tarnwel::CSurface& back, DWORD x, DWORD y)
{
    back.flags |= Tarnwel::SurfaceLockRead;
    back.VirtualLock(0);
    // The pitch counts pixels, hence the factor 4: with a pitch of 800, pixel (400, 300) lies
    // 960000 + 1600 bytes in.
    const auto* row = static_cast<const std::uint8_t*>(back.bits) + std::size_t(y) * back.pitch * 4;
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, row + x * 4, 4);
    back.flags &= Tarnwel::SurfaceUnlockMask;
    back.VirtualUnlock();
    // The top byte of an X8R8G8B8 pixel carries no colour and may hold anything, so it is masked
    // off.
    return pixel & 0xFFFFFF;
}

TEST(CoreEndToEndTest, StartsInDeveloperModeOverTheRealServices)
{
    CoreFolder folder;
    folder.Set("bScreenResolution", "1");
    folder.Set("bUse32BitsScreen", "1");
    TestCore& core = folder.MakeCore();
    ASSERT_TRUE(folder.Create());

    Tarnwel::CSurface* back = core.GetScreenSurface();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 800u);
    EXPECT_EQ(back->height, 600u);
    EXPECT_EQ(back->format, unsigned(PF_X8R8G8B8));
    for (const auto& [x, y] : {std::pair<DWORD, DWORD>{0, 0}, {400, 300}, {799, 599}})
        EXPECT_EQ(BackBufferRgb(*back, x, y), 0u) << x << "," << y;

    const std::string log = folder.Log();
    // Searching backwards from position 0 can match only at the very start, so this asks that the
    // log begin with the banner.
    EXPECT_EQ(log.rfind("//=========================================//\n"
                        "//      Fendral engine :  debug report     //\n",
                        0),
              0u);
    EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
    EXPECT_EQ(folder.Get("bUse32BitsScreen"), "1");
    EXPECT_EQ(GlobalNumber(core, "GlobalRan"), 1.0);
    EXPECT_STREQ(core.GetStringManager().GetString(1), "Bonjour");
}

TEST(CoreEndToEndTest, StartsInManifestModeFromAnArchive)
{
    CoreFolder folder;
    const std::vector<std::uint8_t> texts = WriteStringTable({{1, "Bonjour", ""}});
    CBigFileWriter writer;
    // One file is compressed and the other stored, so the start reads both forms back.
    writer.AddFile("Scp\\Global.scp", GlobalScriptText, CBigFileWriter::Storage::Compressed);
    writer.AddFile("Txt\\Fendral.bin", texts, CBigFileWriter::Storage::Stored);
    folder.root.Write("Install/cd1/cmn_cmn.bf", "");
    ASSERT_TRUE(writer.Save(folder.root.Path() + "/Install/cd1/cmn_cmn.bf"));
    folder.root.Write("Install/CMN/CMN/INS/Install.ins", "SetGameVersion(1.2.3)\n"
                                                         "AddBigFile(\"cmn_cmn.bf\",0,1)\n"
                                                         "AddFile(\"Scp\\Global.scp\",0,1)\n"
                                                         "AddFile(\"Txt\\Fendral.bin\",0,1)\n");
    folder.Set("DEVMODE", "0");
    folder.Set("PATH", (folder.root.Path() + "/Install").c_str(), "INSTALL");
    TestCore& core = folder.MakeCore();
    ASSERT_TRUE(folder.Create());
    EXPECT_EQ(core.GetGameVersion(), (std::array<std::uint32_t, 3>{1, 2, 3}));
    EXPECT_EQ(GlobalNumber(core, "GlobalRan"), 1.0);
    EXPECT_STREQ(core.GetStringManager().GetString(1), "Bonjour");
    EXPECT_EQ(folder.Log().find("Erreur"), std::string::npos);
}

// The event is a copy, so the caller's stays unaddressed. Writing the ID through the window member
// also serves key events, because SDL's union keeps windowID at the same place in both.
void Push(HWND window, SDL_Event event)
{
    event.window.windowID = SDL_GetWindowID(GetSDLWindow(window));
    SDL_PushEvent(&event);
}

// Only the scancode is filled in and the modifier field stays zero, so Alt has to be sent as a key
// of its own.
SDL_Event Key(Uint32 type, SDL_Scancode scancode)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    return event;
}

SDL_Event Focus(Uint8 change)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = change;
    return event;
}

TEST(CoreEndToEndTest, AltF4FromTheKeyboardEndsTheProgramWithZero)
{
    // Runs in a child process, as success ends the program. Code 2 means creation failed and 3
    // that nothing ended it. The message must appear, so the exit has to come from the second
    // Update, when F4 is released with Alt still down.
    EXPECT_EXIT(
        {
            CoreFolder folder;
            TestCore& core = folder.MakeCore();
            if (!folder.Create())
                std::exit(2);
            // F4 alone, then with Alt held.
            for (const SDL_Event& event : {Key(SDL_KEYDOWN, SDL_SCANCODE_F4), Key(SDL_KEYUP, SDL_SCANCODE_F4),
                                           Key(SDL_KEYDOWN, SDL_SCANCODE_LALT), Key(SDL_KEYDOWN, SDL_SCANCODE_F4)})
                Push(core.GetWindowHandle(), event);
            GetDirect3DWindow().Update();
            std::fputs("F4 alone went by\n", stderr);
            Push(core.GetWindowHandle(), Key(SDL_KEYUP, SDL_SCANCODE_F4));
            GetDirect3DWindow().Update();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "F4 alone went by");
}

double g_now = 0;
double FakeClock() { return g_now; }

TEST(CoreEndToEndTest, FocusLeavingAndComingBackLeavesGameTimeUnchanged)
{
    CoreFolder folder;
    TestCore& core = folder.MakeCore();
    ASSERT_TRUE(folder.Create());
    // The clock is set for the whole class and outlives this core, so the previous one is put back
    // at the end.
    CCore::ClockFunction previous = CCore::SetClockFunction(FakeClock);
    g_now = 100.0;
    const std::uint32_t before = core.GetGameTime();
    Push(core.GetWindowHandle(), Focus(SDL_WINDOWEVENT_FOCUS_LOST));
    GetDirect3DWindow().Update();
    EXPECT_FALSE(core.IsWindowActive());
    // The clock jumps by 60 while the window is inactive; none of it may show in the game time.
    g_now = 160.0;
    Push(core.GetWindowHandle(), Focus(SDL_WINDOWEVENT_FOCUS_GAINED));
    GetDirect3DWindow().Update();
    EXPECT_TRUE(core.IsWindowActive());
    EXPECT_EQ(core.GetGameTime(), before);
    EXPECT_EQ(core.GetCommands().size(), 1u);
    CCore::SetClockFunction(previous);
}

} // namespace
