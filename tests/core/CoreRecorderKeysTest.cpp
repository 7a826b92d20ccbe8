// The developer keys of the core's input recorder, served by the frame, and the recorder's
// update in every frame after them.

#include "FrameDoubles.h"
#include "core/FrameInput.h"

#include "core/InputRecorder.h"
#include "display/input/KeyTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CoreRecorderKeysTest : public testing::Test, public FrameFolder {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateFrameCore()) << Log();
        const auto pairs = GetDirectInputKeyPairs();
        SetKeyTranslation(pairs.data(), pairs.size(), NoKeyCharacter);
    }
    ~CoreRecorderKeysTest() override { g_keyboard.keyState.fill(0); }

    static BYTE& Key(const char* name) { return g_keyboard.keyState[g_keyboard.deviceCode[GetKeyCode(name)]]; }
    CInputRecorder& Recorder() { return *frameCore->GetInputRecorder(); }
    std::string Sequence() const { return root.Read("Datas/CMN/CMN/Scp/sequence.rec"); }
};

// A stored sequence: "a" pressed at that time.
std::string PressA(std::uint32_t time)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter writer(bytes);
    CInputEvent{CInputEvent::Key, static_cast<std::uint8_t>(GetKeyCode("a")), 1, 0, time}.Write(writer);
    CInputEvent{}.Write(writer);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(CoreRecorderKeysTest, AltWithF10F12AndF11RecordPlayAndWriteInThatOrder)
{
    struct Case {
        std::vector<const char*> keys;
        bool recording;
        bool playing;
        // What "scp/sequence.rec" holds after the frame.
        std::string sequence;
    };
    const std::string stored = PressA(60000);
    const std::string empty(16, '\0');
    const Case cases[] = {
        {{"alt"}, false, false, stored},
        {{"f10", "f11", "f12"}, false, false, stored},
        {{"alt", "f10"}, true, false, stored},
        {{"alt", "f12"}, false, true, stored},
        {{"alt", "f10", "f11"}, false, false, empty},
        // The playback ends the recording unwritten.
        {{"alt", "f10", "f12"}, false, true, stored},
        // Writing with no recording stops the playback.
        {{"alt", "f12", "f11"}, false, false, stored},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const char* key : c.keys)
            name += std::string(key) + " ";
        Store("Scp\\sequence.rec", stored);
        Recorder().StopMouseDelay();
        g_keyboard.keyState.fill(0);
        for (const char* key : c.keys)
            Key(key) = 1;
        Frame();
        EXPECT_EQ(Recorder().IsRecording(), c.recording) << name;
        EXPECT_EQ(Recorder().IsPlaying(), c.playing) << name;
        EXPECT_EQ(Sequence(), c.sequence) << name;
    }
}

TEST_F(CoreRecorderKeysTest, EachFrameRecordsAndPlaysAfterTheKeys)
{
    Key("alt") = 1;
    Key("f10") = 1;
    Frame();
    ASSERT_TRUE(Recorder().IsRecording());
    EXPECT_TRUE(Recorder().GetEvents().empty());
    Key("f10") = 0;
    Frame();
    ASSERT_EQ(Recorder().GetEvents().size(), 1u);
    EXPECT_EQ(Recorder().GetEvents()[0].code, GetKeyCode("f10"));

    // The sequence played by F12 acts in the same frame: its events are due at once.
    Store("Scp\\sequence.rec", PressA(0));
    Key("f12") = 1;
    Frame();
    EXPECT_EQ(Key("a"), 1);
    EXPECT_FALSE(Recorder().IsPlaying());
    EXPECT_FALSE(Recorder().IsRecording());
}

// The window's read puts the device's button byte back before every frame; a played press
// still reaches the core's button flags at the next frame and stays held until the sequence
// releases it, and once the playback ends the device's own byte counts again.
TEST_F(CoreRecorderKeysTest, PlayedButtonsReachTheFramesButtonFlags)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter writer(bytes);
    CInputEvent{CInputEvent::Mouse, MouseButtonLeft, 0, 0, 0}.Write(writer);
    CInputEvent{CInputEvent::Mouse, 0, 0, 0, 600000}.Write(writer);
    CInputEvent{}.Write(writer);
    Store("Scp\\sequence.rec", std::string(bytes.begin(), bytes.end()));
    const auto frameAfterDeviceRead = [this](BYTE buttons) {
        g_mouse.buttons = buttons;
        CFrameInput::Get().Sample();
        Frame();
        return std::pair{frameCore->GetMouseButtons().left, frameCore->GetMouseButtons().right};
    };

    Key("alt") = 1;
    Key("f12") = 1;
    // The press plays after the frame copied the buttons.
    EXPECT_EQ(frameAfterDeviceRead(0), std::pair(false, false));
    Key("alt") = 0;
    Key("f12") = 0;
    ASSERT_TRUE(Recorder().IsPlaying());
    EXPECT_EQ(frameAfterDeviceRead(0), std::pair(true, false));
    EXPECT_TRUE(frameCore->GetMouseButtons().left && !frameCore->GetPreviousMouseButtons().left);
    EXPECT_EQ(frameAfterDeviceRead(MouseButtonRight), std::pair(true, false));
    EXPECT_TRUE(frameCore->GetPreviousMouseButtons().left);

    Recorder().StopMouseDelay();
    EXPECT_EQ(frameAfterDeviceRead(MouseButtonRight), std::pair(false, true));
    g_mouse.buttons = 0;
    CFrameInput::Get().Sample();
}

} // namespace
