/*
 * These tests run the core's start-up and compare three traces of it: the calls recorded in
 * g_calls, the core's error lines in the log, and the state left on the core. One test follows a
 * complete start-up, and a table then breaks it one step at a time, which also pins the order of
 * the steps. Others cover repeated calls, null arguments, ownership of the save manager and loader
 * registration. g_calls, the loader to fail and the sound devices are shared by all tests, so
 * calls are cleared and devices restored around the part under test.
 */
#include "CoreFolder.h"
#include "support/FontconfigLeak.h"

#include "core/save/SaveManager.h"
#include "display/device/Display.h"
#include "display/image/ImageBuffer.h"
#include "foundation/Exception.h"
#include "platform/d3d9/D3D9Limits.h"
#include "platform/dsound/SoundOutput.h"
#include "platform/win32/Window.h"
#include "script/ScriptManager.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The order counts: a position in this list is also the number that g_failingLoader uses, and the
// loader test cuts its expected calls out of it.
const Strings Loaders = {"Register FixedView", "Register Warp", "Register Spw",
                         "Register Zone",      "Register View", "Register 3DItem"};
const Strings CameraRectangles = {"CameraScreen 0.000000 1.000000 0.000000 1.000000",
                                  "CameraDeadScreen 0.100000 0.900000 0.100000 0.900000"};
// The failing interface rows take the first one or two entries by index, so these must stay in
// call order.
const Strings InterfaceSteps = {"PreCreate Scp\\Interface.scp", "Create Scp\\Interface.scp",
                                "PostCreate Scp\\Interface.scp"};

Strings Join(std::initializer_list<Strings> parts)
{
    Strings all;
    for (const Strings& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The core's own failure lines in the log.
Strings CoreLines(const std::string& log)
{
    Strings lines;
    std::size_t at = 0;
    while ((at = log.find("Erreur( CCore", at)) != std::string::npos) {
        const std::size_t end = log.find('\n', at);
        // The line end is kept, which is why the expected texts end in a newline. The search goes
        // on from that newline, so a line is collected once even if it holds the marker twice.
        lines.push_back(log.substr(at, end - at + 1));
        at = end;
    }
    return lines;
}

double GlobalNumber(CScriptManager& scripts, const char* name)
{
    lua_State* state = scripts.GetLuaState();
    // With no Lua state the result is -1, which can be told from the 0 that lua_tonumber gives for
    // a global that was never set.
    if (!state)
        return -1;
    lua_getglobal(state, name);
    const double value = lua_tonumber(state, -1);
    // lua_getglobal pushed one value, so one is popped to leave the stack as it was.
    lua_pop(state, 1);
    return value;
}

TEST(CoreCreateTest, RunsItsStepsInOrderAndStartsTheEngine)
{
    CoreFolder folder;
    TestCore& core = folder.MakeCore();
    ASSERT_TRUE(folder.Create());
    // The whole list is compared, so an extra, missing or swapped call fails: loaders come first,
    // then the window, the camera rectangles and the three interface steps.
    EXPECT_EQ(g_calls, Join({Loaders, {"OnCreateWindow"}, CameraRectangles, InterfaceSteps}));
    EXPECT_TRUE(core.IsCreated());
    EXPECT_EQ(CoreLines(folder.Log()), Strings{});
    EXPECT_EQ(core.GetCurInterface(), folder.interface);
    EXPECT_EQ(core.GetMainInterface(), folder.interface);
    EXPECT_STREQ(core.GetStringManager().GetString(1), "Bonjour");
    // The global script sets this variable, so 1 proves that it was run and not just loaded.
    EXPECT_EQ(GlobalNumber(core.GetScriptManager(), "GlobalRan"), 1.0);
    EXPECT_EQ(core.GetFontManager().GetFontCount(), 1);
    EXPECT_EQ(core.GetCursorTableCount(), 16u);
    EXPECT_TRUE(core.IsDisplayInitialised());
    EXPECT_STREQ(SDL_GetWindowTitle(GetSDLWindow(core.GetWindowHandle())), "Orbel");
    EXPECT_TRUE(core.GetTextSurface() != nullptr);
    // The 3D world's two images at the display size, the colour image restored by the
    // display reset that ends start-up.
    ASSERT_NE(core.Get3DWorld(), nullptr);
    const CImageBuffer& target = core.Get3DWorld()->GetTargetImage();
    const CImageBuffer& colour = core.Get3DWorld()->GetColorImage();
    EXPECT_EQ(target.width, 640u);
    EXPECT_EQ(target.height, 480u);
    EXPECT_EQ(target.format, unsigned(PF_UNKNOWN));
    EXPECT_EQ(colour.width, 640u);
    EXPECT_EQ(colour.height, 480u);
    EXPECT_EQ(colour.format, unsigned(PF_R5G6B5));
    EXPECT_FALSE(colour.IsEmpty());

    // The interface camera takes the interface's size, the screen camera the display's.
    const CCamera& screen = core.GetCamera(0);
    const CCamera& ui = core.GetCamera(1);
    // The interface is 1024 by 768 while the display is 640 by 480, so mixing up the two cameras
    // would show. Centres are half the size, 512 and 384, and clip edges are inclusive, so the
    // right edge is 1024 - 1 = 1023.
    EXPECT_EQ(ui.GetWidth(), 1024);
    EXPECT_EQ(ui.GetHeight(), 768);
    EXPECT_FLOAT_EQ(ui.GetScreenCenterX(), 512.0f);
    EXPECT_FLOAT_EQ(ui.GetScreenCenterY(), 384.0f);
    EXPECT_EQ(ui.GetClipTop(), 0);
    EXPECT_EQ(ui.GetClipBottom(), 767);
    EXPECT_EQ(ui.GetClipRight(), 1023);
    EXPECT_EQ(ui.GetClipLeft(), 0);
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetClipBottom(), 479);
    EXPECT_EQ(screen.GetClipRight(), 639);
    for (const CCamera* camera : {&screen, &ui}) {
        // The factor of pi is 76/180, so the field of view is 76 degrees, about 1.326 radians.
        EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 3.14159265f * 0.42222223f);
        EXPECT_FLOAT_EQ(camera->GetNear(), 1.5f);
        EXPECT_FLOAT_EQ(camera->GetFar(), 100000.0f);
    }
}

