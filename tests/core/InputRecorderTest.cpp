// The input recorder over the real input blocks and key table, on the test clock, with
// sequence files read and written through a developer-mode file manager.

#include "core/InputRecorder.h"
#include "core/FrameInput.h"

#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "platform/win32/Time.h"
#include "support/LinkDouble.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

namespace {

using Events = std::vector<CInputEvent>;

} // namespace

// Stays in the global namespace beside CInputEvent, because gtest finds PrintTo through the
// argument's own namespace and would miss one in the unnamed namespace. The casts to int make a
// byte print as a number instead of a character.
void PrintTo(const CInputEvent& event, std::ostream* out)
{
    *out << "{type " << int(event.type) << ", code " << int(event.code) << ", " << event.a << ", " << event.b << ", "
         << event.time << " ms}";
}

namespace {

// The name is looked up in the key table and its engine code narrowed to the one byte a record has
// for it. The key's state goes in a, and b stays 0.
CInputEvent KeyEvent(const char* name, std::int32_t state, std::uint32_t time)
{
    return CInputEvent{CInputEvent::Key, static_cast<std::uint8_t>(GetKeyCode(name)), state, 0, time};
}

// A mouse event has no key, so its code byte holds the mask of buttons held; a and b are the
// movement, not a position.
CInputEvent MouseEvent(std::uint8_t buttons, std::int32_t dx, std::int32_t dy, std::uint32_t time)
{
    return CInputEvent{CInputEvent::Mouse, buttons, dx, dy, time};
}

// Lays the records end to end, 16 bytes each, and adds no end record. A test that wants one passes
// CInputEvent{} itself, which writes 16 zero bytes.
std::string Bytes(const Events& events)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter writer(bytes);
    for (const CInputEvent& event : events)
        event.Write(writer);
    return std::string(bytes.begin(), bytes.end());
}

class InputRecorderTest : public testing::Test {
protected:
    // Puts the process-wide keyboard, mouse and clock into a known state before the test body
    // runs, and points the file manager at the temporary folder.
    InputRecorderTest()
    {
        const auto pairs = GetDirectInputKeyPairs();
        SetKeyTranslation(pairs.data(), pairs.size(), NoKeyCharacter);
        ResetInput();
        SetTestClock(&clock);
        // The clock starts away from 0, so an expected time such as 20 ms proves that events are
        // timed from the start of the recording and not by the clock itself.
        clock.now = 5000;
        link.screenWidth = 800;
        link.screenHeight = 600;
        link.developerMode = true;
        link.files.SetDataPath((data.Path() + "/Datas").c_str());
        link.files.LoadManifest(nullptr);
    }
    // The clock is a member of the fixture, so the global pointer to it must be dropped before it
    // is destroyed. The input blocks are global too and would carry held keys into the next test.
    ~InputRecorderTest() override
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
        // Sampled last, after the blocks are cleared, so that the frame input does not keep the
        // former state.
        CFrameInput::Get().Sample();
    }
    // Goes from name to engine code to device code, since the state array is indexed by device
    // code. It returns a reference, so tests press keys and check played ones through the same
    // call.
    static BYTE& Key(const char* name) { return g_keyboard.keyState[g_keyboard.deviceCode[GetKeyCode(name)]]; }
    static BYTE& Toggle(const char* name) { return g_keyboard.toggleState[g_keyboard.deviceCode[GetKeyCode(name)]]; }
    // The device's read of one frame: the movement added to the position.
    static void MoveLive(LONG dx, LONG dy)
    {
        g_mouse.dx = dx;
        g_mouse.dy = dy;
        g_mouse.x += dx;
        g_mouse.y += dy;
        CFrameInput::Get().Sample();
    }
    // The clock moves before the update, so an event noticed in this frame is stamped with the sum
    // of all advances so far: 20, 10 and 20 give 50.
    void Frame(DWORD advance)
    {
        clock.now += advance;
        recorder.Update(0);
    }
    // A sequence file in the data folder, found as "scp/<name>".
    void WriteSequence(const std::string& name, const std::string& bytes)
    {
        data.Write("Datas/CMN/CMN/Scp/" + name, bytes);
    }

    // Members are destroyed in reverse order: the recorder goes first, while the clock and the
    // link still exist, and the folder goes last.
    TempFolder data;
    LinkDouble link;
    TestClock clock;
    CInputRecorder recorder;
};

