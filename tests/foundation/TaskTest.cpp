/*
 * Runs tasks through scheduler passes under a clock set by hand and compares the callbacks that
 * ran, their order and their times. PassAt sets g_now and calls Update; the callbacks append lines
 * to g_events, which the tests compare with the expected list. The scheduler is shared by all
 * tests, so the fixture swaps its time source, brings it to time 0 before each test and puts the
 * old source back afterwards.
 */
#include "foundation/Task.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

double g_now = 0;
std::vector<std::string> g_events;

double FakeClock() { return g_now; }

// The name tells tasks apart in the log. Record casts to this type, so its callbacks may only be
// given to a NamedTask.
struct NamedTask : CTask {
    std::string name;
};

// Writes the scheduler's own time rather than g_now, so the log shows the time a callback sees. An
// entry reads "A tick 0.125".
void Record(CTask* task, const char* kind)
{
    char time[32];
    std::snprintf(time, sizeof time, "%g", TaskScheduler::GetTime());
    g_events.push_back(static_cast<NamedTask*>(task)->name + " " + kind + " " + time);
}

int OnStart(CTask* task)
{
    Record(task, "start");
    return 0;
}

int OnTick(CTask* task)
{
    Record(task, "tick");
    return 0;
}

int OnEnd(CTask* task)
{
    Record(task, "end");
    return 0;
}

// Stops the task from inside its own callback, while Update is still working on that task.
int StopOnStart(CTask* task)
{
    Record(task, "start");
    task->Stop();
    return 0;
}

using TaskCallback = CFunctionCallback<CTask*>;

class TaskTest : public testing::Test {
protected:
    // The fake clock must be in place before the pass at 0, since Start counts from the
    // scheduler's time. Clearing the log comes last so that nothing from that pass stays in it.
    void SetUp() override
    {
        m_previous = TaskScheduler::SetTimeSource(FakeClock);
        PassAt(0);
        g_events.clear();
    }
    void TearDown() override { TaskScheduler::SetTimeSource(m_previous); }

    static void PassAt(double now)
    {
        g_now = now;
        TaskScheduler::Update();
    }

    static void Prepare(NamedTask& task, const char* name)
    {
        task.name = name;
        task.SetStartCallback(TaskCallback(OnStart));
        task.SetTickCallback(TaskCallback(OnTick));
        task.SetEndCallback(TaskCallback(OnEnd));
    }

    TaskScheduler::TimeSource m_previous = nullptr;
};

TEST_F(TaskTest, PassesRunDueTasksInOrder)
{
    struct Case {
        const char* title;
        std::function<void(NamedTask& a, NamedTask& b)> setup;
        std::vector<double> passes;
        // Each row gives the setup, the times of the passes and the whole log expected, so a
        // callback too many fails as well as a missing one.
        std::vector<std::string> expected;
    } cases[] = {
        {"due time equal to the pass time waits for a later pass",
         [](NamedTask& a, NamedTask&) { a.Start(); },
         {0, 0.5},
         {"A start 0.5", "A tick 0.5"}},
        {"equal due times and priorities run in insertion order",
         [](NamedTask& a, NamedTask& b) {
             b.Start();
             a.Start();
         },
         {0.1},
         {"B start 0.1", "B tick 0.1", "A start 0.1", "A tick 0.1"}},
        {"with equal due times priority 5 runs before priority 0",
         [](NamedTask& a, NamedTask& b) {
             a.Start();
             b.SetPriority(5);
             b.Start();
         },
         {0.1},
         {"B start 0.1", "B tick 0.1", "A start 0.1", "A tick 0.1"}},
        {"an endless task with period 0 runs once in every pass where the clock advanced",
         [](NamedTask& a, NamedTask&) { a.Start(); },
         {0.1, 0.1, 0.2},
         {"A start 0.1", "A tick 0.1", "A tick 0.2"}},
        {"a delay makes a task due later",
         [](NamedTask& a, NamedTask& b) {
             // A is due at 0.3, so it misses the pass at 0.2 and follows B in the one at 0.4.
             a.Start(0.3);
             b.Start();
         },
         {0.2, 0.4},
         {"B start 0.2", "B tick 0.2", "B tick 0.4", "A start 0.4", "A tick 0.4"}},
        {"a task of 1 s with period 0.25 ticks at most every period and ends once",
         [](NamedTask& a, NamedTask&) {
             // A tick at 0.125 makes the next due at 0.375, which the pass at 0.5 reaches; the one
             // after is due at 0.75, and the pass at exactly 0.75 is too early. The end at 1 comes
             // with the pass at 1.0625, not with a next tick at 1.125.
             a.SetDuration(1);
             a.SetPeriod(0.25);
             a.Start();
         },
         {0.125, 0.25, 0.5, 0.75, 0.875, 1.0, 1.0625, 1.5},
         {"A start 0.125", "A tick 0.125", "A tick 0.5", "A tick 0.875", "A end 1.0625"}},
        {"a task first reached after its end runs its start and end but no tick",
         [](NamedTask& a, NamedTask&) {
             a.SetDuration(1);
             a.Start();
         },
         {2},
         {"A start 2", "A end 2"}},
        {"a start callback that stops its task runs neither tick nor end",
         [](NamedTask& a, NamedTask& b) {
             a.SetStartCallback(TaskCallback(StopOnStart));
             a.SetDuration(1);
             a.Start();
             b.Start();
         },
         {0.1, 0.2},
         {"A start 0.1", "B start 0.1", "B tick 0.1", "B tick 0.2"}},
        {"a start callback that stops its task first reached after its end runs no end",
         [](NamedTask& a, NamedTask& b) {
             a.SetStartCallback(TaskCallback(StopOnStart));
             a.SetDuration(1);
             a.Start();
             b.Start();
         },
         {2, 2.5},
         {"A start 2", "B start 2", "B tick 2", "B tick 2.5"}},
        {"a shifted task moves back in the list",
         [](NamedTask& a, NamedTask& b) {
             // A moves from 0 to 0.2, behind B, so it misses the pass at 0.1 and comes second at
             // 0.3.
             a.Start();
             b.Start();
             a.Shift(0.2);
         },
         {0.1, 0.3},
         {"B start 0.1", "B tick 0.1", "B tick 0.3", "A start 0.3", "A tick 0.3"}},
        {"a queued task shifted earlier keeps its place",
         [](NamedTask& a, NamedTask& b) {
             // B's due time falls from 0.2 to 0, which makes it due at 0.15, yet it still runs
             // after A, due at 0.1.
             a.Start(0.1);
             b.Start(0.2);
             b.Shift(-0.2);
         },
         {0.15},
         {"A start 0.15", "A tick 0.15", "B start 0.15", "B tick 0.15"}},
    };
    for (const Case& c : cases) {
        // Takes the clock back to 0 for each case. The tasks of the case before are already
        // destroyed and out of the queue.
        PassAt(0);
        g_events.clear();
        NamedTask a, b;
        Prepare(a, "A");
        Prepare(b, "B");
        c.setup(a, b);
        for (double now : c.passes)
            PassAt(now);
        EXPECT_EQ(g_events, c.expected) << c.title;
    }
}

