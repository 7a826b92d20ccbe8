/*
 * Runs the application through its start, task and exit paths and checks the exit code and the
 * order of the callbacks. Install fills the callback slots, RunWith starts the application, and
 * the callbacks leave bracketed marks on standard error that a pattern is then matched against.
 * EXPECT_EXIT runs its statement in a child process, so slots and tasks set there do not leak into
 * the next case.
 */
#include "foundation/Application.h"

#include "foundation/Task.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace {

// The callbacks write what they see to standard error, which the death tests read back.
int Print(const char* text)
{
    std::fputs(text, stderr);
    return 0;
}

// Global, so the task stays alive after the main callback that started it has returned.
CTask g_task;

int ThrowingTick(CTask*)
{
    Print("[tick]");
    throw std::runtime_error("boom");
}

// There is no return statement, so ExitApplication must not come back. If the nested Run ticked
// the task again, a second [tick] would break the expected output.
int ExitingTick(CTask*)
{
    Print("[tick]");
    TaskScheduler::Run(); // from inside a pass: returns at once
    CApplication().ExitApplication(0);
}

int MainStartsThrowingTask(CApplication*)
{
    Print("[main]");
    g_task.SetTickCallback(CFunctionCallback<CTask*>(ThrowingTick));
    g_task.Start();
    return 0;
}

int MainStartsExitingTask(CApplication*)
{
    Print("[main]");
    g_task.SetTickCallback(CFunctionCallback<CTask*>(ExitingTick));
    g_task.Start();
    return 0;
}

int MainOnly(CApplication*) { return Print("[main]"); }

int MainFails(CApplication* application)
{
    Print("[main]");
    application->ExitApplication(0);
}

// Prints the count, words 0, -1 and count, then two searches. For fendral, null and "b c" that
// gives [3|fendral|||2|-1]: the null word counts, an index out of range reads as empty, and a word
// not found gives -1.
int MainPrintsWords(CApplication*)
{
    std::fprintf(stderr, "[%d|%s|%s|%s|%d|%d]", GetCommandLineArgCount(), GetCommandLineArg(0).c_str(),
                 GetCommandLineArg(-1).c_str(), GetCommandLineArg(GetCommandLineArgCount()).c_str(),
                 FindCommandLineArg("b c"), FindCommandLineArg("zz"));
    return 0;
}

int MainPrintsProgram(CApplication*)
{
    std::fprintf(stderr, "[%s]", GetCommandLineArg(0).c_str());
    return 0;
}

int Shutdown(CApplication*) { return Print("[shutdown]"); }

int OnError(std::exception& e)
{
    std::fprintf(stderr, "[error:%s]", e.what());
    return 0;
}

// The wrappers are temporaries that end with their statement, so the slots are given clones.
void Install(CApplicationCallback::Function main)
{
    SetMainCallback(CApplicationCallback(main).Clone());
    SetShutdownCallback(CApplicationCallback(Shutdown).Clone());
    SetErrorCallback(CErrorCallback(OnError).Clone());
}

// The words live in this frame and stay valid for later callers because RunApplication does not
// return.
[[noreturn]] void RunWith(CApplicationCallback::Function main)
{
    Install(main);
    char program[] = "fendral";
    char* words[] = {program};
    CApplication().RunApplication(1, words);
}

// The patterns are anchored at both ends, so a missing, extra or misplaced mark fails. The
// throwing task expects the error mark in place of [shutdown], yet still exit code 0.
TEST(ApplicationDeathTest, EndsWithCodeZeroOnEveryRoad)
{
    struct Case {
        const char* title;
        CApplicationCallback::Function main;
        const char* output;
    } cases[] = {
        {"no task: the scheduler returns at once", MainOnly, "^\\[main\\]\\[shutdown\\]$"},
        {"the main callback fails", MainFails, "^\\[main\\]\\[shutdown\\]$"},
        {"a task exits", MainStartsExitingTask, "^\\[main\\]\\[tick\\]\\[shutdown\\]$"},
        {"a task throws: no shutdown", MainStartsThrowingTask, "^\\[main\\]\\[tick\\]\\[error:boom\\]$"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(RunWith(c.main), testing::ExitedWithCode(0), c.output) << c.title;
}

TEST(ApplicationDeathTest, EmptySlotsAreSkipped)
{
    auto run = [] {
        SetMainCallback(nullptr);
        SetShutdownCallback(nullptr);
        SetErrorCallback(nullptr);
        CApplication().RunApplication(0, nullptr);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "^$");
}

TEST(ApplicationDeathTest, WordsAreOfferedToLaterCallers)
{
    auto run = [] {
        Install(MainPrintsWords);
        char a[] = "fendral", b[] = "b c";
        char* words[] = {a, nullptr, b};
        CApplication().RunApplication(3, words);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "^\\[3\\|fendral\\|\\|\\|2\\|-1\\]\\[shutdown\\]$");
}

TEST(ApplicationDeathTest, WinMainSplitsTheProcessCommandLine)
{
    auto run = [] {
        Install(MainPrintsProgram);
        WinMain(nullptr, nullptr, nullptr, 1);
    };
    // Word 0 must end in foundation_tests with no space before it, although WinMain was handed a
    // null command line.
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "^\\[[^ ]*foundation_tests\\]\\[shutdown\\]$");
}

TEST(ApplicationTest, EnvironmentValues)
{
    setenv("FENDRAL_TEST_VALUE", "42", 1);
    EXPECT_EQ(GetEnvironmentValue("FENDRAL_TEST_VALUE"), "42");
    unsetenv("FENDRAL_TEST_VALUE");
    EXPECT_EQ(GetEnvironmentValue("FENDRAL_TEST_VALUE"), "");
}

TEST(ApplicationTest, AssigningASlotToItselfKeepsIt)
{
    CCallback::Slot slot = CApplicationCallback(MainOnly).Clone();
    CCallback* kept = slot.get();
    // Self-assignment must keep the same object at the same address; assigning an empty slot
    // afterwards clears it.
    CCallback::Assign(slot, slot);
    EXPECT_EQ(slot.get(), kept);
    CCallback::Slot other;
    CCallback::Assign(slot, other);
    EXPECT_EQ(slot, nullptr);
}

} // namespace
