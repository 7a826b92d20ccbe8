// The dialogue manager over a created core: its states as WhoHasToTalk reports them, what it
// tells its script and the scene's, and what it asks of the main interface.

#include "DialogFolder.h"
#include "FrameDoubles.h"

#include "script/Script.h"
#include "script/ScriptManager.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Each test runs on its own folder and core: the DialogFolder constructor stores the scripts and
// the level, then SetUp creates the core over them. A test that needs a scene calls SelectScene
// itself, so the behaviour without one can be tested too.
class DialogManagerTest : public testing::Test, public DialogFolder {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCore());
        // The core takes ownership and deletes the manager when another replaces it or on Destroy,
        // so the fixture keeps no pointer to free.
        core->SetDialogManager(new CDialogManager);
        // Drops whatever the interface noted during creation, so that each test's first
        // expectation sees only its own calls.
        InterfaceCalls();
    }

    // Asks the core each time, because a test may replace the manager and a kept reference would
    // then dangle.
    CDialogManager& Dialog() { return *core->GetDialogManager(); }
    // The word "none" stands for a null subject so that EXPECT_STREQ can compare it. Otherwise the
    // pointer borrows the subject's own name and lasts only as long as that string.
    const char* CurSubjectName() { return Dialog().GetCurSubject() ? Dialog().GetCurSubject()->name.c_str() : "none"; }

    // Guide and Hero; Q1 with two retorts, Q0 without any.
    void Declare()
    {
        // The colours differ so that the interface's note proves which speaker was found: Guide's
        // retort 100 is noted as "ShowRetort 100 FF102030".
        Dialog().AddSpeaker("Guide", CColor(0xFF102030));
        Dialog().AddSpeaker("Hero", CColor(0xFF405060));
        Dialog().AddSubject("Q1", 7, true);
        Dialog().AddSubjectRetort("Q1", "Guide", 100);
        Dialog().AddSubjectRetort("Q1", "Hero", 101);
        Dialog().AddSubject("Q0", 8, false);
    }
};

enum class Operation { StartSubject, StartRetort, EndRetort, EndSubject, ResetSubjects };

