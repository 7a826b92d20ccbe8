// The sequence text of recpack against the recorder itself: the events it writes are the ones
// the recorder saves for the same actions, and a sequence played by the recorder puts the
// mouse where the text says, whatever the game did to the mouse before.

#include "recpack/SequenceText.h"

#include "core/InputRecorder.h"
#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "platform/win32/Time.h"
#include "support/LinkDouble.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

void PrintTo(const CInputEvent& event, std::ostream* out)
{
    *out << "{type " << int(event.type) << ", code " << int(event.code) << ", " << event.a << ", " << event.b << ", "
         << event.time << " ms}";
}

namespace {

using RecPack::Mark;
using RecPack::Recording;

Recording Parse(const std::string& text)
{
    Recording recording;
    std::string error;
    EXPECT_TRUE(RecPack::ParseSequence(text, recording, error)) << error;
    return recording;
}

std::vector<CInputEvent> ReadBack(const std::vector<std::uint8_t>& bytes)
{
    std::vector<CInputEvent> events;
    std::string error;
    EXPECT_TRUE(RecPack::ReadRecording(bytes, events, error)) << error;
    return events;
}

// The recorder in developer mode over a data folder, on the test clock.
class RecPackRecorder : public testing::Test {
protected:
    RecPackRecorder()
    {
        const auto pairs = GetDirectInputKeyPairs();
        SetKeyTranslation(pairs.data(), pairs.size(), NoKeyCharacter);
        ResetInput();
        SetTestClock(&clock);
        clock.now = 1000;
        link.screenWidth = 800;
        link.screenHeight = 600;
        link.developerMode = true;
        link.files.SetDataPath((data.Path() + "/Datas").c_str());
        link.files.LoadManifest(nullptr);
        data.Write("Datas/CMN/CMN/scp/.keep", "");
    }
    ~RecPackRecorder() override
    {
        SetTestClock(nullptr);
        ResetInput();
    }

