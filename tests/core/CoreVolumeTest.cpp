// Data-volume requests before the window exists: the game's hooks over the volume folders,
// the system box answered from a script.

#include "ServiceDoubles.h"
#include "VolumeCore.h"

#include "platform/win32/Messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <span>

namespace {

using Strings = std::vector<std::string>;
using Volumes = std::vector<std::uint32_t>;

const std::string AskForTwo = "Fendral: Insert volume 2 " + std::to_string(MB_OKCANCEL | MB_ICONEXCLAMATION);

class CoreVolumeTest : public testing::Test {
protected:
    CoreVolumeTest()
    {
        FillServiceSlots();
        folder.Set("DEVMODE", "0");
    }
    ~CoreVolumeTest() override { SetVolumeFolders({}); }

    VolumeCore& MakeCore()
    {
        auto* made = new VolumeCore(folder.ProgramFolder());
        CCore::SetInstance(made);
        folder.core = made;
        made->AllocTabCursor();
        made->Cursor(CCore::WaitCursor, "spr\\C_Wait.SPR");
        return *made;
    }

    CoreFolder folder;
    TempFolder disc;
    ScriptedBoxes boxes;

    void CancelRoad();
};

bool QuitPosted()
{
    MSG message{};
    bool quit = false;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        quit = quit || message.message == WM_QUIT;
    return quit;
}

TEST_F(CoreVolumeTest, DeveloperModeRefusesAndAVolumeFoundAtOnceIsHandedOver)
{
    struct Case {
        const char* developerMode;
        bool answer;
        std::uint8_t drive;
        Volumes asked;
    };
    const Case cases[] = {
        {"1", false, CFileManager::UnknownDrive, {}},
        {"0", true, 4, {2}},
    };
    InsertVolume(disc.Path(), 2);
    for (const Case& c : cases) {
        folder.Set("DEVMODE", c.developerMode);
        VolumeCore& core = MakeCore();
        core.GetCursorState().SetHidden(true);
        EXPECT_EQ(CCore::OnVolumeRequest(1, &core), c.answer) << c.developerMode;
        EXPECT_EQ(core.GetFileManager().GetVolumeDrive(1), c.drive) << c.developerMode;
        EXPECT_EQ(core.asked, c.asked) << c.developerMode;
        // No message and no cursor change.
        EXPECT_TRUE(boxes.seen.empty()) << c.developerMode;
        EXPECT_EQ(core.GetCurCursor(), int(CCore::DefaultCursor)) << c.developerMode;
        EXPECT_TRUE(core.GetCursorState().IsHidden()) << c.developerMode;
    }
}

TEST_F(CoreVolumeTest, BeforeTheWindowTheBoxComesBackAfterEveryOkUntilTheVolumeIsIn)
{
    VolumeCore& core = MakeCore();
    core.GetCursorState().SetHidden(true);
    core.ShowCursor(false);
    boxes.answers = {IDOK, IDOK};
    boxes.beforeAnswer = [&](std::size_t box) {
        if (box == 1)
            InsertVolume(disc.Path(), 2);
    };
    EXPECT_TRUE(CCore::OnVolumeRequest(1, &core));
    EXPECT_EQ(boxes.seen, (Strings{AskForTwo, AskForTwo}));
    EXPECT_EQ(core.asked, (Volumes{2, 2, 2}));
    EXPECT_EQ(core.GetFileManager().GetVolumeDrive(1), 4);
    // The cursor was shown on the wait entry for the box.
    EXPECT_EQ(core.GetCurCursor(), int(CCore::WaitCursor));
    EXPECT_TRUE(core.GetCursorState().IsShown());
    EXPECT_FALSE(core.GetCursorState().IsHidden());
    EXPECT_FALSE(core.IsCursorReShown());

    // The request is over: the next one asks again.
    boxes.beforeAnswer = [&](std::size_t) { InsertVolume(disc.Path(), 3); };
    boxes.answers.push_back(IDOK);
    EXPECT_TRUE(CCore::OnVolumeRequest(2, &core));
    EXPECT_EQ(boxes.seen.size(), 3u);
    EXPECT_EQ(core.GetFileManager().GetVolumeDrive(2), 4);
    EXPECT_FALSE(QuitPosted());
}

TEST_F(CoreVolumeTest, ARequestInsideTheWaitRecordsItsVolumeAndReturns)
{
    VolumeCore& core = MakeCore();
    boxes.answers = {IDOK, IDOK};
    bool nested = false;
    boxes.beforeAnswer = [&](std::size_t box) {
        if (box == 0) {
            nested = CCore::OnVolumeRequest(2, &core);
            return;
        }
        InsertVolume(disc.Path(), 2);
    };
    EXPECT_TRUE(CCore::OnVolumeRequest(1, &core));
    EXPECT_TRUE(nested);
    // The nested request asked the game once and showed nothing of its own; the wait still
    // ended on its own volume.
    EXPECT_EQ(boxes.seen, (Strings{AskForTwo, AskForTwo}));
    EXPECT_EQ(core.asked, (Volumes{2, 3, 2, 2}));
    EXPECT_EQ(core.GetAwaitedVolume(), 3u);
    EXPECT_EQ(core.GetFileManager().GetVolumeDrive(1), 4);
    EXPECT_EQ(core.GetFileManager().GetVolumeDrive(2), CFileManager::UnknownDrive);
}

// Last of the file: Cancel leaves the process's request flag set, as the ending program does.
// The cancel leaves the process-wide request flag set for the rest of the process, as the
// program ends: the road runs in a process of its own, which runs this test alone.
TEST_F(CoreVolumeTest, CancelEndsTheProgramAndRefuses)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CancelRoad();
            std::exit(HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

void CoreVolumeTest::CancelRoad()
{
    VolumeCore& core = MakeCore();
    // A file of volume 2 asked for through the file manager, as start-up would.
    CFileManager& files = core.GetFileManager();
    files.SetVolumeCallback(CCore::OnVolumeRequest, &core);
    const std::string manifest = "AddFile(\"Scp\\Room.scp\",1,0)\n";
    ASSERT_TRUE(files.LoadManifest(std::span(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size())));
    boxes.answers = {IDOK, IDCANCEL};
    std::uint32_t id = 0;
    EXPECT_FALSE(files.Open(id, "Scp\\Room.scp", "rb"));
    EXPECT_TRUE(files.GetOpenFile(id)->IsEmpty());
    files.Close(id);
    EXPECT_EQ(boxes.seen, (Strings{AskForTwo, AskForTwo}));
    EXPECT_EQ(core.GetFileManager().GetVolumeDrive(1), CFileManager::UnknownDrive);
    EXPECT_TRUE(QuitPosted());
    // While the program ends, further requests ask nothing.
    EXPECT_TRUE(CCore::OnVolumeRequest(2, &core));
    EXPECT_EQ(boxes.seen.size(), 2u);
}

} // namespace