// Only StartSubject reads subject and only EndRetort reads number; the other operations ignore
// both. ResetSubjects has no result to pass on, so it is reported as true.
bool Perform(CDialogManager& dialog, Operation operation, const char* subject, std::int32_t number)
{
    switch (operation) {
    case Operation::StartSubject:
        return dialog.StartSubject(subject);
    case Operation::StartRetort:
        return dialog.StartRetort();
    case Operation::EndRetort:
        return dialog.EndRetort(number);
    case Operation::EndSubject:
        return dialog.EndSubject();
    case Operation::ResetSubjects:
        dialog.ResetSubjects();
        return true;
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    return false;
}

TEST_F(DialogManagerTest, ATwoRetortSubjectWalksItsStatesWithAndWithoutAScript)
{
    using enum Operation;
    // One call with its arguments, then the result and the state expected right after it. The who
    // field holds either the name of the speaker whose turn it is or a state word such as
    // "Running" or "SubjectEnd".
    struct Step {
        Operation operation;
        const char* subject;
        std::int32_t number;
        bool result;
        const char* who;
        const char* lastSpeaker;
        // Expected only in the pass with a script; the other pass expects no events at all, while
        // the interface calls must be the same in both.
        Strings events;
        Strings interfaceCalls;
    };
    // The rows form one walk, each starting from the state the row before left, so their order
    // matters. For example, ending 101 while 100 runs is refused and changes nothing, and ending
    // 100 then passes the turn to Hero.
    const Step steps[] = {
        {StartSubject, "Q1", 0, true, "Guide", "NoDial", {"StartSubject Q1 0"}, {}},
        {StartRetort, "", 0, true, "Running", "NoDial", {"StartRetort Q1 100"}, {"ShowRetort 100 FF102030"}},
        {EndRetort, "", 101, false, "Running", "NoDial", {}, {}},
        {EndRetort, "", 100, true, "Hero", "Guide", {"EndRetort Q1 100"}, {}},
        {EndRetort, "", 101, false, "Hero", "Guide", {}, {}},
        {StartRetort, "", 0, true, "Running", "Guide", {"StartRetort Q1 101"}, {"ShowRetort 101 FF405060"}},
        {EndRetort, "", 101, true, "SubjectEnd", "Hero", {"EndRetort Q1 101"}, {}},
        // Every retort played: nothing to continue, nothing told, nothing shown.
        {StartRetort, "", 0, true, "SubjectEnd", "Hero", {}, {}},
        {EndSubject, "", 0, true, "NoDial", "NoDial", {}, {"EnableWorldItems main"}},
        // No subject: nothing to continue either.
        {StartRetort, "", 0, true, "NoDial", "NoDial", {}, {}},
        // A subject without retorts ends at once.
        {StartSubject, "Q0", 0, false, "SubjectEnd", "NoDial", {"StartSubject Q0 0"}, {}},
        {StartSubject, "Q9", 0, false, "SubjectEnd", "NoDial", {}, {}},
        {ResetSubjects, "", 0, true, "NoDial", "NoDial", {}, {}},
    };
    // StartDial fails without a current scene, so the scene has to be selected before the scripted
    // pass.
    SelectScene();
    for (bool withScript : {true, false}) {
        SCOPED_TRACE(withScript);
        // Empties the speakers and subjects and sets the last speaker back to "NoDial"; without it
        // the second pass would declare everything twice.
        Dialog().Clear();
        Declare();
        if (withScript)
            ASSERT_TRUE(Dialog().StartDial("Scp\\Dial.scp"));
        else
            Dialog().StopDial();
        // Discards what starting or stopping the script recorded, such as "Initialize", before the
        // first row is compared.
        Events();
        for (const Step& step : steps) {
            // The pointer difference is the row's index, which a failure message then shows.
            SCOPED_TRACE(&step - steps);
            EXPECT_EQ(Perform(Dialog(), step.operation, step.subject, step.number), step.result);
            EXPECT_STREQ(Dialog().WhoHasToTalk(), step.who);
            EXPECT_EQ(Dialog().GetLastSpeaker(), step.lastSpeaker);
            EXPECT_EQ(Events(), withScript ? step.events : Strings{});
            EXPECT_EQ(InterfaceCalls(), step.interfaceCalls);
        }
    }
}

TEST_F(DialogManagerTest, PlaySubjectIdStartsTheFirstSubjectOfTheNumberThatTheFilterAccepts)
{
    // A has the number but no retorts, so starting it gives false even though it becomes current.
    // The result alone therefore doesn't tell whether a subject was chosen, and each case checks
    // the current one as well.
    Dialog().AddSubject("A", 5, false);
    Dialog().AddSubject("B", 5, false);
    // The second argument is a mask: 6 sets bits 2 and 4 on B, so hasBit2 accepts B and passes
    // over A, whose flags are 0.
    Dialog().SetDialogFlag("B", 6, 1);
    Dialog().AddSubjectRetort("B", "Guide", 1);
    Dialog().AddSubject("C", 6, true);
    const CDialogManager::SubjectFilter hasBit2 = [](const CDialogSubject& s) { return (s.flags & 2) != 0; };
    const CDialogManager::SubjectFilter none = [](const CDialogSubject&) { return false; };
    struct Case {
        std::int32_t number;
        // Null makes the loop pass an empty filter, with which the first subject of the number is
        // taken.
        const CDialogManager::SubjectFilter* filter;
        bool result;
        const char* current;
    };
    const Case cases[] = {
        {5, nullptr, false, "A"},
        {5, &hasBit2, true, "B"},
        {6, nullptr, false, "C"},
        // None qualifies: the subject that was current stays.
        {5, &none, false, "C"},
        {9, nullptr, false, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Makes C current before each case, so that a search that finds nothing can be seen to
        // leave it in place.
        Dialog().StartSubject("C");
        EXPECT_EQ(Dialog().PlaySubjectId(c.number, c.filter ? *c.filter : CDialogManager::SubjectFilter{}), c.result);
        EXPECT_STREQ(CurSubjectName(), c.current);
    }
}

TEST_F(DialogManagerTest, SubjectsAndFlagsActOnTheFirstOfTheirName)
{
    // A repeated name adds a second entry instead of replacing the first, but calls that look a
    // subject up by name reach only the first.
    Dialog().AddSubject("Q", 1, true);
    Dialog().AddSubject("Q", 2, false);
    Dialog().AddSubjectRetort("Q", "Guide", 10);
    // Traced on the first Q: true at creation gives flags 1, setting 12 gives 13, and clearing 1
    // leaves 12. The second Q stays at 0.
    Dialog().SetDialogFlag("Q", 12, 1);
    Dialog().SetDialogFlag("Q", 1, 0);
    // An unknown name is ignored and creates no subject, which the count of two below confirms.
    Dialog().SetDialogFlag("Absent", 1, 1);
    Dialog().AddSubjectRetort("Absent", "Guide", 11);
    const std::vector<CDialogSubjectEntry>& subjects = Dialog().GetSubjects();
    ASSERT_EQ(subjects.size(), 2u);
    EXPECT_EQ(subjects[0].subject.flags, 12u);
    EXPECT_EQ(subjects[0].subject.retorts.size(), 1u);
    EXPECT_EQ(subjects[1].subject.flags, 0u);
    EXPECT_TRUE(subjects[1].subject.retorts.empty());
    // The answer is 1 or 0, not the masked bits: 12 & 4 is 4 and gives 1, while 12 & 3 is 0.
    EXPECT_EQ(Dialog().GetDialogFlag("Q", 4), 1);
    EXPECT_EQ(Dialog().GetDialogFlag("Q", 3), 0);
    EXPECT_EQ(Dialog().GetDialogFlag("q", 4), 0);
    // The mask -1 has every bit set, so 0 here can only come from the missing subject.
    EXPECT_EQ(Dialog().GetDialogFlag("Absent", -1), 0);
}

TEST_F(DialogManagerTest, RemovingOrAddingSubjectsKeepsWhatIsCurrent)
{
    struct Case {
        const char* removed;
        const char* current;
    };
    // The cases remove a subject before the current one, the current one itself, one after it, and
    // a name that doesn't exist. Removing A shifts B to another position, which must not change
    // what is current.
    const Case cases[] = {{"A", "B"}, {"B", "none"}, {"C", "B"}, {"X", "B"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        Dialog().ResetSubjects();
        for (const char* name : {"A", "B", "C"}) {
            Dialog().AddSubject(name, 1, false);
            Dialog().AddSubjectRetort(name, std::string("Speaker") + name, 1);
            Dialog().AddSubjectRetort(name, std::string("Speaker") + name, 2);
        }
        // Brings B to the point where its first retort has ended and its second waits, so both the
        // current subject and the position within it are at stake.
        ASSERT_TRUE(Dialog().StartSubject("B"));
        ASSERT_TRUE(Dialog().StartRetort());
        ASSERT_TRUE(Dialog().EndRetort(1));
        InterfaceCalls();
        Dialog().RemoveSubject(c.removed);
        EXPECT_STREQ(CurSubjectName(), c.current);
        // Added subjects and retorts move nothing that is current.
        for (int i = 0; i < 40; ++i) {
            // Growing the list from a few subjects to more than forty would expose a current
            // subject remembered by an address into the vector's storage.
            Dialog().AddSubject("More", i, false);
            // Once B itself has been removed, this call finds no subject of that name and does
            // nothing.
            Dialog().AddSubjectRetort("B", "Late", 50 + i);
        }
        EXPECT_STREQ(CurSubjectName(), c.current);
        if (Dialog().GetCurSubject()) {
            EXPECT_STREQ(Dialog().WhoHasToTalk(), "SpeakerB");
            ASSERT_NE(Dialog().GetCurRetort(), nullptr);
            EXPECT_EQ(Dialog().GetCurRetort()->number, 2);
        } else {
            // The waiting flag outlives the subject, but no retort is left to name or play.
            EXPECT_STREQ(Dialog().WhoHasToTalk(), "");
            EXPECT_EQ(Dialog().GetCurRetort(), nullptr);
            EXPECT_TRUE(Dialog().StartRetort());
            EXPECT_FALSE(Dialog().EndRetort(2));
            EXPECT_TRUE(InterfaceCalls().empty());
        }
    }
}

TEST_F(DialogManagerTest, SpeakersKeepTheirPlaceAndAreFoundOnlyWhileARetortWaitsOrRuns)
{
    // Speakers are keyed by exact name: the second "Guide" overwrites the colour in the existing
    // entry, while "guide" gets its own, which makes two.
    Dialog().AddSpeaker("Guide", CColor(0xFF000001));
    Dialog().AddSpeaker("Guide", CColor(0xFF000002));
    Dialog().AddSpeaker("guide", CColor(0xFF000003));
    ASSERT_EQ(Dialog().GetSpeakers().size(), 2u);
    EXPECT_EQ(Dialog().GetSpeakers().at("Guide").name, "Guide");
    EXPECT_EQ(Dialog().GetSpeakers().at("Guide").colour.value, 0xFF000002u);
    // Guide is declared, but no subject has started, so no retort waits or runs and the lookup
    // gives null.
    EXPECT_EQ(Dialog().FindSpeaker("Guide"), nullptr);

    Dialog().AddSubject("Q", 1, false);
    Dialog().AddSubjectRetort("Q", "Guide", 5);
    Dialog().StartSubject("Q");
    ASSERT_NE(Dialog().FindSpeaker("Guide"), nullptr);
    EXPECT_EQ(Dialog().FindSpeaker("Guide")->colour.value, 0xFF000002u);
    EXPECT_EQ(Dialog().FindSpeaker("Nobody"), nullptr);
    Dialog().StartRetort();
    EXPECT_NE(Dialog().FindSpeaker("Guide"), nullptr);
    // This was Q's only retort, so nothing waits any more and the lookup fails again.
    Dialog().EndRetort(5);
    EXPECT_EQ(Dialog().FindSpeaker("Guide"), nullptr);

    Dialog().Clear();
    EXPECT_TRUE(Dialog().GetSpeakers().empty());
    EXPECT_TRUE(Dialog().GetSubjects().empty());
    EXPECT_EQ(Dialog().GetLastSpeaker(), "NoDial");
}

TEST_F(DialogManagerTest, ProposingShowsTheSubjectsAndLeavesNoneCurrent)
{
    Dialog().AddSubject("Q", 1, false);
    Dialog().AddSubject("R", 2, false);
    Dialog().StartSubject("Q");
    // With false the call still answers true but does nothing: Q stays current and the interface
    // isn't asked.
    EXPECT_TRUE(Dialog().ProposeSubjects(false));
    EXPECT_STREQ(CurSubjectName(), "Q");
    EXPECT_TRUE(InterfaceCalls().empty());
    EXPECT_TRUE(Dialog().ProposeSubjects(true));
    EXPECT_STREQ(CurSubjectName(), "none");
    // The 2 is the subject count that the interface read from the manager while it was being
    // asked, so the list was intact at that moment.
    EXPECT_EQ(InterfaceCalls(), Strings{"ShowSubjects 2"});
}

TEST_F(DialogManagerTest, StartDialNeedsASceneAndAScriptThatLoads)
{
    const std::uint32_t none = CDialogManager::NoScript;
    // No scene is selected yet, and the failure leaves neither a handle nor a script name behind.
    EXPECT_FALSE(Dialog().StartDial("Scp\\Dial.scp"));
    EXPECT_EQ(Dialog().GetScriptHandle(), none);
    EXPECT_EQ(Dialog().GetScriptName(), "");

    SelectScene();
    // The table is never closed, so Lua can't compile the file; this covers a script that exists
    // but doesn't load.
    Store("Scp\\Broken.scp", "BROKEN = {\n");
    struct Case {
        const char* file;
        const char* logged;
    };
    const Case cases[] = {
        {"Scp\\Missing.scp", "Scp\\Missing.scp"},
        {"Scp\\Broken.scp", "Scp\\Broken.scp"},
        {"..\\..\\Bin\\config.ini", "config.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Empties the log so that the text searched below comes from this case alone.
        TakeLog();
        EXPECT_FALSE(Dialog().StartDial(c.file));
        EXPECT_EQ(Dialog().GetScriptHandle(), none);
        EXPECT_EQ(Dialog().GetScriptName(), "");
        const std::string log = TakeLog();
        EXPECT_NE(log.find("CScriptManager \\ CreateScript"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }

    ASSERT_TRUE(Dialog().StartDial("Scp\\Dial.scp"));
    const std::uint32_t handle = Dialog().GetScriptHandle();
    EXPECT_NE(handle, none);
    EXPECT_EQ(Dialog().GetScriptName(), "Scp\\Dial.scp");
    ASSERT_NE(core->GetScriptManager().FindScript(handle), nullptr);
    // The owner is kept as void*, so the scene must be converted to CScriptObject before
    // comparison; a conversion between a class and its base may change the address.
    EXPECT_EQ(core->GetScriptManager().FindScript(handle)->GetOwner(),
              static_cast<void*>(static_cast<CScriptObject*>(core->GetCurScenePtr())));
    EXPECT_EQ(Events(), Strings{"Initialize"});
    Dialog().Update(12);
    EXPECT_EQ(Events(), Strings{"Update 12"});

    // A second dialogue ends the first.
    ASSERT_TRUE(Dialog().StartDial("Scp\\Dial.scp"));
    // The order is part of the contract: the scene hears that the old dialogue has ended before
    // the new script initializes.
    EXPECT_EQ(Events(), (Strings{"Room EndOfDial Scp\\Dial.scp 0", "Initialize"}));
    EXPECT_EQ(core->GetScriptManager().FindScript(handle), nullptr);
}

TEST_F(DialogManagerTest, StopDialTellsTheSceneAndKeepsTheDeclarations)
{
    SelectScene();
    // With no dialogue running, stopping is harmless and the scene isn't notified.
    Dialog().StopDial();
    EXPECT_TRUE(Events().empty());

    Dialog().AddSpeaker("Guide", CColor(0xFF000001));
    Dialog().AddSubject("Q", 1, false);
    ASSERT_TRUE(Dialog().StartDial("Scp\\Dial.scp"));
    const std::uint32_t handle = Dialog().GetScriptHandle();
    Events();
    Dialog().StopDial();
    EXPECT_EQ(Events(), Strings{"Room EndOfDial Scp\\Dial.scp 0"});
    EXPECT_EQ(core->GetScriptManager().FindScript(handle), nullptr);
    EXPECT_EQ(Dialog().GetScriptHandle(), CDialogManager::NoScript);
    EXPECT_EQ(Dialog().GetScriptName(), "");
    // Stopping ends only the script; subjects and speakers stay until Clear, or a reset for the
    // subjects, drops them.
    EXPECT_EQ(Dialog().GetSubjects().size(), 1u);
    EXPECT_EQ(Dialog().GetSpeakers().size(), 1u);
    // After the stop, an update finds no script to call and a second stop doesn't notify the scene
    // again.
    Dialog().Update(3);
    Dialog().StopDial();
    EXPECT_TRUE(Events().empty());
}

// The text command a scene script sends to start a dialogue.
int StartDialogue(lua_State* state)
{
    // Raises a Lua error instead of returning when the argument isn't a string or a number.
    const char* file = luaL_checkstring(state, 1);
    // Lua copies the command's answer, so the text need not outlive this call.
    lua_pushstring(state, CCore::GetInstance()->OnCommand("StartDial", file));
    return 1;
}

TEST_F(DialogManagerTest, ASceneThatStartsTheNextDialogueOnTheEndKeepsIt)
{
    // Replaces the fixture's room script, so it must be stored before SelectScene loads it. Its
    // ActionNotify calls back into the manager while that is still ending a dialogue. The test on
    // the name keeps this from repeating: only the end of Dial.scp starts Next.scp.
    Store("Scp\\Room.scp", "ROOM = {}\n"
                           "Events = Events or {}\n"
                           "function ROOM.Initialize() end\n"
                           "function ROOM.ActionNotify(name, action, object, number)\n"
                           "  table.insert(Events, 'Room ' .. action .. ' ' .. name)\n"
                           "  if name == 'Scp\\\\Dial.scp' then StartDialogue('Scp\\\\Next.scp') end\n"
                           "  return 1\n"
                           "end\n");
    Store("Scp\\Next.scp", DialogScript("NEXT"));
    Store("Scp\\Other.scp", DialogScript("OTHER"));
    SelectScene();
    // Registering after the scene script has loaded is early enough, because Lua looks the global
    // up only when ActionNotify runs.
    lua_register(core->GetScriptManager().GetLuaState(), "StartDialogue", StartDialogue);
    CScriptManager& scripts = core->GetScriptManager();
    // The scripts made between two handles drawn around a case.
    auto scriptsSince = [&scripts](std::uint32_t first) {
        int count = 0;
        // Tries each handle value from first up to a newly drawn one, which relies on NewHandle
        // counting upwards. Both bounds are drawn by the test and belong to no script.
        for (std::uint32_t handle = first, last = CScriptManager::NewHandle(); handle != last; ++handle)
            count += scripts.FindScript(handle) != nullptr ? 1 : 0;
        return count;
    };

    struct Case {
        const char* what;
        const char* asked; // StartDial's file, or null for StopDial
        const char* kept;
        Strings events;
    };
    const Case cases[] = {
        {"the dialogue stops", nullptr, "Scp\\Next.scp", {"Room EndOfDial Scp\\Dial.scp", "Initialize"}},
        // The dialogue asked for replaces the one the scene started in answer.
        {"another dialogue starts",
         "Scp\\Other.scp",
         "Scp\\Other.scp",
         {"Room EndOfDial Scp\\Dial.scp", "Initialize", "Initialize"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drawn before the case starts any dialogue, so that all of its scripts fall inside the
        // counted range. In the second case Dial, Next and Other are all created, and only Other
        // may remain.
        const std::uint32_t first = CScriptManager::NewHandle();
        ASSERT_TRUE(Dialog().StartDial("Scp\\Dial.scp"));
        const std::uint32_t old = Dialog().GetScriptHandle();
        Events();
        if (c.asked)
            ASSERT_TRUE(Dialog().StartDial(c.asked));
        else
            Dialog().StopDial();
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(Dialog().GetScriptName(), c.kept);
        EXPECT_EQ(scripts.FindScript(old), nullptr);
        ASSERT_NE(scripts.FindScript(Dialog().GetScriptHandle()), nullptr);
        // Nothing else is left of the dialogues of the case.
        EXPECT_EQ(scriptsSince(first), 1);
        Dialog().Update(5);
        // A single update shows that only the kept script is still driven.
        EXPECT_EQ(Events(), Strings{"Update 5"});
        Dialog().StopDial();
        // Next.scp and Other.scp don't match the name the room script tests for, so this stop
        // starts nothing new and the following case begins without a dialogue.
        EXPECT_EQ(Events(), Strings{std::string("Room EndOfDial ") + c.kept});
        Events();
    }
}

// The game's manager derives from the engine's; the core deletes it at shutdown.
class NotingDialogManager : public CDialogManager {
public:
    // The base destructor is virtual, as override requires, so a deletion through a CDialogManager
    // pointer is noted here too.
    ~NotingDialogManager() override { g_calls.push_back("~DialogManager"); }
};

TEST_F(DialogManagerTest, TheCoreOwnsItsDialogueManager)
{
    core->SetDialogManager(new NotingDialogManager);
    // The manager replaced here is the plain one from SetUp, whose deletion leaves no note.
    EXPECT_EQ(g_calls, Strings{});
    core->SetDialogManager(new NotingDialogManager);
    EXPECT_EQ(g_calls, Strings{"~DialogManager"});
    core->Destroy();
    EXPECT_EQ(core->GetDialogManager(), nullptr);
    // Counted instead of comparing the whole list, because g_calls is a log shared with other
    // doubles. The two are the replaced manager and the one Destroy deleted.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "~DialogManager"), 2);
}

} // namespace

namespace {

// Notes its updates among the frame's steps.
class FrameDialogManager : public CDialogManager {
public:
    void Update(std::uint32_t seconds) override
    {
        // Noted before the base update runs, in the same list as the frame's steps, so that their
        // order can be compared.
        g_calls.push_back("Dialog Update " + std::to_string(seconds));
        CDialogManager::Update(seconds);
    }
};

class DialogFrameTest : public testing::Test, public FrameFolder {
protected:
    void SetUp() override { ASSERT_TRUE(CreateFrameCore()) << Log(); }
};

TEST_F(DialogFrameTest, TheFrameUpdatesTheDialogueAfterTheInterfaceWithWholeSeconds)
{
    frameCore->SetDialogManager(new FrameDialogManager);
    // Together with the 0.02 s that Frame adds, the clock moves 2.52 s. A frame time of 2520 ms,
    // for instance, divides to 2 whole seconds and the fraction is dropped.
    g_frameClock += 2.5;
    Frame();
    const std::uint32_t milliseconds = frameCore->GetFrameGameTime();
    ASSERT_GE(milliseconds, 2000u);
    EXPECT_EQ(Only(TakeCalls(), {"MainLoop", "Dialog", "UpdateFrame"}),
              (Strings{"MainLoop", "Dialog Update " + std::to_string(milliseconds / 1000), "UpdateFrame"}));

    // A frame that ends before the interface's update leaves the dialogue alone.
    frameCore->endAt = "MainLoop";
    // The step named in endAt is noted but answers CCore::EndFrame without running its body, so
    // the frame stops before the dialogue's turn.
    Frame();
    EXPECT_EQ(Only(TakeCalls(), {"Dialog"}), Strings{});
}

} // namespace