// ---------------------------------------------------------------------------------------
// Recording
// ---------------------------------------------------------------------------------------

TEST_F(InputRecorderTest, RecordsEachChangeAsATimedEvent)
{
    // One frame of live input. Keys not listed keep their state from the frame before, while the
    // movement and the buttons are set anew.
    struct Input {
        DWORD advance;
        std::vector<std::pair<const char*, BYTE>> keys; // new states of this frame
        LONG dx, dy;
        BYTE buttons;
    };
    struct Case {
        const char* name;
        bool recordMouse;
        std::vector<Input> frames;
        Events expected;
    };
    // In the last case the press at 10 ms records the movement 4, 2. The next frame moves with the
    // button still held and records nothing, as the mouse flag is off. The release follows at 10 +
    // 10 + 10 = 30 ms.
    const Case cases[] = {
        {"nothing happens", true, {{10, {}, 0, 0, 0}, {10, {}, 0, 0, 0}}, {}},
        {"a key pressed and released",
         false,
         {{20, {{"a", 1}}, 0, 0, 0}, {10, {}, 0, 0, 0}, {20, {{"a", 0}}, 0, 0, 0}},
         {KeyEvent("a", 1, 20), KeyEvent("a", 0, 50)}},
        {"two keys of one frame come in engine-code order",
         false,
         {{5, {{"b", 1}, {"a", 1}}, 0, 0, 0}},
         {KeyEvent("a", 1, 5), KeyEvent("b", 1, 5)}},
        {"movement without the record-mouse flag", false, {{10, {}, 5, -3, 0}, {10, {}, 1, 1, 0}}, {}},
        {"movement with the record-mouse flag",
         true,
         {{10, {}, 5, -3, 0}, {10, {}, 0, 0, 0}, {10, {}, -7, 0, 0}},
         {MouseEvent(0, 5, -3, 10), MouseEvent(0, -7, 0, 30)}},
        {"a button change carries the frame's movement",
         false,
         {{10, {}, 4, 2, MouseButtonLeft}, {10, {}, 1, 1, MouseButtonLeft}, {10, {}, 0, 0, 0}},
         {MouseEvent(MouseButtonLeft, 4, 2, 10), MouseEvent(0, 0, 0, 30)}},
    };
    for (const Case& c : cases) {
        ResetInput();
        // Each case leaves its recording running, and BeginRecording is refused while one runs, so
        // the former one is ended here.
        recorder.StopMouseDelay();
        recorder.BeginRecording(c.recordMouse);
        for (const Input& input : c.frames) {
            for (const auto& [key, state] : input.keys)
                Key(key) = state;
            MoveLive(input.dx, input.dy);
            g_mouse.buttons = input.buttons;
            // MoveLive sampled before the buttons were set; this second sample takes them in ahead
            // of the recorder's update.
            CFrameInput::Get().Sample();
            Frame(input.advance);
        }
        EXPECT_EQ(Events(recorder.GetEvents().begin(), recorder.GetEvents().end()), c.expected) << c.name;
        EXPECT_TRUE(recorder.IsRecording()) << c.name;
    }
}

TEST_F(InputRecorderTest, KeysHeldAtTheStartAreNotRecorded)
{
    // Pressed before the start, so it belongs to the state that changes are measured against. The
    // later release is a change and is recorded at 10 + 10 = 20 ms.
    Key("space") = 1;
    recorder.BeginRecording(false);
    Frame(10);
    EXPECT_TRUE(recorder.GetEvents().empty());
    Key("space") = 0;
    Frame(10);
    EXPECT_EQ(Events(recorder.GetEvents().begin(), recorder.GetEvents().end()), Events{KeyEvent("space", 0, 20)});
    // A second start while recording is refused: the events and the clock stay.
    recorder.BeginRecording(true);
    EXPECT_EQ(recorder.GetEvents().size(), 1u);
}

