// The core's text commands over a created core: the screen clear on the software device, and
// the dialogue words with the manager calls they make and the texts they answer.

#include "DialogFolder.h"

#include "display/device/Display.h"
#include "platform/d3d9/SoftDevice.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Notes every operation the handler calls, then runs the engine's.
class RecordingDialogManager : public CDialogManager {
public:
    // Like the other overrides, this notes before it delegates, so a virtual call made inside the
    // engine's method lands after its caller. PlaySubjectId 8 therefore gives "PlaySubjectId 8"
    // and then "StartSubject Q0".
    void ResetSubjects() override
    {
        Note("ResetSubjects");
        CDialogManager::ResetSubjects();
    }
    void AddSubject(const std::string& name, std::int32_t number, bool flag) override
    {
        // std::to_string takes the bool as an int, so the flag reads 1 or 0 in the note, not true
        // or false.
        Note("AddSubject " + name + " " + std::to_string(number) + " " + std::to_string(flag));
        CDialogManager::AddSubject(name, number, flag);
    }
    void AddSpeaker(const std::string& name, CColor colour) override
    {
        // Eight hex digits and the terminator need nine bytes. The %08X keeps leading zeros, so a
        // colour has the same width in every note.
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", colour.value);
        Note("AddSpeaker " + name + " " + hex);
        CDialogManager::AddSpeaker(name, colour);
    }
    void AddSubjectRetort(const std::string& subject, const std::string& speaker, std::int32_t number) override
    {
        Note("AddSubjectRetort " + subject + " " + speaker + " " + std::to_string(number));
        CDialogManager::AddSubjectRetort(subject, speaker, number);
    }
    void SetDialogFlag(const std::string& subject, std::int32_t mask, std::int32_t on) override
    {
        Note("SetDialogFlag " + subject + " " + std::to_string(mask) + " " + std::to_string(on));
        CDialogManager::SetDialogFlag(subject, mask, on);
    }
    std::int32_t GetDialogFlag(const std::string& subject, std::int32_t mask) const override
    {
        Note("GetDialogFlag " + subject + " " + std::to_string(mask));
        return CDialogManager::GetDialogFlag(subject, mask);
    }
    bool StartSubject(const std::string& name) override
    {
        Note("StartSubject " + name);
        return CDialogManager::StartSubject(name);
    }
    bool PlaySubjectId(std::int32_t number, const SubjectFilter& filter) override
    {
        // The note tells whether a filter came, not what it accepts. The expected "PlaySubjectId
        // 8" without the suffix thus also checks that the text command passes an empty one.
        Note("PlaySubjectId " + std::to_string(number) + (filter ? " filter" : ""));
        return CDialogManager::PlaySubjectId(number, filter);
    }
    bool ProposeSubjects(bool show) override
    {
        Note("ProposeSubjects " + std::to_string(show));
        return CDialogManager::ProposeSubjects(show);
    }
    bool EndRetort(std::int32_t number) override
    {
        Note("EndRetort " + std::to_string(number));
        return CDialogManager::EndRetort(number);
    }
    bool EndSubject() override
    {
        Note("EndSubject");
        return CDialogManager::EndSubject();
    }
    bool StartRetort() override
    {
        Note("StartRetort");
        return CDialogManager::StartRetort();
    }
    const char* WhoHasToTalk() const override
    {
        // A test's own question is noted too, so compare the calls before asking who has to talk.
        Note("WhoHasToTalk");
        return CDialogManager::WhoHasToTalk();
    }
    bool StartDial(const std::string& file) override
    {
        // The brackets make an empty name or stray blanks at either end visible in a failed
        // comparison.
        Note("StartDial [" + file + "]");
        return CDialogManager::StartDial(file);
    }
    void StopDial() override
    {
        Note("StopDial");
        CDialogManager::StopDial();
    }

    // Mutable because GetDialogFlag and WhoHasToTalk are const and must still leave their note.
    mutable Strings calls;

private:
    void Note(const std::string& call) const { calls.push_back(call); }
};

// Where the dialogue stands when a command comes.
enum class State { Declared, Waiting, Running, Ended };

