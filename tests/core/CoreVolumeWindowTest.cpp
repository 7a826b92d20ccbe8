// Data-volume requests once the window exists: whole frames run paused over the headless
// display with the engine's message box on a real interface, until the test "inserts" the
// volume by filling the volume folders; the wait's second passes on the test clock.

#include "FrameDoubles.h"
#include "VolumeCore.h"

#include "bfpack/BigFileWriter.h"
#include "core/InputRecorder.h"
#include "display/input/KeyTable.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A frame core with the game's volume hooks that counts its frames and lets a test act in
// each, before the frame's own update.
class VolumeFrameCore : public VolumeHooks<FrameCore> {
public:
    // Out of developer mode everywhere, the file manager's link included: volumes are asked for.
    explicit VolumeFrameCore(const std::string& programFolder) : VolumeHooks<FrameCore>(programFolder)
    {
        developerMode = false;
    }

    // A wait that does not end fails the test instead of hanging it.
    std::uint8_t FindVolumeDrive(std::uint32_t volume) override
    {
        if (asked.size() > 100)
            throw std::runtime_error("the wait goes on");
        return VolumeHooks<FrameCore>::FindVolumeDrive(volume);
    }
    std::uint32_t UpdateFrame() override
    {
        ++frames;
        if (onFrame)
            onFrame(frames);
        return FrameCore::UpdateFrame();
    }

    int frames = 0;
    std::function<void(int)> onFrame;
};

const char* const Manifest = "AddBigFile(\"cmn_cmn.bf\",1,0)\n"
                             "AddFile(\"Txt\\Fendral.bin\",255,0)\n"
                             "AddFile(\"Scp\\Global.scp\",255,0)\n"
                             "AddFile(\"Scp\\Interface.scp\",255,0)\n"
                             "AddFile(\"Txt\\Disc.txt\",1,1)\n";

// The created core in manifest mode, its data in Install/, volume 2's archive in disc/ once
// the test puts it there, and a real interface current for the box.
class CoreVolumeWindowTest : public testing::Test, public FrameFolder {
protected:
    CoreVolumeWindowTest()
    {
        CCoreServices& services = CCoreServices::Get();
        services.newTxtItem = NewRecording<RecordingTxtItem, CTxtItemBase>;
        services.newButtonItem = NewRecording<RecordingButtonItem, CButtonItemBase>;
        Set("DEVMODE", "0");
        Set("PATH", (root.Path() + "/Install").c_str(), "INSTALL");
        const std::vector<std::uint8_t> texts = WriteStringTable({{1, "Bonjour", ""}});
        root.Write("Install/CMN/CMN/Txt/Fendral.bin", std::string(texts.begin(), texts.end()));
        root.Write("Install/CMN/CMN/Scp/Global.scp", GlobalScriptText);
        root.Write("Install/CMN/CMN/Scp/Interface.scp", RecordingScript("INTERFACE"));
        root.Write("Install/CMN/CMN/INS/Install.ins", Manifest);
        volumeCore = new VolumeFrameCore(ProgramFolder());
        frameCore = volumeCore;
        core = volumeCore;
        CCore::SetInstance(volumeCore);
    }
    ~CoreVolumeWindowTest() override
    {
        SetTestClock(nullptr);
        SetVolumeFolders({});
        if (volumeCore->GetCurInterface() == &ui)
            volumeCore->SetCurInterface(volumeCore->GetMainInterface());
    }

    void SetUp() override
    {
        ASSERT_TRUE(CreateFrameCore()) << Log();
        // After start-up, which measures the processor against the real clock.
        SetTestClock(&clock);
        ASSERT_TRUE(ui.Create("Scp\\Interface.scp"));
        volumeCore->SetCurInterface(&ui);
        volumeCore->asked.clear();
        g_calls.clear();
        DeviceLog().Clear();
    }

    // Volume 2 in drive E:, with its archive holding "Txt\Disc.txt".
    void InsertDisc()
    {
        CBigFileWriter writer;
        writer.AddFile("Txt\\Disc.txt", "on the disc", CBigFileWriter::Storage::Compressed);
        disc.Write("DATAS/cmn_cmn.bf", "");
        ASSERT_TRUE(writer.Save(disc.Path() + "/DATAS/cmn_cmn.bf"));
        InsertVolume(disc.Path(), 2);
    }

    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : g_calls)
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }

    VolumeFrameCore* volumeCore = nullptr;
    CInterface ui{1024, 768};
    TempFolder disc;
    TestClock clock;
};