TEST_F(InputRecorderTest, SavingWritesTheEventsAndAnEndRecord)
{
    const std::string path = link.files.GetDataPath() + "cmn/cmn/scp/sequence.rec";
    // Writing a placeholder makes the Scp folder, which must exist for the save to create its
    // file.
    data.Write("Datas/CMN/CMN/Scp/.keep", "");

    recorder.BeginRecording(false);
    Frame(10);
    recorder.SaveSequence(path.c_str());
    EXPECT_FALSE(recorder.IsRecording());
    // A recording without events still makes a file: the end record alone, 16 zero bytes.
    EXPECT_EQ(data.Read("Datas/CMN/CMN/Scp/sequence.rec"), std::string(16, '\0'));

    recorder.BeginRecording(false);
    Key("space") = 1;
    Frame(40);
    Key("space") = 0;
    Frame(25);
    recorder.SaveSequence(path.c_str());
    const std::string written = data.Read("Datas/CMN/CMN/Scp/sequence.rec");
    // Times count from this second recording's start: 40, then 40 + 25 = 65. The file of the first
    // save is replaced, not extended.
    EXPECT_EQ(written, Bytes({KeyEvent("space", 1, 40), KeyEvent("space", 0, 65), CInputEvent{}}));
    // Little-endian, the reserved bytes 0: the key code, state 1 and 40 ms.
    ASSERT_EQ(written.size(), 48u);
    // Type is at byte 0, code at 1, reserved bytes at 2 and 3, then state, second value and time,
    // four bytes each. The explicit lengths keep the zero bytes, at which a plain literal would
    // end.
    EXPECT_EQ(written.substr(0, 16), std::string("\x01", 1) + char(GetKeyCode("space")) + std::string(2, '\0') +
                                         std::string("\x01\0\0\0\0\0\0\0\x28\0\0\0", 12));
}

TEST_F(InputRecorderTest, SavingWithoutARecordingWritesNothingAndStopsPlayback)
{
    // Due at 1000 ms, so playback is still waiting when the save comes. The 2000 ms frame further
    // down would play the key if it had not been stopped.
    WriteSequence("play.rec", Bytes({KeyEvent("a", 1, 1000)}));
    recorder.PlaySequence("scp/play.rec");
    ASSERT_TRUE(recorder.IsPlaying());
    const std::string path = link.files.GetDataPath() + "cmn/cmn/scp/sequence.rec";
    recorder.SaveSequence(path.c_str());
    EXPECT_FALSE(recorder.IsPlaying());
    EXPECT_EQ(data.Read("Datas/CMN/CMN/Scp/sequence.rec"), "");
    Frame(2000);
    EXPECT_EQ(Key("a"), 0);

    // A path that cannot be made still ends the recording.
    recorder.BeginRecording(false);
    recorder.SaveSequence((data.Path() + "/missing/folder/x.rec").c_str());
    EXPECT_FALSE(recorder.IsRecording());
}

// ---------------------------------------------------------------------------------------
// Playback
// ---------------------------------------------------------------------------------------