TEST_F(TaskTest, StopAndDestructionTakeTasksOut)
{
    NamedTask a;
    Prepare(a, "A");
    {
        NamedTask b;
        Prepare(b, "B");
        b.Start();
        a.Start();
        // B is destroyed while queued beside A, so the pass below would meet a dead task if the
        // destructor left it in the list.
        EXPECT_TRUE(b.IsQueued());
    }
    a.Stop();
    EXPECT_FALSE(a.IsQueued());
    EXPECT_FALSE(a.IsStarted());
    // Stopping a task that is not queued must do nothing.
    a.Stop();
    PassAt(0.1);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(TaskTest, TimesFollowStartAndShift)
{
    PassAt(2);
    NamedTask endless, timed;
    Prepare(endless, "E");
    Prepare(timed, "T");
    timed.SetDuration(1);
    endless.Start(0.5);
    timed.Start(0.5);
    EXPECT_EQ(endless.GetDueTime(), 2.5);
    EXPECT_EQ(endless.GetEndTime(), CTask::Endless);
    EXPECT_EQ(timed.GetEndTime(), 3.5);
    endless.Shift(1);
    timed.Shift(1);
    EXPECT_EQ(endless.GetDueTime(), 3.5);
    EXPECT_EQ(endless.GetEndTime(), CTask::Endless);
    EXPECT_EQ(timed.GetEndTime(), 4.5);
    endless.Stop();
    // Shifting a stopped task still moves its due time, from 3.5 to 4.5, but does not queue it.
    endless.Shift(1);
    EXPECT_FALSE(endless.IsQueued());
    EXPECT_EQ(endless.GetDueTime(), 4.5);
}

TEST_F(TaskTest, CopyOfAQueuedTaskIsQueuedWithItsOwnCallbacks)
{
    NamedTask a;
    Prepare(a, "A");
    a.SetPeriod(0.25);
    a.Start();
    NamedTask copy;
    // Assigning through the base leaves the name alone. The copy is queued by the assignment
    // itself, without a Start.
    static_cast<CTask&>(copy) = a;
    copy.name = "C";
    EXPECT_TRUE(copy.IsQueued());
    EXPECT_EQ(copy.GetPeriod(), 0.25);
    a.Stop();
    PassAt(0.1);
    // The callbacks receive the copy, as the name C shows, and stopping the source did not stop
    // it.
    EXPECT_EQ(g_events, (std::vector<std::string>{"C start 0.1", "C tick 0.1"}));
}

} // namespace