TEST(CoreCreateTest, EachFailingStepWritesItsLineAndLeavesWhatWasSetUp)
{
    struct Case {
        const char* name;
        // Runs on the info before Create, after the core is made from the folder's keys.
        std::function<void(CoreFolder&, TestCore&, CCoreCreateInfo&)> setUp;
        const char* line; // null: no line of its own
        Strings calls;
        // Checks what the finished steps left behind and that later steps have not begun; null
        // where the log line and calls say enough.
        std::function<void(TestCore&)> stands;
        // The platform layer's failure leaves Create as its exception, for the program's entry.
        bool throws = false;
    };
    // Failures after the window but before the cameras are set share this list, since the steps
    // between them record no calls.
    const Strings toWindow = Join({Loaders, {"OnCreateWindow"}});
    const Case cases[] = {
        {"manifest",
         [](CoreFolder& folder, TestCore&, CCoreCreateInfo&) {
             // Out of developer mode the data folder is the install path, so that path is pointed
             // at the fixture's own data to keep the files reachable. The next row uses the same
             // settings but adds a manifest that breaks off in the middle of a string.
             folder.Set("DEVMODE", "0");
             folder.Set("PATH", folder.DataFolder().c_str(), "INSTALL");
         },
         "Erreur( CCore \\ Create ) : Erreur création file manager !\n", Loaders,
         [](TestCore& core) {
             // A string manager that loaded nothing still answers a lookup, with its fixed text
             // for a missing entry.
             EXPECT_EQ(core.GetStringManager().GetString(1), CStringManager::NoEntryText);
             EXPECT_EQ(core.GetCursorTableCount(), 0u);
         }},
        {"damaged manifest",
         [](CoreFolder& folder, TestCore&, CCoreCreateInfo&) {
             folder.Set("DEVMODE", "0");
             folder.Set("PATH", folder.DataFolder().c_str(), "INSTALL");
             folder.root.Write("Datas/CMN/CMN/INS/Install.ins", "AddBigFile(\"cut");
         },
         "Erreur( CCore \\ Create ) : Erreur création file manager !\n", Loaders, nullptr},
        {"text database",
         [](CoreFolder& folder, TestCore&, CCoreCreateInfo&) {
             folder.root.Write("Datas/CMN/CMN/Txt/Fendral.bin", "STRv02.00.00 cut short");
         },
         "Erreur( CCore \\ Create ) : Erreur creation gestionnaire de string !\n", Loaders,
         [](TestCore& core) { EXPECT_EQ(core.GetCursorTableCount(), 0u); }},
        {"window refused", [](CoreFolder&, TestCore& core, CCoreCreateInfo&) { core.createWindow = false; }, nullptr,
         toWindow,
         [](TestCore& core) {
             // The table exists here but not in the text database row, which places its allocation
             // between those two steps.
             EXPECT_EQ(core.GetCursorTableCount(), 16u);
             EXPECT_EQ(core.GetWindowHandle(), nullptr);
         }},
        {"fonts", [](CoreFolder&, TestCore&, CCoreCreateInfo& info) { info.fontCount = 256; },
         "Erreur( CCore \\ Create ) : Erreur creation gestionnaire de font. !\n", toWindow,
         [](TestCore& core) {
             // The window outlives the failure, because Create does not undo earlier steps. The
             // null Lua state shows that scripts are started after fonts.
             EXPECT_NE(core.GetWindowHandle(), nullptr);
             EXPECT_EQ(core.GetScriptManager().GetLuaState(), nullptr);
         }},
        {"sound system",
         [](CoreFolder&, TestCore&, CCoreCreateInfo&) {
             // Device state is static and would outlast this row, so the loop below turns both
             // devices on again after Create.
             DSoundOutput::SetDeviceUsable(0, false);
             DSoundOutput::SetDeviceUsable(1, false);
         },
         "Erreur( CCore \\ Create ) : Erreur initialisation SoundManager( static ) !\n", toWindow,
         [](TestCore& core) {
             EXPECT_EQ(core.GetFontManager().GetFontCount(), 1);
             EXPECT_EQ(core.GetSoundBank(), nullptr);
         }},
        {"thumbnails no image takes",
         [](CoreFolder&, TestCore&, CCoreCreateInfo& info) {
             info.saveManager = new CSaveManager;
             // One past the largest image side, so the image itself refuses the size and Create
             // reports it with a line and false.
             info.thumbnailWidth = MaxImageSide + 1;
             info.thumbnailHeight = 8;
         },
         "Erreur( CCore \\ Create ) : Erreur creation sauvegarde !\n", toWindow,
         [](TestCore& core) {
             EXPECT_NE(core.GetSoundBank(), nullptr);
             // The core holds the save manager although its step failed, so it can be asked for an
             // image that was never made.
             EXPECT_EQ(core.GetSaveManager()->GetLastImage(), nullptr);
             EXPECT_EQ(core.GetScriptManager().GetLuaState(), nullptr);
         }},
        {"thumbnails the device refuses",
         [](CoreFolder&, TestCore&, CCoreCreateInfo& info) {
             info.saveManager = new CSaveManager;
             // This width is small enough for an image but one too large for a device texture, so
             // the refusal comes from the device as an exception, without a log line from the
             // core.
             info.thumbnailWidth = D3D9Limits::TextureSizeMax + 1;
             info.thumbnailHeight = 8;
         },
         nullptr, toWindow, [](TestCore& core) { EXPECT_EQ(core.GetScriptManager().GetLuaState(), nullptr); }, true},
        {"global script",
         [](CoreFolder& folder, TestCore&, CCoreCreateInfo&) {
             folder.root.Write("Datas/CMN/CMN/Scp/Global.scp", "this is not ( a script");
         },
         "Erreur( CCore \\ Create ) : Erreur creation script manager. !\n", toWindow,
         [](TestCore& core) { EXPECT_EQ(core.GetFontManager().GetFontCount(), 1); }},
        {"precreate", [](CoreFolder& folder, TestCore&, CCoreCreateInfo&) { folder.interface->preCreate = false; },
         "Erreur( CCore \\ Create ) : Erreur precreate interface !\n",
         Join({toWindow, CameraRectangles, {InterfaceSteps[0]}}),
         [](TestCore& core) { EXPECT_EQ(GlobalNumber(core.GetScriptManager(), "GlobalRan"), 1.0); }},
        {"create", [](CoreFolder& folder, TestCore&, CCoreCreateInfo&) { folder.interface->create = false; },
         "Erreur( CCore \\ Create ) : Erreur allocation interface !\n",
         Join({toWindow, CameraRectangles, {InterfaceSteps[0], InterfaceSteps[1]}}), nullptr},
        {"postcreate", [](CoreFolder& folder, TestCore&, CCoreCreateInfo&) { folder.interface->postCreate = false; },
         "Erreur( CCore \\ Create ) : Erreur postcreate interface !\n",
         Join({toWindow, CameraRectangles, InterfaceSteps}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreFolder folder;
        TestCore& first = folder.MakeCore();
        CCoreCreateInfo info = folder.MakeInfo();
        // A row may change the files, the info or the first core. The first core is about to be
        // replaced, so its window switch is the one setting that has to be carried over by hand.
        c.setUp(folder, first, info);
        // The configuration is read when the core is made, which deletes the first.
        const bool createWindow = first.createWindow;
        TestCore& core = folder.MakeCore();
        core.createWindow = createWindow;
        // Drops whatever was recorded while the two cores were made, so the comparison covers
        // Create alone.
        g_calls.clear();
        if (c.throws)
            EXPECT_THROW(core.Create(&info), Tarnwel::CDirectXException);
        else
            EXPECT_FALSE(core.Create(&info));
        DSoundOutput::SetDeviceUsable(0, true);
        DSoundOutput::SetDeviceUsable(1, true);
        EXPECT_FALSE(core.IsCreated());
        // The log must hold exactly the one expected line, so a failure that is reported twice, or
        // followed by a later step's error, is caught too.
        EXPECT_EQ(CoreLines(folder.Log()), c.line ? Strings{c.line} : Strings{});
        EXPECT_EQ(g_calls, c.calls);
        if (c.stands)
            c.stands(core);
    }
}

TEST(CoreCreateTest, ASecondCreateIsRefusedAndTouchesNothing)
{
    CoreFolder folder;
    TestCore& core = folder.MakeCore();
    ASSERT_TRUE(folder.Create());
    // Remembered before MakeInfo, which makes another interface.
    RecordingInterface* first = folder.interface;
    g_calls.clear();
    CCoreCreateInfo again = folder.MakeInfo();
    EXPECT_FALSE(core.Create(&again));
    // A refused Create does not take the interface over, so the caller still owns it. This delete
    // accounts for the single ~Interface below; a second entry would mean that the running
    // interface was destroyed as well.
    delete again.mainInterface;
    EXPECT_EQ(g_calls, Strings{"~Interface"});
    EXPECT_EQ(CoreLines(folder.Log()),
              Strings{"Erreur( CCore \\ Create ) : Erreur l'objet Core ne peut être instancié qu'une fois !\n"});
    EXPECT_TRUE(core.IsCreated());
    EXPECT_EQ(core.GetMainInterface(), first);
}

TEST(CoreCreateTest, ACreateAgainAfterAFailedOneKeepsTheSaveManagerItHolds)
{
    // The save manager notes its deletion.
    class NotedSaves : public CSaveManager {
    public:
        ~NotedSaves() override { g_calls.push_back("~SaveManager"); }
    };
    CoreFolder folder;
    TestCore& core = folder.MakeCore();
    auto* saves = new NotedSaves;
    core.createWindow = false;
    CCoreCreateInfo info = folder.MakeInfo();
    info.saveManager = saves;
    ASSERT_FALSE(core.Create(&info));
    // The core takes the save manager over even when Create fails later at the window.
    ASSERT_EQ(core.GetSaveManager(), saves);
    // The game tries again with the same objects.
    core.createWindow = true;
    g_calls.clear();
    // The info carries the very pointer that the core already holds. Deleting the old manager
    // before storing the new one would leave the core with a dead object, hence the count of 0
    // here and of exactly 1 after Destroy.
    ASSERT_TRUE(core.Create(&info)) << folder.Log();
    EXPECT_EQ(core.GetSaveManager(), saves);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "~SaveManager"), 0);
    core.Destroy();
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "~SaveManager"), 1);
}