TEST_F(InputRecorderTest, PlaysTheEventsThatAreDue)
{
    // The end record has time 0 although it follows an event at 200 ms; it takes effect in its
    // place in the sequence, after the events before it.
    WriteSequence("play.rec",
                  Bytes({KeyEvent("a", 1, 100), KeyEvent("b", 1, 100), MouseEvent(MouseButtonRight, 10, 20, 150),
                         KeyEvent("a", 0, 200), CInputEvent{}, KeyEvent("c", 1, 200)}));
    g_mouse.x = 300;
    g_mouse.y = 200;
    CFrameInput::Get().Sample();
    recorder.PlaySequence("scp/play.rec");
    ASSERT_TRUE(recorder.IsPlaying());
    // The events after the first end record are not read.
    EXPECT_EQ(recorder.GetEvents().size(), 5u);

    // One millisecond short of the first two events; the next frame reaches 100 and plays both in
    // a single update.
    Frame(99);
    EXPECT_EQ(Key("a"), 0);
    Frame(1);
    EXPECT_EQ(Key("a"), 1);
    EXPECT_EQ(Key("b"), 1);
    EXPECT_EQ(g_mouse.buttons, 0);

    // Reaches 160 ms: an event due at 150 is played by the first update at or after its time.
    Frame(60);
    EXPECT_EQ(g_mouse.buttons, MouseButtonRight);
    EXPECT_EQ(g_mouse.x, 310);
    EXPECT_EQ(g_mouse.y, 220);
    EXPECT_EQ(g_mouse.dx, 10);
    EXPECT_EQ(g_mouse.dy, 20);

    // The release flips the toggle as a real one does; the end record ends the playback.
    Frame(100);
    EXPECT_EQ(Key("a"), 0);
    EXPECT_EQ(Toggle("a"), 1);
    // The key b was pressed but has no release in the file, so its toggle has not flipped.
    EXPECT_EQ(Toggle("b"), 0);
    EXPECT_EQ(Key("c"), 0);
    EXPECT_FALSE(recorder.IsPlaying());
}

TEST_F(InputRecorderTest, BadSequenceFilesPlayTheirWholeRecords)
{
    std::string unknown = Bytes({KeyEvent("a", 1, 10)});
    // Byte 0 is the record's type. The changed record still counts as an event but must press
    // nothing, so key a stays up.
    unknown[0] = 7;
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t events;
        // The state key b must be left in once the playback has ended.
        BYTE keyB;
    };
    // The cut file holds 16 + 10 bytes: the whole record is kept and the 10-byte tail dropped, so
    // b is pressed and not released. End records count as events, hence 3 for the unknown type and
    // 1 for the lone end record.
    const Case cases[] = {
        {"no end record", Bytes({KeyEvent("b", 1, 10), KeyEvent("b", 0, 20), KeyEvent("b", 1, 30)}), 3, 1},
        {"a record cut short", Bytes({KeyEvent("b", 1, 10)}) + Bytes({KeyEvent("b", 0, 20)}).substr(0, 10), 1, 1},
        {"a record of another type", unknown + Bytes({KeyEvent("b", 1, 20), CInputEvent{}}), 3, 1},
        {"an empty file", "", 0, 0},
        {"one end record", std::string(16, '\0'), 1, 0},
    };
    for (const Case& c : cases) {
        ResetInput();
        WriteSequence("bad.rec", c.bytes);
        recorder.PlaySequence("scp/bad.rec");
        EXPECT_EQ(recorder.GetEvents().size(), c.events) << c.name;
        // Long enough for every event in these files to fall due in one update, which must also
        // end the playback when there is no end record.
        Frame(1000);
        EXPECT_EQ(Key("b"), c.keyB) << c.name;
        EXPECT_EQ(Key("a"), 0) << c.name;
        EXPECT_FALSE(recorder.IsPlaying()) << c.name;
    }
}

TEST_F(InputRecorderTest, PlayedMovementStaysInsideTheScreen)
{
    struct Case {
        unsigned width, height;
        LONG startX, startY;
        std::int32_t dx, dy;
        LONG x, y;
    };
    // Positions are held to 0 through width - 1 and height - 1: 1000 + 100 gives 1023, and 10 - 50
    // gives 0. The INT32 limits check that extreme movements clamp to the correct edge.
    const Case cases[] = {
        {1024, 768, 1000, 10, 100, -50, 1023, 0},
        {1024, 768, 10, 700, -2000, 5000, 0, 767},
        {1024, 768, 900, 650, 0, 0, 900, 650},
        {1024, 768, 0, 0, INT32_MAX, INT32_MIN, 1023, 0},
        // Files made at 800 by 600 replay there as they always did.
        {800, 600, 790, 590, 50, 50, 799, 599},
    };
    for (const Case& c : cases) {
        link.screenWidth = c.width;
        link.screenHeight = c.height;
        WriteSequence("move.rec", Bytes({MouseEvent(0, c.dx, c.dy, 0)}));
        g_mouse.x = c.startX;
        g_mouse.y = c.startY;
        CFrameInput::Get().Sample();
        recorder.PlaySequence("scp/move.rec");
        // The event is due at 0 ms, so an update without any advance plays it and ends the
        // playback, which leaves the recorder free for the next case.
        Frame(0);
        EXPECT_EQ(g_mouse.x, c.x) << c.startX << " + " << c.dx;
        EXPECT_EQ(g_mouse.y, c.y) << c.startY << " + " << c.dy;
        // The movement is reported as recorded, even where the position was clamped.
        EXPECT_EQ(g_mouse.dx, c.dx);
        EXPECT_EQ(g_mouse.dy, c.dy);
    }
}