TEST_F(CoreVolumeWindowTest, FramesRunPausedWithTheBoxUntilTheVolumeIsIn)
{
    VolumeFrameCore& core = *volumeCore;
    core.PostLoadLevel("Lvl\\waiting.lvl");
    struct Seen {
        bool paused = true;
        bool running = true;
        bool boxOpen = true;
        bool cursorShown = false;
        DWORD clock = 0;
    } seen;
    core.onFrame = [&](int frame) {
        seen.paused = seen.paused && core.IsPaused();
        seen.running = seen.running && core.IsVolumeRequestRunning();
        seen.boxOpen = seen.boxOpen && ui.IsMessageBoxOpen();
        seen.cursorShown = seen.cursorShown || core.GetCursorState().IsShown();
        seen.clock = clock.now;
        if (frame == 3)
            InsertDisc();
    };

    EXPECT_TRUE(CCore::OnVolumeRequest(1, &core));

    EXPECT_EQ(core.frames, 3);
    EXPECT_TRUE(seen.paused && seen.running && seen.boxOpen);
    EXPECT_FALSE(seen.cursorShown);
    // The command queue waited; the box showed the game's text.
    EXPECT_EQ(core.GetCommands().size(), 1u);
    const Strings texts = CallsStartingWith("Txt::Create MsgBox_Txt [");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Txt::Create MsgBox_Txt [Insert volume 2] ", 0), 0u) << texts[0];
    // The screen was cleared and presented before the first frame.
    const std::vector<std::string> device = FrameCalls();
    ASSERT_GE(device.size(), 2u);
    EXPECT_EQ(device[0], "Present");
    EXPECT_EQ(device[1], "BeginScene");
    // The box stayed one more second, then everything was put back.
    EXPECT_EQ(clock.now - seen.clock, 1000u);
    EXPECT_FALSE(ui.IsMessageBoxOpen());
    EXPECT_FALSE(core.IsPaused());
    EXPECT_FALSE(core.IsVolumeRequestRunning());
    EXPECT_TRUE(core.GetCursorState().IsShown());
    EXPECT_EQ(core.GetCurCursor(), int(CCore::DefaultCursor)); // no wait-cursor sprite is loaded
    EXPECT_EQ(core.GetFileManager().GetVolumeDrive(1), 4);
    EXPECT_EQ(core.asked, (std::vector<std::uint32_t>{2, 2, 2, 2}));

    // The first frame after the request serves the queue.
    core.onFrame = nullptr;
    Frame();
    EXPECT_TRUE(core.GetCommands().empty());
}

TEST_F(CoreVolumeWindowTest, ARequestMadeByTheFramesDoesNotKeepTheWaitGoing)
{
    VolumeFrameCore& core = *volumeCore;
    bool nested = false;
    core.onFrame = [&](int frame) {
        if (frame == 1)
            nested = CCore::OnVolumeRequest(2, &core);
        if (frame == 2)
            InsertDisc();
    };
    EXPECT_TRUE(CCore::OnVolumeRequest(1, &core));
    EXPECT_TRUE(nested);
    EXPECT_EQ(core.frames, 2);
    EXPECT_EQ(core.GetAwaitedVolume(), 3u);
    EXPECT_EQ(core.GetFileManager().GetVolumeDrive(1), 4);
    EXPECT_EQ(core.GetFileManager().GetVolumeDrive(2), CFileManager::UnknownDrive);
    // One box for the outer request only.
    EXPECT_EQ(CallsStartingWith("Txt::Create MsgBox_Txt [").size(), 1u);
}

TEST_F(CoreVolumeWindowTest, AFileOnAVolumeNotInADriveReadsOnceTheVolumeIsIn)
{
    VolumeFrameCore& core = *volumeCore;
    DWORD lastFrame = 0;
    core.onFrame = [&](int frame) {
        lastFrame = clock.now;
        if (frame == 5)
            InsertDisc();
    };
    CFileManager& files = core.GetFileManager();
    std::uint32_t id = 0;
    ASSERT_TRUE(files.Open(id, "Txt\\Disc.txt", "rb"));
    EXPECT_EQ(core.frames, 5);
    EXPECT_EQ(clock.now - lastFrame, 1000u);
    EXPECT_FALSE(ui.IsMessageBoxOpen());
    char text[32] = "";
    EXPECT_EQ(files.Read(id, text, sizeof text), 11);
    EXPECT_EQ(std::string(text, 11), "on the disc");
    files.Close(id);
}

// Out of developer mode the keys do nothing.
TEST_F(CoreVolumeWindowTest, TheRecorderKeysAreTheDevelopersOnly)
{
    const auto pairs = GetDirectInputKeyPairs();
    SetKeyTranslation(pairs.data(), pairs.size(), NoKeyCharacter);
    for (const char* key : {"alt", "f10"})
        g_keyboard.keyState[g_keyboard.deviceCode[GetKeyCode(key)]] = 1;
    Frame();
    g_keyboard.keyState.fill(0);
    ASSERT_NE(volumeCore->GetInputRecorder(), nullptr);
    EXPECT_FALSE(volumeCore->GetInputRecorder()->IsRecording());
}

} // namespace