// The log opens at step 5, so the lines of the first steps show once a start-up that stopped
// at the window has opened it.
TestCore& CoreWithOpenLog(CoreFolder& folder)
{
    TestCore& core = folder.MakeCore();
    core.createWindow = false;
    // The result is ignored, as this start-up is meant to stop at the window. Its calls are
    // cleared next, so a test sees only its own.
    folder.Create();
    g_calls.clear();
    return core;
}

TEST(CoreCreateTest, ANullInterfaceIsRefused)
{
    CoreFolder folder;
    TestCore& core = CoreWithOpenLog(folder);
    RecordingInterface* kept = folder.interface;
    EXPECT_FALSE(core.Create(nullptr));
    CCoreCreateInfo info = folder.MakeInfo();
    // The field is about to be set to null, which would lose the interface that MakeInfo made.
    // This is the one deletion recorded; the interface kept by the core must not add another.
    delete info.mainInterface;
    info.mainInterface = nullptr;
    EXPECT_FALSE(core.Create(&info));
    // A null info and an info with a null interface give the same line, so it is expected twice.
    EXPECT_EQ(CoreLines(folder.Log()), Strings(2, "Erreur( CCore \\ Create ) : le pointeur sur interface est nul !\n"));
    EXPECT_EQ(core.GetMainInterface(), kept);
    EXPECT_EQ(g_calls, Strings{"~Interface"});
}