TEST_F(InputRecorderTest, PlayingEndsARecordingUnwrittenAndIsRefusedWhilePlaying)
{
    WriteSequence("one.rec", Bytes({KeyEvent("a", 1, 500), CInputEvent{}}));
    WriteSequence("two.rec", Bytes({KeyEvent("b", 1, 0), CInputEvent{}}));
    recorder.BeginRecording(false);
    Key("z") = 1;
    Frame(10);
    Key("z") = 0;
    // Playing drops the recorded z event: the list afterwards holds just what the file gave, end
    // record included.
    recorder.PlaySequence("scp/one.rec");
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_TRUE(recorder.IsPlaying());
    EXPECT_EQ(Events(recorder.GetEvents().begin(), recorder.GetEvents().end()),
              (Events{KeyEvent("a", 1, 500), CInputEvent{}}));

    // Event b of the second file is due at once, so a frame of 10 ms would show it if this call
    // had been accepted. The 490 ms after that bring the first file to its 500.
    recorder.PlaySequence("scp/two.rec");
    Frame(10);
    EXPECT_EQ(Key("b"), 0);
    Frame(490);
    EXPECT_EQ(Key("a"), 1);
}

TEST_F(InputRecorderTest, AFileThatDoesNotOpenKeepsTheEvents)
{
    // A missing file, a path that climbs out of the data folder and a null name must all end the
    // recording and start no playback.
    const char* const names[] = {"scp/missing.rec", "..\\..\\..\\etc\\passwd", nullptr};
    for (const char* name : names) {
        recorder.BeginRecording(false);
        Key("a") = 1;
        Frame(10);
        // Released with no update before the call below, so the release is not recorded and the
        // count stays at 1.
        Key("a") = 0;
        recorder.PlaySequence(name);
        EXPECT_FALSE(recorder.IsRecording()) << (name ? name : "null");
        EXPECT_FALSE(recorder.IsPlaying()) << (name ? name : "null");
        EXPECT_EQ(recorder.GetEvents().size(), 1u) << (name ? name : "null");
    }
}

TEST_F(InputRecorderTest, ARecordingSavedForTheDeveloperKeysPlaysBack)
{
    data.Write("Datas/CMN/CMN/Scp/.keep", "");
    recorder.BeginRecording(true);
    Key("left") = 1;
    MoveLive(30, 0);
    Frame(40);
    Key("left") = 0;
    MoveLive(-5, 12);
    Frame(40);
    recorder.SaveSequence((link.files.GetDataPath() + "cmn/cmn/scp/sequence.rec").c_str());

    ResetInput();
    // The replay starts from another position than the recording did. Movements are added to it:
    // 100 + 30 = 130, then 130 - 5 = 125, and 100 + 12 = 112 down.
    g_mouse.x = 100;
    g_mouse.y = 100;
    CFrameInput::Get().Sample();
    recorder.PlaySequence("scp/sequence.rec");
    Frame(40);
    EXPECT_EQ(Key("left"), 1);
    EXPECT_EQ(g_mouse.x, 130);
    Frame(40);
    EXPECT_EQ(Key("left"), 0);
    EXPECT_EQ(g_mouse.x, 125);
    EXPECT_EQ(g_mouse.y, 112);
    Frame(0);
    EXPECT_FALSE(recorder.IsPlaying());
}