class CoreTextCommandsTest : public testing::Test, public DialogFolder {
protected:
    // A fatal failure here keeps gtest from running the test body, so the tests use core without
    // checking it.
    void SetUp() override { ASSERT_TRUE(CreateCore()); }

    // A new recording manager with Guide, Q1 of retorts 100 and 101 and Q0 of none, taken to
    // the state.
    RecordingDialogManager& Prepare(State state)
    {
        // The raw pointer goes to the core and is not deleted here. Each Prepare installs another
        // manager, so take the returned reference afresh and drop the one from an earlier call.
        auto* dialog = new RecordingDialogManager;
        core->SetDialogManager(dialog);
        dialog->AddSpeaker("Guide", CColor(0xFF112233));
        // The table below relies on this true: it expects bit 1 of Q1's flags to be set and bit 2
        // clear.
        dialog->AddSubject("Q1", 7, true);
        dialog->AddSubjectRetort("Q1", "Guide", 100);
        dialog->AddSubjectRetort("Q1", "Guide", 101);
        // With no retort to play, Q0 is at its end as soon as it starts. That is how Ended is
        // reached without playing anything.
        dialog->AddSubject("Q0", 8, false);
        // The states build on each other: Waiting has Q1 started with retort 100 not yet begun,
        // and Running begins that retort as well, so StartSubject must come before StartRetort.
        if (state != State::Declared)
            dialog->StartSubject(state == State::Ended ? "Q0" : "Q1");
        if (state == State::Running)
            dialog->StartRetort();
        // The preparation above is recorded as well. Emptying the calls, the interface's notes and
        // the log leaves a test with what its own command did.
        dialog->calls.clear();
        InterfaceCalls();
        TakeLog();
        return *dialog;
    }

    static CallLog& DeviceLog() { return AsSoftDevice(CDisplay::GetD3DDevice())->Log(); }
};