TEST(CoreCreateTest, LoaderRegistrationStopsAtTheFirstFailureAndStartUpGoesOn)
{
    // Names as the log writes them, in the same order as the recorded registrations.
    const char* const names[] = {"CFixedView", "CWarpItem", "CSpwItem", "CZoneItem", "CViewItem", "C3DItem"};
    for (int failing = 0; failing < 6; ++failing) {
        SCOPED_TRACE(failing);
        CoreFolder folder;
        TestCore& core = CoreWithOpenLog(folder);
        // Set only after CoreWithOpenLog, whose own Create registers the loaders too, so that the
        // failure hits just the direct call below.
        g_failingLoader = failing;
        // An empty slot is skipped.
        CCoreServices::Get().loaders[failing == 0 ? 5 : 0] = nullptr;
        EXPECT_FALSE(core.InitialisalizeLoader());
        // The failing loader is still called, hence the + 1 at the end. With 3 failing, slot 0 is
        // empty and Warp, Spw and Zone are recorded. With 0 failing, the empty slot is 5, which is
        // never reached, and FixedView alone is recorded.
        const Strings expected(Loaders.begin() + (failing == 0 ? 0 : 1), Loaders.begin() + failing + 1);
        EXPECT_EQ(g_calls, expected);
        EXPECT_EQ(CoreLines(folder.Log()),
                  Strings{std::string("Erreur( CCore \\ InitialisalizeLoader ) : Erreur initialisation loader ") +
                          names[failing] + ". !\n"});
    }
    // Only logged: start-up goes on past a failing registration.
    CoreFolder folder;
    TestCore& core = folder.MakeCore();
    g_failingLoader = 0;
    EXPECT_TRUE(folder.Create());
    // Call 0 is the failed FixedView registration. The other five are not tried, so the window
    // comes directly after it.
    EXPECT_EQ(g_calls.at(1), "OnCreateWindow");
    EXPECT_TRUE(core.IsCreated());
}

} // namespace