// ---------------------------------------------------------------------------------------
// The delayed mouse
// ---------------------------------------------------------------------------------------

TEST_F(InputRecorderTest, ADelayedReplayMovesTheMouseTheDelayLater)
{
    // With echo the live move shows at once; without it the mouse is held at 100 until the replay.
    // Both end at 110, so with echo the replay does not add the 10 a second time.
    struct Case {
        bool echo;
        // The live mouse after the first frame's live move, and after the replay of that move.
        LONG liveX, replayedX;
    };
    const Case cases[] = {{false, 100, 110}, {true, 110, 110}};
    for (const Case& c : cases) {
        ResetInput();
        g_mouse.x = 100;
        g_mouse.y = 50;
        CFrameInput::Get().Sample();
        recorder.StartRecording(true, 500, c.echo);
        // A delayed replay records and plays at the same time, so both states hold until
        // StopMouseDelay.
        ASSERT_TRUE(recorder.IsRecording() && recorder.IsPlaying());

        MoveLive(10, 0);
        Key("a") = 1;
        Frame(10);
        EXPECT_EQ(g_mouse.x, c.liveX) << c.echo;
        EXPECT_EQ(g_mouse.dx, c.echo ? 10 : 0) << c.echo;

        MoveLive(0, 0);
        // The move was recorded at 10 ms and is due at 510. This frame reaches 509, and the 1 ms
        // frame after it plays the move.
        Frame(499);
        EXPECT_EQ(g_mouse.x, c.liveX) << c.echo;
        // The key's event is dropped when due: it plays nothing.
        Key("a") = 0;
        Frame(1);
        EXPECT_EQ(g_mouse.x, c.replayedX) << c.echo;
        EXPECT_EQ(g_mouse.y, 50) << c.echo;
        EXPECT_EQ(g_mouse.dx, 10) << c.echo;
        // A played release would have flipped the toggle.
        EXPECT_EQ(Toggle("a"), 0) << c.echo;

        // Without echo the mouse stays where the replay left it.
        MoveLive(0, 0);
        Frame(5);
        EXPECT_EQ(g_mouse.x, c.replayedX) << c.echo;
        EXPECT_EQ(g_mouse.dx, 0) << c.echo;
        // Ends both halves; without it the next case's StartRecording would be refused.
        recorder.StopMouseDelay();
        EXPECT_FALSE(recorder.IsRecording() || recorder.IsPlaying());
    }
}

TEST_F(InputRecorderTest, ADelayedReplayClampsToTheScreenAndRefusesASecondStart)
{
    link.screenWidth = 1024;
    link.screenHeight = 768;
    g_mouse.x = 1000;
    g_mouse.y = 700;
    CFrameInput::Get().Sample();
    recorder.StartRecording(true, 100, false);
    MoveLive(500, 500);
    g_mouse.buttons = MouseButtonLeft;
    // Takes the button in with the movement, so one event at 10 ms carries both.
    CFrameInput::Get().Sample();
    Frame(10);
    // A second start keeps the running replay and its delay.
    recorder.StartRecording(false, 5000, true);
    MoveLive(0, 0);
    // Reaches 110 ms, which is 10 plus the first delay of 100. Had the second start been taken,
    // its delay of 5000 would still hold the event back.
    Frame(100);
    EXPECT_EQ(g_mouse.x, 1023);
    EXPECT_EQ(g_mouse.y, 767);
    EXPECT_EQ(g_mouse.buttons, MouseButtonLeft);
    // Events leave the list once replayed, so it does not grow with the length of the session.
    EXPECT_TRUE(recorder.GetEvents().empty());

    // From a plain recording a delayed replay starts afresh.
    recorder.StopMouseDelay();
    recorder.BeginRecording(false);
    // Unlike a second delayed start, this is accepted while a plain recording runs.
    recorder.StartRecording(true, 50, true);
    EXPECT_TRUE(recorder.IsRecording() && recorder.IsPlaying());
}

} // namespace