TEST_F(CoreTextCommandsTest, DialogueWordsCallTheManagerAndAnswerItsTexts)
{
    struct Case {
        const char* word;
        const char* arguments;
        State state;
        const char* result; // null for a null answer
        Strings calls;
    };
    // The table keeps the c_str() of this string, so it must outlive the cases. Its 300 letters
    // must reach StartSubject uncut, and the word answers "1" although no such subject was
    // declared.
    const std::string longName(300, 'n');
    // Colour parts are held to 0..255 and the alpha is full: 300 -5 128 becomes FF, 00, 80, hence
    // FFFFFF80. Blanks and tabs separate arguments, text after the last one is ignored, and a plus
    // sign is accepted. The flag of AddSubject is not a plain non-zero test, since 2 gives 0. The
    // four Current and Last words expect an empty call list because they reach none of the
    // recorded operations. EndCurrentRetort answers "1" for retort 100 while it runs, but "0" for
    // 101 or before 100 has begun.
    const Case cases[] = {
        {"ResetSubjects", "", State::Running, "1", {"ResetSubjects"}},
        {"AddSpeaker", "Guide 300 -5 128", State::Declared, "1", {"AddSpeaker Guide FFFFFF80"}},
        {"AddSpeaker", "  Hero\t0 1 2 trailing", State::Declared, "1", {"AddSpeaker Hero FF000102"}},
        {"AddSubject", "Q1 7 2", State::Declared, "1", {"AddSubject Q1 7 0"}},
        {"addSUBJECT", "Q2 -3 1", State::Declared, "1", {"AddSubject Q2 -3 1"}},
        {"AddSubjectRetort", "Q1 Hero +102", State::Declared, "1", {"AddSubjectRetort Q1 Hero 102"}},
        {"ProposeSubjects", "", State::Declared, "1", {"ProposeSubjects 1"}},
        {"CloseSubjects", "", State::Declared, nullptr, {"ProposeSubjects 0"}},
        {"ContinueRetort", "", State::Waiting, "1", {"StartRetort"}},
        // Nothing left to play: the manager changes nothing, the word still answers "1".
        {"ContinueRetort", "", State::Ended, "1", {"StartRetort"}},
        {"WhoHasToTalk", "", State::Waiting, "Guide", {"WhoHasToTalk"}},
        {"WhoHasToTalk", "", State::Running, "Running", {"WhoHasToTalk"}},
        {"WhoHasToTalk", "", State::Ended, "SubjectEnd", {"WhoHasToTalk"}},
        {"WhoHasToTalk", "", State::Declared, "NoDial", {"WhoHasToTalk"}},
        {"PlaySubject", "Q0", State::Declared, "1", {"StartSubject Q0"}},
        {"PlaySubject", longName.c_str(), State::Declared, "1", {"StartSubject " + longName}},
        {"PlaySubject", "", State::Waiting, "1", {"StartSubject "}},
        {"PlaySubjectId", "8", State::Declared, "1", {"PlaySubjectId 8", "StartSubject Q0"}},
        {"EndCurrentRetort", "100", State::Running, "1", {"EndRetort 100"}},
        {"EndCurrentRetort", "101", State::Running, "0", {"EndRetort 101"}},
        {"EndCurrentRetort", "100", State::Waiting, "0", {"EndRetort 100"}},
        {"EndSubject", "", State::Ended, "1", {"EndSubject"}},
        {"CurrentSubject", "", State::Declared, "NoDial", {}},
        {"CurrentSubject", "", State::Ended, "Q0", {}},
        {"CurrentSubject", "", State::Waiting, "Q1", {}},
        {"CurrentSpeaker", "", State::Ended, "NoDial", {}},
        {"CurrentSpeaker", "", State::Running, "Guide", {}},
        {"CurrentRetort", "", State::Ended, "-1", {}},
        {"CurrentRetort", "", State::Declared, "-1", {}},
        {"CurrentRetort", "", State::Waiting, "100", {}},
        {"LastSpeaker", "", State::Declared, "NoDial", {}},
        {"SetDialogFlag", "Q1 6 1", State::Declared, "1", {"SetDialogFlag Q1 6 1"}},
        {"GetDialogFlag", "Q1 1", State::Declared, "1", {"GetDialogFlag Q1 1"}},
        {"GetDialogFlag", "Q1 2", State::Declared, "0", {"GetDialogFlag Q1 2"}},
        // No current scene: the dialogue cannot start.
        {"StartDial", "Scp\\Dial.scp", State::Declared, "0", {"StartDial [Scp\\Dial.scp]", "StopDial"}},
        {"StopDial", "", State::Declared, "1", {"StopDial"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " [" + c.arguments + "]");
        // A fresh manager for each row keeps one row's subjects, flags and progress out of the
        // next.
        RecordingDialogManager& dialog = Prepare(c.state);
        const char* result = core->OnCommand(c.word, c.arguments);
        // Null and an empty text are different answers; the comparison with nullptr would fail on
        // "".
        if (c.result)
            EXPECT_STREQ(result, c.result);
        else
            EXPECT_EQ(result, nullptr);
        // Vector equality also catches an extra call or a changed order.
        EXPECT_EQ(dialog.calls, c.calls);
        // Even the rows that answer "0" stay silent: a well-formed command the manager turns down
        // is no error line.
        EXPECT_EQ(TakeLog(), "");
    }
}

TEST_F(CoreTextCommandsTest, MalformedNumbersRefuseTheCommandWithALine)
{
    struct Case {
        const char* word;
        const char* arguments;
    };
    // Covers missing numbers, letters, a sign parted from its digits, and values beyond 32 bits.
    // 4294967396 is 2^32 + 100: cut to 32 bits it would become 100 and end the running retort.
    // 2147483648 is one past the largest signed value. In "7x" the digits are followed by a
    // letter, which spoils the whole number.
    const Case cases[] = {
        {"AddSubject", "Q1"},
        {"AddSubject", "Q1 7"},
        {"AddSpeaker", "Guide 1 x 3"},
        {"AddSpeaker", "Guide 1 2"},
        {"AddSubjectRetort", "Q1 Guide"},
        {"AddSubjectRetort", "Q1 Guide one"},
        {"PlaySubjectId", ""},
        {"PlaySubjectId", "- 4"},
        {"EndCurrentRetort", "4294967396"},
        {"EndCurrentRetort", "2147483648"},
        {"SetDialogFlag", "Q1 4"},
        {"getdialogflag", "Q1"},
        {"AddSubject", "Q1 7x 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " [" + c.arguments + "]");
        // Running is the state in which a wrongly accepted 100 would take effect, so the last
        // check of the loop can notice it.
        RecordingDialogManager& dialog = Prepare(State::Running);
        EXPECT_STREQ(core->OnCommand(c.word, c.arguments), "0");
        EXPECT_TRUE(dialog.calls.empty());
        // The line repeats the word as it was typed, which the lower-case getdialogflag row
        // checks.
        EXPECT_EQ(TakeLog(), "Erreur( CCore \\ OnCommand ) : Arguments invalides pour " + std::string(c.word) + " !\n");
        EXPECT_STREQ(dialog.WhoHasToTalk(), "Running");
    }
    // The extreme numbers are numbers.
    RecordingDialogManager& dialog = Prepare(State::Declared);
    // Both ends of the signed 32-bit range must pass unchanged. The second command repeats the
    // name Q9 and still answers "1".
    EXPECT_STREQ(core->OnCommand("AddSubject", "Q9 -2147483648 1"), "1");
    EXPECT_STREQ(core->OnCommand("AddSubject", "Q9 2147483647 1"), "1");
    EXPECT_EQ(dialog.calls, (Strings{"AddSubject Q9 -2147483648 1", "AddSubject Q9 2147483647 1"}));
}

TEST_F(CoreTextCommandsTest, WithoutADialogueManagerOnlyTheScreenClearAnswers)
{
    // The same twenty words as in the first table; a word added there belongs here too.
    const char* const words[] = {"ResetSubjects",   "AddSubject",     "AddSpeaker",       "AddSubjectRetort",
                                 "ProposeSubjects", "CloseSubjects",  "ContinueRetort",   "WhoHasToTalk",
                                 "PlaySubject",     "PlaySubjectId",  "EndCurrentRetort", "EndSubject",
                                 "CurrentSubject",  "CurrentSpeaker", "LastSpeaker",      "SetDialogFlag",
                                 "GetDialogFlag",   "CurrentRetort",  "StartDial",        "StopDial"};
    for (const char* word : words) {
        SCOPED_TRACE(word);
        // "Q1" is no number, so with a manager PlaySubjectId and EndCurrentRetort would answer "0"
        // and log a line. Null shows that the absent manager is noticed before the arguments are
        // read.
        EXPECT_EQ(core->OnCommand(word, "Q1 1 1 1"), nullptr);
    }
    EXPECT_TRUE(InterfaceCalls().empty());
    EXPECT_STREQ(core->OnCommand("ClearScreen", ""), "1");
    // Words outside the vocabulary, with or without a manager: null and no line.
    for (bool withManager : {false, true}) {
        // The pass without a manager has to come first, because the one Prepare installs stays in
        // the core.
        if (withManager)
            Prepare(State::Declared);
        EXPECT_EQ(core->OnCommand("Dance", "Q1"), nullptr);
        // One letter too many: words are matched whole, not by their beginning.
        EXPECT_EQ(core->OnCommand("ClearScreens", ""), nullptr);
        EXPECT_EQ(core->OnCommand("", ""), nullptr);
        EXPECT_EQ(TakeLog(), "");
    }
}

TEST_F(CoreTextCommandsTest, ClearScreenClearsTargetAndDepthInAnyCapitals)
{
    DeviceLog().SetRecording(true);
    for (const char* word : {"ClearScreen", "clearscreen", "CLEARSCREEN"})
        for (bool withManager : {false, true}) {
            SCOPED_TRACE(word);
            // The manager of the previous word's second pass is still set, so the pass without one
            // must take it away explicitly.
            if (withManager)
                Prepare(State::Declared);
            else
                core->SetDialogManager(nullptr);
            // Emptied after the preparation, so that the single Clear counted below is the
            // command's own.
            DeviceLog().Clear();
            EXPECT_STREQ(core->OnCommand(word, "ignored"), "1");
            const std::vector<D3D9Call> clears = DeviceLog().CallsOf("Clear");
            // Fatal, because clears[0] is read next.
            ASSERT_EQ(clears.size(), 1u);
            // The recorded values are the count, flags, colour, depth and stencil; the rectangle
            // pointer is not among them. A count of 0 clears the whole viewport. The depth is
            // logged as the bits of its float, so 1.0f is compared as 0x3F800000.
            const std::vector<std::uint64_t> expected = {0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0,
                                                         std::bit_cast<std::uint32_t>(1.0f), 0};
            EXPECT_EQ(clears[0].args, expected);
            EXPECT_EQ(clears[0].result, D3D_OK);
        }
    DeviceLog().SetRecording(false);
    DeviceLog().Clear();
}

TEST_F(CoreTextCommandsTest, CloseSubjectsGivesTheCurrentInterfaceTheWorldBackAndAnswersNull)
{
    auto* current = new DialogInterface(1024, 768);
    current->tag = "current";
    // Must come before Prepare, which throws away any interface calls noted up to then.
    core->SetCurInterface(current);
    RecordingDialogManager& dialog = Prepare(State::Waiting);
    EXPECT_EQ(core->OnCommand("CloseSubjects", ""), nullptr);
    EXPECT_EQ(InterfaceCalls(), Strings{"EnableWorldItems current"});
    EXPECT_EQ(dialog.calls, Strings{"ProposeSubjects 0"});
    // Closing the proposals leaves the dialogue where it was: Guide's first retort is still
    // waiting.
    EXPECT_STREQ(dialog.WhoHasToTalk(), "Guide");
}

TEST_F(CoreTextCommandsTest, StartDialTakesTheWholeArgumentTextAsItsFile)
{
    // Without a current scene StartDial answers "0", as the first table shows.
    SelectScene();
    Store("My Scp\\Dial.scp", DialogScript("DIAL"));
    RecordingDialogManager& dialog = Prepare(State::Declared);
    // The blank in the folder name is the point: split like other arguments, the file would be
    // "My".
    EXPECT_STREQ(core->OnCommand("StartDial", "My Scp\\Dial.scp"), "1");
    EXPECT_EQ(dialog.GetScriptName(), "My Scp\\Dial.scp");
    EXPECT_EQ(Events(), Strings{"Initialize"});
    EXPECT_STREQ(core->OnCommand("PlaySubject", "Q1"), "1");
    EXPECT_STREQ(core->OnCommand("ContinueRetort", ""), "1");
    EXPECT_STREQ(core->OnCommand("EndCurrentRetort", "100"), "1");
    // Reading the events also takes them, so Initialize from the check above does not appear
    // again.
    EXPECT_EQ(Events(), (Strings{"StartSubject Q1 0", "StartRetort Q1 100", "EndRetort Q1 100"}));
    // The last speaker is still known after the retort has ended.
    EXPECT_STREQ(core->OnCommand("LastSpeaker", ""), "Guide");
    EXPECT_STREQ(core->OnCommand("StopDial", ""), "1");
    EXPECT_EQ(Events(), Strings{"Room EndOfDial My Scp\\Dial.scp 0"});
    // A file that leaves the data folder is not found.
    EXPECT_STREQ(core->OnCommand("StartDial", "..\\..\\Bin\\config.ini"), "0");
    EXPECT_EQ(dialog.GetScriptHandle(), CDialogManager::NoScript);
}

TEST_F(CoreTextCommandsTest, ADecimalResultStaysUntilTheNextCall)
{
    Prepare(State::Waiting);
    const char* flag = core->OnCommand("GetDialogFlag", "Q1 1");
    // A copy, because the pointer is good only until the next OnCommand.
    const std::string kept = flag;
    // Goes straight to the manager, not through OnCommand. The flag is now 0, yet the text already
    // answered must still read "1".
    core->GetDialogManager()->SetDialogFlag("Q1", 1, 0);
    EXPECT_STREQ(flag, "1");
    // This is the next call, so from here on the copy is read and not the old pointer.
    EXPECT_STREQ(core->OnCommand("CurrentRetort", ""), "100");
    EXPECT_EQ(kept, "1");
}

} // namespace