    static void ResetInput()
    {
        g_keyboard.keyState.fill(0);
        g_keyboard.toggleState.fill(0);
        g_mouse.x = g_mouse.y = g_mouse.dx = g_mouse.dy = 0;
        g_mouse.buttons = 0;
    }
    static BYTE& Key(const char* name) { return g_keyboard.keyState[g_keyboard.deviceCode[GetKeyCode(name)]]; }
    // One frame of the device: its movement, buttons and keys, then the recorder's update.
    void Frame(DWORD advance, LONG dx = 0, LONG dy = 0)
    {
        clock.now += advance;
        g_mouse.dx = dx;
        g_mouse.dy = dy;
        g_mouse.x = std::clamp<LONG>(g_mouse.x + dx, 0, LONG(link.screenWidth) - 1);
        g_mouse.y = std::clamp<LONG>(g_mouse.y + dy, 0, LONG(link.screenHeight) - 1);
        recorder.Update(0);
    }
    std::string SequencePath() const { return link.files.GetDataPath() + "cmn/cmn/scp/sequence.rec"; }
    std::vector<std::uint8_t> Saved() const
    {
        const std::string bytes = data.Read("Datas/CMN/CMN/scp/sequence.rec");
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    TempFolder data;
    LinkDouble link;
    TestClock clock;
    CInputRecorder recorder;
};

// Alt+F12 pressed and let go, a point at the screen's middle in a design twice as large, a
// left click there and an escape, recorded as the player would make them.
TEST_F(RecPackRecorder, WritesTheEventsTheRecorderSavesForTheSameActions)
{
    recorder.BeginRecording(true);
    Key("leftAlt") = 1;
    Frame(40);
    Key("f12") = 1;
    Frame(10);
    Key("f12") = 0;
    Key("leftAlt") = 0;
    Frame(30);
    Frame(120, -800, -600);
    Frame(0, 400, 300);
    g_mouse.buttons = MouseButtonLeft;
    Frame(200);
    g_mouse.buttons = 0;
    Frame(80);
    Key("escape") = 1;
    Frame(1000);
    recorder.SaveSequence(SequencePath().c_str());

    // The device's left alt is also the engine's "alt": both codes change, in code order.
    const Recording recording = Parse("screen 800 600\n"
                                      "design 1600 1200\n"
                                      "40 down leftAlt\n"
                                      "40 down alt\n"
                                      "+10 down f12\n"
                                      "+30 up leftAlt\n"
                                      "80 up f12\n"
                                      "80 up alt\n"
                                      "+120 point 800 600   # the middle\n"
                                      "+200 press left\n"
                                      "+80 release left\n"
                                      "+1000 down escape\n");
    EXPECT_EQ(RecPack::WriteRecording(recording.events), Saved());
}

// The game warps the mouse (centres it, puts it back after a line) while the sequence plays:
// a point still lands where the text says, scaled to the screen.
TEST_F(RecPackRecorder, APointLandsOnItsPlaceWhereverTheMouseWas)
{
    const Recording recording = Parse("screen 800 600\n"
                                      "design 1024 768\n"
                                      "100 point 512 384\n"
                                      "200 point 1023 0\n"
                                      "300 point 0 767\n");
    const std::vector<std::uint8_t> bytes = RecPack::WriteRecording(recording.events);
    data.Write("Datas/CMN/CMN/scp/sequence.rec", std::string(bytes.begin(), bytes.end()));
    struct Step {
        LONG warpX, warpY; // where the game put the mouse before the event
        LONG x, y;
    };
    const Step steps[] = {{10, 20, 400, 300}, {790, 590, 799, 0}, {400, 300, 0, 599}};
    g_mouse.x = 700;
    g_mouse.y = 500;
    recorder.PlaySequence("scp/sequence.rec");
    ASSERT_TRUE(recorder.IsPlaying());
    for (const Step& step : steps) {
        g_mouse.x = step.warpX;
        g_mouse.y = step.warpY;
        clock.now += 100;
        recorder.Update(0);
        EXPECT_EQ(g_mouse.x, step.x) << step.warpX;
        EXPECT_EQ(g_mouse.y, step.y) << step.warpY;
    }
}

// A recording made with the keys (relative moves, a held button, a key without a name) reads
// back as text that writes the same bytes again.
TEST_F(RecPackRecorder, AnyRecordingReadsBackAsTextThatWritesItAgain)
{
    recorder.BeginRecording(true);
    Frame(15, 7, -3);
    Frame(16, 7, -3);
    g_mouse.buttons = MouseButtonRight;
    Frame(17, 2, 0);
    Frame(18, -5, 9);
    g_mouse.buttons = 0;
    Frame(19);
    g_keyboard.keyState[0] = 1; // the device code that engine codes without a key share
    Frame(20);
    recorder.SaveSequence(SequencePath().c_str());
    const std::vector<std::uint8_t> saved = Saved();

    Recording recording;
    recording.screenWidth = 800;
    recording.screenHeight = 600;
    recording.events = ReadBack(saved);
    recording.marks = {{"moved", 31}, {"done", 200}};
    const std::string text = RecPack::WriteSequence(recording);
    const Recording again = Parse(text);
    EXPECT_EQ(RecPack::WriteRecording(again.events), saved) << text;
    EXPECT_EQ(again.marks, recording.marks);
    EXPECT_EQ(RecPack::WriteSequence(again), text);
}

TEST(RecPackText, ReadsBackAsTheSameText)
{
    const std::string text = "screen 800 600\n"
                             "design 1024 768\n"
                             "+0 mark start\n"
                             "+500 down alt\n"
                             "+0 down f12\n"
                             "+40 up f12\n"
                             "+0 up alt\n"
                             "+2000 point 100 200\n"
                             "+0 mark menu\n"
                             "+40 press left\n"
                             "+0 point 299 200\n"
                             "+40 release left\n"
                             "+40 press right\n"
                             "+40 release right\n"
                             "+10 mouse 0 -12 7\n"
                             "+10 raw 1 200 1 0\n"
                             "+10 down code:200\n"
                             "+0 raw 7 1 2 3\n"
                             "+1000 mark end\n";
    const Recording recording = Parse(text);
    EXPECT_EQ(recording.marks, (std::vector<Mark>{{"start", 0}, {"menu", 2540}, {"end", 3730}}));
    Recording back = recording;
    back.events = ReadBack(RecPack::WriteRecording(recording.events));
    std::vector<Mark> marks;
    std::string error;
    ASSERT_TRUE(RecPack::ReadMarks(RecPack::WriteMarks(recording.marks), marks, error)) << error;
    back.marks = marks;
    // The raw key event of a known state is read back as a key line.
    std::string expected = text;
    expected.replace(expected.find("raw 1 200 1 0"), 13, "down code:200");
    EXPECT_EQ(RecPack::WriteSequence(back), expected);
    EXPECT_EQ(RecPack::MarksPath("out/scp/sequence.rec"), "out/scp/sequence.marks");
}

TEST(RecPackText, ScalesDesignPointsToTheScreen)
{
    struct Case {
        const char* text;
        std::vector<CInputEvent> expected;
    };
    const Case cases[] = {
        {"screen 1024 768\n5 point 10 20\n",
         {{CInputEvent::Mouse, 0, -1024, -768, 5}, {CInputEvent::Mouse, 0, 10, 20, 5}}},
        {"screen 800 600\ndesign 1024 768\n5 point 1023 767\n",
         {{CInputEvent::Mouse, 0, -800, -600, 5}, {CInputEvent::Mouse, 0, 799, 599, 5}}},
        {"screen 1024 768\ndesign 800 600\n5 press middle\n6 point 799 1\n",
         {{CInputEvent::Mouse, 4, 0, 0, 5},
          {CInputEvent::Mouse, 4, -1024, -768, 6},
          {CInputEvent::Mouse, 4, 1023, 1, 6}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text).events, c.expected) << c.text;
}

TEST(RecPackText, RefusesWhatItCannotReadWithTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"screen 800 600\n10 jump 1\n", "line 2: unknown event \"jump\""},
        {"screen 800 600\n\n# a pause\n20 down a\n10 up a\n", "line 5: the time 10 goes back before 20"},
        {"screen 800 600\n20 down a\n+5 up a\n-1 up a\n", "line 4: a time in milliseconds expected, not \"-1\""},
        {"screen 800 600\n10 point 800 10\n", "line 2: the point 800 10 lies outside the screen"},
        {"screen 800 600\ndesign 1024 768\n10 point 900 -1\n", "line 3: the point 900 -1 lies outside the screen"},
        {"screen 800 600\n10 down hyperspace\n", "line 2: unknown key \"hyperspace\""},
        {"screen 800 600\n10 down code:256\n", "line 2: unknown key \"code:256\""},
        {"screen 800 600\n10 release left\n", "line 2: the left button is not down"},
        {"screen 800 600\n10 press thumb\n", "line 2: unknown mouse button \"thumb\""},
        {"screen 800 600\n10 mark a\n20 mark a\n", "line 3: the mark \"a\" is named twice"},
        {"screen 800 600\n10 raw 0 0 0 0\n", "line 2: an end record ends the sequence by itself"},
        {"10 down a\n", "line 1: the screen's size must come first"},
        {"screen 800 600\n10 down a\nscreen 640 480\n", "line 3: screen must come once, before the events"},
        {"screen 800 x\n", "line 1: screen <width> <height> expected"},
        {"# nothing\n", "no screen size"},
    };
    for (const Case& c : cases) {
        Recording recording;
        std::string error;
        EXPECT_FALSE(RecPack::ParseSequence(c.text, recording, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(RecPackRecording, ReadsUpToTheEndRecordAndRefusesACutEvent)
{
    const std::vector<CInputEvent> events = {{CInputEvent::Key, 30, 1, 0, 10}, {CInputEvent::Mouse, 1, 4, -4, 20}};
    std::vector<std::uint8_t> bytes = RecPack::WriteRecording(events);
    ASSERT_EQ(bytes.size(), 48u);

    bytes.resize(bytes.size() + 16, 0x55); // after the end record: not read
    EXPECT_EQ(ReadBack(bytes), events);
    bytes.resize(32); // no end record: every event
    EXPECT_EQ(ReadBack(bytes), events);

    bytes.resize(40);
    std::vector<CInputEvent> read;
    std::string error;
    EXPECT_FALSE(RecPack::ReadRecording(bytes, read, error));
    EXPECT_EQ(error, "cut inside the event at byte 32");
}

TEST(RecPackRecording, RefusesAMarksLineItCannotRead)
{
    std::vector<Mark> marks;
    std::string error;
    EXPECT_FALSE(RecPack::ReadMarks("10 start\n20\n", marks, error));
    EXPECT_EQ(error, "line 2: not \"<time> <name>\"");
    EXPECT_FALSE(RecPack::ReadMarks("x start\n", marks, error));
    EXPECT_TRUE(RecPack::ReadMarks("", marks, error));
    EXPECT_TRUE(marks.empty());
}

} // namespace
